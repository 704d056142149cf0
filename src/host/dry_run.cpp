/*
 * Keeps private copies of files in a directory made under the system's temporary one, and
 * remembers which copy stands for which file. Copies of files on disk are found by identity and
 * copies of new files by path, until overlay_replace moves a new copy's record to the identity of
 * the list it replaces. The functions share the one DryRun that state() returns, and start_dry_run
 * has to succeed before a copy is asked for. would_change compares the copies with the disk, so it
 * must run before end_dry_run deletes them.
 */
#include "host/dry_run.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <system_error>

#include "host/console.h"

namespace marvolen::host {
namespace {

namespace fs = std::filesystem;

struct Overlay {
    std::string private_path;
    std::string host_path;  // the name the file was first changed under
    std::string dos_path;   // of a file that exists on disk; empty for a new one
    // The value of DryRun::next just after the copy's name was drawn: the copy file0 has order 1.
    long order = 0;
};

struct DryRun {
    bool on = false;
    std::string give_up_note;
    fs::path directory;
    std::map<FileId, Overlay> overlays;          // of files on disk, by identity
    std::map<std::string, Overlay> new_files;    // by host path, until they replace a list
    std::set<int> descriptors;                   // open on private copies
    long next = 0;
};

DryRun& state() {
    static DryRun instance;
    return instance;
}

std::string next_private_path() {
    DryRun& run = state();
    return (run.directory / ("file" + std::to_string(run.next++))).string();
}

std::optional<std::string> bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    // An empty file puts the string stream in a failed state here, but str() still gives an empty
    // string, so empty and unreadable files stay distinct.
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

enum class CopyResult { copied, source_failed, copy_failed };

// A read that fails is the file's (the real run would meet it too); a write or close that fails
// is the temporary directory's.
CopyResult copy_bytes(const std::string& from, const std::string& to) {
    std::FILE* in = std::fopen(from.c_str(), "rb");
    if (in == nullptr) return CopyResult::source_failed;
    std::FILE* out = std::fopen(to.c_str(), "wb");
    if (out == nullptr) {
        std::fclose(in);
        return CopyResult::copy_failed;
    }
    CopyResult result = CopyResult::copied;
    std::vector<char> block(64 * 1024);
    for (;;) {
        const std::size_t got = std::fread(block.data(), 1, block.size(), in);
        if (got > 0 && std::fwrite(block.data(), 1, got, out) != got) {
            result = CopyResult::copy_failed;
            break;
        }
        // A short read means the end of the file or an error; ferror tells them apart.
        if (got < block.size()) {
            if (std::ferror(in)) result = CopyResult::source_failed;
            break;
        }
    }
    std::fclose(in);
    // Buffered bytes may be written only at the close, so a full disk can show here first. An
    // earlier failure keeps its own result.
    if (std::fclose(out) != 0 && result == CopyResult::copied) result = CopyResult::copy_failed;
    return result;
}

// The lines are views into `bytes`, which must outlive them. Each keeps its newline, so a last
// line with one differs from the same line without.
std::vector<std::string_view> lines_of(std::string_view bytes) {
    std::vector<std::string_view> lines;
    while (!bytes.empty()) {
        std::size_t end = bytes.find('\n');
        std::size_t length = end == std::string_view::npos ? bytes.size() : end + 1;
        lines.push_back(bytes.substr(0, length));
        bytes.remove_prefix(length);
    }
    return lines;
}

// Compares line by line at the same position, without looking for moved lines: "a\nb\n" against
// "x\na\nb\n" gives 3, two unequal pairs and one line without a partner.
long lines_differing(std::string_view before, std::string_view after) {
    const auto old_lines = lines_of(before);
    const auto new_lines = lines_of(after);
    const std::size_t count = std::max(old_lines.size(), new_lines.size());
    long differing = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (i >= old_lines.size() || i >= new_lines.size() || old_lines[i] != new_lines[i])
            ++differing;
    }
    return differing;
}

void remove_private(const Overlay& overlay) {
    std::error_code ignored;
    fs::remove(overlay.private_path, ignored);
}

}  // namespace

bool start_dry_run(std::string_view give_up_note) {
    DryRun& run = state();
    std::error_code error;
    fs::path base = fs::temp_directory_path(error);
    if (error) return false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = base / ("marvolen-proef-" + std::to_string(std::random_device{}()));
        // False without an error when the name already exists, so a directory that was there
        // before is never taken over; the next attempt draws another number.
        if (fs::create_directory(candidate, error)) {
            run.directory = candidate;
            run.give_up_note = std::string(give_up_note);
            run.on = true;
            return true;
        }
    }
    return false;
}

