// Byte scans over the raw bytes of a DOS text file, knowing nothing of files: where the next
// line break is, and where a key first begins together with the line feeds ahead of it. Each
// has a scalar reference and SIMD forms (SSE2 on every x86-64, AVX2 where the processor has
// it), chosen once at start; tests may pick a lower level to run every form.
#pragma once

#include <cstddef>
#include <string_view>

namespace marvolen {

inline constexpr char kCtrlZ = 26;

enum class ScanLevel { scalar, sse2, avx2 };

// The highest level this processor runs.
ScanLevel best_scan_level();
ScanLevel scan_level();
// Runs every scan at `level`, or at the best level below it that the processor has; gives the
// level now in use.
ScanLevel set_scan_level(ScanLevel level);

// The characters the text translation looks at: line feed, carriage return and Ctrl-Z.
inline bool needs_a_look(char c) { return c == '\n' || c == '\r' || c == kCtrlZ; }

// A key that holds none of those matches the raw bytes of a line exactly where it matches the
// line read as text.
bool is_plain(std::string_view key);

// The first line feed, carriage return or Ctrl-Z in [from, to), or `to`.
const char* find_line_break(const char* from, const char* to);

struct KeyScan {
    const char* match = nullptr;  // where the key first begins; none when it does not
    std::size_t line_feeds = 0;   // line feeds ahead of the match, or in the whole range
    bool unsure = false;          // ahead of the match a line may not fit in one piece of
                                  // `longest` characters, or a Ctrl-Z may end the data: the
                                  // pieces must tell
};

// Where a plain `key` first begins in [from, to), which begins a line, and how many line
// feeds stand ahead of it, unless the raw bytes cannot tell.
KeyScan scan_for_key(const char* from, const char* to, std::string_view key, std::size_t longest);

}  // namespace marvolen
