// Byte scans over the raw bytes of a DOS text file, knowing nothing of files: where the next
// line break is. Each has a scalar reference and SIMD forms (SSE2 on every x86-64, AVX2 where
// the processor has it), chosen once at start; tests may pick a lower level to run every form.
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

// The first line feed, carriage return or Ctrl-Z in [from, to), or `to`.
const char* find_line_break(const char* from, const char* to);

}  // namespace marvolen
