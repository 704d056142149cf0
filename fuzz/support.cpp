/*
 * Gives a fuzz target a private directory and a second, plain reckoning of what the program's text
 * code should produce. The directory is made on the first call of scratch() and its path is shared
 * from then on. write_file and read_file take names relative to the working directory, so they
 * reach it only while an InScratch is alive. as_read, crlf_lines, pieces_of and expanded work on
 * strings alone and keep no state.
 */
#include "support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace fuzz {
namespace {

struct Scratch {
    std::string path;
    int home = -1;  // the working directory to go back to
};

Scratch& scratch();

void remove_scratch() {
    std::error_code ignored;
    // Takes an error code because an exception leaving an exit handler would end the process in
    // std::terminate.
    std::filesystem::remove_all(scratch().path, ignored);
}

// Never destroyed, so that it is still there when the directory is removed at exit.
Scratch& scratch() {
    static Scratch* s = [] {
        auto* made = new Scratch;
        std::string pattern =
            std::filesystem::temp_directory_path().string() + "/marvolen-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) fail("mkdtemp", __FILE__, __LINE__);
        made->path = pattern;
        // A developer's own drive mappings must not lead an input to a real board.
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
            std::string variable = std::string("MARVOLEN_DRIVE_") + letter;
            ::setenv(variable.c_str(), made->path.c_str(), 1);
        }
        return made;
    }();
    static bool removal_registered = std::atexit(remove_scratch) == 0;
    (void)removal_registered;
    return *s;
}

}  // namespace

void fail(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, condition);
    std::abort();
}

InScratch::InScratch() {
    Scratch& s = scratch();
    // The descriptor sits in the one shared Scratch, so two InScratch objects must not be alive
    // together: the second would overwrite the way back of the first.
    s.home = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (s.home < 0 || ::chdir(s.path.c_str()) != 0) fail("enter scratch", __FILE__, __LINE__);
}

InScratch::~InScratch() {
    Scratch& s = scratch();
    if (::fchdir(s.home) != 0) fail("leave scratch", __FILE__, __LINE__);
    ::close(s.home);
    s.home = -1;
}

std::vector<std::string> scratch_names() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(scratch().path))
        names.push_back(entry.path().filename().string());
    return names;
}

void remove_scratch_files() {
    for (const auto& entry : std::filesystem::directory_iterator(scratch().path))
        std::filesystem::remove_all(entry.path());
}

void write_file(const char* name, std::string_view bytes) {
    std::FILE* file = std::fopen(name, "wb");
    if (file == nullptr) fail("open for writing", __FILE__, __LINE__);
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
        fail("write", __FILE__, __LINE__);
    // Buffered bytes may reach the disk only here, so a full disk can show up as late as the
    // close.
    if (std::fclose(file) != 0) fail("close", __FILE__, __LINE__);
}

std::string read_file(const char* name) {
    std::FILE* file = std::fopen(name, "rb");
    if (file == nullptr) fail("open for reading", __FILE__, __LINE__);
    std::string bytes;
    char block[4096];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes.append(block, got);
    std::fclose(file);
    return bytes;
}

std::string as_read(std::string_view disk) {
    // The cut comes before CR LF is joined: in "a", CR, Ctrl-Z, LF the CR is then the last byte
    // and stays in the text.
    std::size_t end = disk.find(kCtrlZ);
    if (end != std::string_view::npos) disk = disk.substr(0, end);
    std::string text;
    for (std::size_t i = 0; i < disk.size(); ++i) {
        if (disk[i] == '\r' && i + 1 < disk.size() && disk[i + 1] == '\n') continue;
        text += disk[i];
    }
    return text;
}

std::string crlf_lines(std::string_view disk) {
    std::string lines;
    lines.reserve(disk.size() + disk.size() / 8);
    for (char c : disk) {
        if (c == '\r' || c == kCtrlZ) continue;
        if (c == '\n') lines += '\r';
        lines += c;
    }
    return lines;
}

std::vector<std::string> pieces_of(std::string_view text, std::size_t capacity) {
    std::vector<std::string> pieces;
    // A capacity of 80 gives 79 characters. For 0 and 1 the limit is 1, since a limit of 0 would
    // never shorten the text and the loop would not end.
    std::size_t limit = capacity > 1 ? capacity - 1 : 1;
    while (!text.empty()) {
        std::size_t size = std::min(limit, text.size());
        std::size_t line_end = text.substr(0, size).find('\n');
        if (line_end != std::string_view::npos) size = line_end + 1;
        pieces.emplace_back(text.substr(0, size));
        text.remove_prefix(size);
    }
    return pieces;
}

std::string expanded(std::string_view input, std::size_t most) {
    std::string text;
    for (std::size_t at = 0; at < input.size() && text.size() < most; ++at) {
        // A 0xFF with fewer than three bytes behind it stands for itself.
        if (static_cast<unsigned char>(input[at]) != 0xFF || at + 3 >= input.size()) {
            text += input[at];
            continue;
        }
        // The bytes FF 01 02 and 'x' give 1 * 256 + 2 = 258 times 'x'.
        const std::size_t count = static_cast<unsigned char>(input[at + 1]) * 256u +
                                  static_cast<unsigned char>(input[at + 2]);
        // The loop condition keeps text.size() below most, so the subtraction cannot wrap; a count
        // of 0 adds nothing.
        text.append(std::min(count, most - text.size()), input[at + 3]);
        at += 3;
    }
    return text;
}

}  // namespace fuzz
