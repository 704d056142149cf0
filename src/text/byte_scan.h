// Byte scans over the raw bytes of a DOS text file, knowing nothing of files: where the next
// line break is, and where all the line ends of a block are. Each has a scalar reference and
// SIMD forms (SSE2 on every x86-64, AVX2 and AVX-512BW where the processor has them), chosen once
// at start; tests may pick a lower level to run every form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace marvolen {

inline constexpr char kCtrlZ = 26;

enum class ScanLevel { scalar, sse2, avx2, avx512 };

namespace scan_detail {
// The level in use, for the scans that are inlined where they are used.
extern ScanLevel level;
}  // namespace scan_detail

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

// Where a name ends in `text`: the offset of its first space, tab, CR or LF, or its size.
std::size_t name_length(std::string_view text);

// Of the sixteen bytes at `at`: bit i of `gaps` is set where byte i ends a name (space, tab,
// CR or LF), bit i of `blanks` where it is a space. For the start of a line, where one look
// tells where its first word ends and what stands behind it.
struct GapBits {
    std::uint32_t gaps;
    std::uint32_t blanks;
};
GapBits gap_bits16_scalar(const char* at);
// Inline, as the bulk rules take it for nearly every line.
inline GapBits gap_bits16(const char* at) {
#if defined(__SSE2__)
    if (scan_detail::level >= ScanLevel::sse2) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        auto mask = [&](char c) {
            return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c))));
        };
        const std::uint32_t blanks = mask(' ');
        return {blanks | mask('\t') | mask('\r') | mask('\n'), blanks};
    }
#endif
    return gap_bits16_scalar(at);
}

// Room that find_line_ends needs at least: one block's worth of offsets.
inline constexpr std::size_t kLineEndBlock = 64;

// The offsets from `from` of the line feeds and Ctrl-Zs in [from, to), in order: at most `room`
// of them (room >= kLineEndBlock) go into `offsets`, their number into `found`. Gives where the
// scan stopped: `to`, or short of it when more offsets would not have fit, to be taken up again
// there. What stands behind a Ctrl-Z is for the caller to pass over.
const char* find_line_ends(const char* from, const char* to, std::uint32_t* offsets,
                           std::size_t room, std::size_t& found);

}  // namespace marvolen
