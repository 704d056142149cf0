// What the fuzz targets share: the check that reports a finding, a scratch directory to work
// in, and a model of how the program sees a DOS text file, written from the rules of the format
// rather than from the reader, so that the two can be held against each other.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// A broken invariant is a finding: libFuzzer keeps the input that led to it.
[[noreturn]] void fail(const char* condition, const char* file, int line);

#define FUZZ_CHECK(condition) \
    ((condition) ? static_cast<void>(0) : ::fuzz::fail(#condition, __FILE__, __LINE__))

// The working directory for the duration of one input: a directory of its own, created once,
// empty but for what the target writes there, and removed at exit. Every drive letter is mapped
// to it, so that no path an input names can send the program to a real drive. The previous
// working directory comes back at the end of the input, so that libFuzzer's own relative paths
// keep working.
class InScratch {
public:
    InScratch();
    ~InScratch();
    InScratch(const InScratch&) = delete;
    InScratch& operator=(const InScratch&) = delete;
};

// The names in the scratch directory, "." and ".." left out.
std::vector<std::string> scratch_names();
void remove_scratch_files();

// Plain host I/O, in the working directory, beside the program's own file layer.
void write_file(const char* name, std::string_view bytes);
std::string read_file(const char* name);

inline constexpr char kCtrlZ = 26;

// The text as read: the bytes before the first Ctrl-Z, every CR LF as one "\n".
std::string as_read(std::string_view disk);

// The text with every CR and Ctrl-Z left out and every "\n" as CR LF: a file of CR LF lines.
std::string crlf_lines(std::string_view disk);

// The pieces that reads with `capacity` give of a text as read: at most capacity - 1
// characters each, up to and including a "\n".
std::vector<std::string> pieces_of(std::string_view text, std::size_t capacity);

// Long lines from short inputs: a 0xFF byte and the three bytes behind it (a count in two bytes,
// high byte first, and a character) stand for that character as many times; every other byte
// stands for itself. The text stops growing at `most` characters.
std::string expanded(std::string_view input, std::size_t most = 65536);

}  // namespace fuzz
