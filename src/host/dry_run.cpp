/*
 * Keeps a map from host paths to private copies in a temporary directory, so that changes land in
 * the copies. Starting the run makes the directory; the overlay functions then add, swap or drop
 * entries together with their private files. At the end the copies are compared with the files on
 * disk to tell what would have changed, which must happen before end_dry_run deletes them.
 */
#include "host/dry_run.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <system_error>

namespace marvolen::host {
namespace {

namespace fs = std::filesystem;

struct Overlay {
    std::string private_path;
    std::string dos_path;  // of a file that exists on disk; empty for a new one
    // Taken from the running file number, so a smaller value means an earlier first change.
    long order = 0;
};

struct DryRun {
    bool on = false;
    fs::path directory;
    std::map<std::string, Overlay> overlays;  // by host path
    long next = 0;
};

DryRun& state() {
    static DryRun instance;
    return instance;
}

// The number only grows, so a name is not used twice in a run, even after its file was removed.
std::string next_private_path() {
    DryRun& run = state();
    return (run.directory / ("file" + std::to_string(run.next++))).string();
}

std::optional<std::string> bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

// Each line keeps its newline, so "a\nb" gives "a\n" and "b", and a missing newline at the end
// counts as a difference. The views point into `bytes`, which must outlive them.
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

// Compares line by line at the same position, without aligning the texts: "a\nb\n" against
// "x\na\nb\n" gives 3, since both old lines moved and one position exists on one side only.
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

}  // namespace

bool start_dry_run() {
    DryRun& run = state();
    std::error_code error;
    fs::path base = fs::temp_directory_path(error);
    if (error) return false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = base / ("marvolen-proef-" + std::to_string(std::random_device{}()));
        // Returns false without an error when the name is already taken, so a directory that was
        // there before is not used and another number is tried.
        if (fs::create_directory(candidate, error)) {
            run.directory = candidate;
            run.on = true;
            return true;
        }
    }
    return false;
}

bool in_dry_run() { return state().on; }

std::optional<std::string> overlay_of(const std::string& host_path) {
    const DryRun& run = state();
    auto found = run.overlays.find(host_path);
    if (found == run.overlays.end()) return std::nullopt;
    return found->second.private_path;
}

std::optional<std::string> overlay_for_change(const std::string& host_path,
                                              std::string_view dos_path) {
    // A second change continues in the same copy; copying again would lose what the run has
    // written so far.
    if (auto existing = overlay_of(host_path)) return existing;
    DryRun& run = state();
    std::error_code error;
    if (!fs::is_regular_file(host_path, error)) return std::nullopt;
    std::string private_path = next_private_path();
    if (!fs::copy_file(host_path, private_path, error)) return std::nullopt;
    run.overlays[host_path] = {private_path, std::string(dos_path), run.next};
    return private_path;
}

std::optional<std::string> overlay_for_new(const std::string& host_path) {
    DryRun& run = state();
    // Drops an earlier copy under this name along with its private file, so the new one starts
    // empty.
    overlay_remove(host_path);
    std::string private_path = next_private_path();
    std::ofstream created(private_path, std::ios::binary | std::ios::trunc);
    if (!created) return std::nullopt;
    // The empty DOS path marks a file with no original on disk, which would_change passes over.
    run.overlays[host_path] = {private_path, "", run.next};
    return private_path;
}

bool overlay_replace(const std::string& copy_host_path, const std::string& list_host_path) {
    DryRun& run = state();
    auto copy = run.overlays.find(copy_host_path);
    if (copy == run.overlays.end()) return false;
    // Copied out before the erase, which destroys the entry it comes from.
    Overlay replacement = copy->second;
    run.overlays.erase(copy);
    auto list = run.overlays.find(list_host_path);
    if (list != run.overlays.end()) {
        std::error_code ignored;
        fs::remove(list->second.private_path, ignored);
        // The list keeps its own DOS path and its place in the order: if it was first changed as 1
        // and the copy was made as 2, it is still reported as 1.
        replacement.dos_path = list->second.dos_path;
        replacement.order = list->second.order;
    }
    run.overlays[list_host_path] = replacement;
    return true;
}

void overlay_remove(const std::string& host_path) {
    DryRun& run = state();
    auto found = run.overlays.find(host_path);
    if (found == run.overlays.end()) return;
    std::error_code ignored;
    fs::remove(found->second.private_path, ignored);
    run.overlays.erase(found);
}

std::vector<WouldChange> would_change() {
    std::vector<std::pair<long, WouldChange>> changes;
    for (const auto& [host_path, overlay] : state().overlays) {
        if (overlay.dos_path.empty()) continue;
        auto before = bytes_of(host_path);
        auto after = bytes_of(overlay.private_path);
        // A copy that was opened for change but ended with the same bytes is not reported.
        if (!before || !after || *before == *after) continue;
        changes.push_back({overlay.order, {overlay.dos_path, lines_differing(*before, *after)}});
    }
    // The map runs by host path, so the order of first change has to be restored.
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
    run.on = false;
}

}  // namespace marvolen::host