bool in_dry_run() { return state().on; }

std::optional<std::string> overlay_of(const FileId& id) {
    const DryRun& run = state();
    auto found = run.overlays.find(id);
    if (found == run.overlays.end()) return std::nullopt;
    return found->second.private_path;
}

std::optional<std::string> new_overlay_of(const std::string& host_path) {
    const DryRun& run = state();
    auto found = run.new_files.find(host_path);
    if (found == run.new_files.end()) return std::nullopt;
    return found->second.private_path;
}

std::optional<std::string> overlay_for_change(const FileId& id, const std::string& host_path,
                                              std::string_view dos_path) {
    // A second change must go on from the first one's copy: copying from disk again would lose
    // what the run has written since.
    if (auto existing = overlay_of(id)) return existing;
    DryRun& run = state();
    std::string private_path = next_private_path();
    switch (copy_bytes(host_path, private_path)) {
    case CopyResult::copied: break;
    case CopyResult::source_failed: {
        std::error_code ignored;
        fs::remove(private_path, ignored);
        return std::nullopt;
    }
    // Does not return, so no incomplete copy is ever recorded below.
    case CopyResult::copy_failed: give_up_dry_run();
    }
    run.overlays[id] = {private_path, host_path, std::string(dos_path), run.next};
    return private_path;
}

std::string overlay_for_new(const std::string& host_path) {
    DryRun& run = state();
    // A copy made earlier under the same path goes first, or its file would stay behind without a
    // record.
    overlay_remove(host_path);
    std::string private_path = next_private_path();
    std::FILE* created = std::fopen(private_path.c_str(), "wb");
    if (created == nullptr || std::fclose(created) != 0) give_up_dry_run();
    run.new_files[host_path] = {private_path, host_path, "", run.next};
    return private_path;
}

bool overlay_replace(const std::string& copy_host_path, const FileId& list) {
    DryRun& run = state();
    auto copy = run.new_files.find(copy_host_path);
    if (copy == run.new_files.end()) return false;
    Overlay replacement = copy->second;
    run.new_files.erase(copy);
    auto old = run.overlays.find(list);
    // The list keeps the paths and the place in the order of its first change; just the private
    // file behind it is new.
    if (old != run.overlays.end()) {
        remove_private(old->second);
        replacement.host_path = old->second.host_path;
        replacement.dos_path = old->second.dos_path;
        replacement.order = old->second.order;
    }
    run.overlays[list] = replacement;
    return true;
}

void overlay_remove(const std::string& host_path) {
    DryRun& run = state();
    auto found = run.new_files.find(host_path);
    if (found == run.new_files.end()) return;
    remove_private(found->second);
    run.new_files.erase(found);
}

void note_private_descriptor(int fd) { state().descriptors.insert(fd); }

bool is_private_descriptor(int fd) { return state().descriptors.count(fd) != 0; }

// Needed when the descriptor is closed, since the system gives its number to a later open.
void forget_private_descriptor(int fd) { state().descriptors.erase(fd); }

void give_up_dry_run() {
    const std::string note = state().give_up_note;
    // Also releases held output, so that what the run said comes before the note and the note
    // itself is not held.
    flush_output();
    say_error(note);
    // std::exit does not unwind the callers, so the copies have to be removed before it.
    end_dry_run();
    std::exit(1);
}

std::vector<WouldChange> would_change() {
    std::vector<std::pair<long, WouldChange>> changes;
    for (const auto& [id, overlay] : state().overlays) {
        if (overlay.dos_path.empty()) continue;
        auto before = bytes_of(overlay.host_path);
        auto after = bytes_of(overlay.private_path);
        // A file changed and then changed back to its bytes on disk is not reported.
        if (!before || !after || *before == *after) continue;
        changes.push_back({overlay.order, {overlay.dos_path, lines_differing(*before, *after)}});
    }
    // The map runs in order of file identity, which says nothing about when a file was changed.
    std::sort(changes.begin(), changes.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<WouldChange> ordered;
    for (auto& change : changes) ordered.push_back(std::move(change.second));
    return ordered;
}

void end_dry_run() {
    DryRun& run = state();
    if (!run.on) return;
    std::error_code ignored;
    fs::remove_all(run.directory, ignored);
    run.overlays.clear();
    run.new_files.clear();
    run.descriptors.clear();
    run.on = false;
}

}  // namespace marvolen::host
