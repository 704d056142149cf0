// Byte scans over the raw bytes of a DOS text file, knowing nothing of files: where the next
// line break is, and where all the line ends of a block are. Each has a scalar reference and
// SIMD forms (SSE2 on every x86-64, AVX2 and AVX-512BW where the processor has them), chosen once
// at start; tests may pick a lower level to run every form.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// Where the name of a path begins: behind its last backslash or slash at or after `from`
// (which must be within the path), or at `from` when it has none there. Sixteen bytes at a
// time from the end, as names are short and directories long.
std::size_t behind_last_separator(std::string_view path, std::size_t from);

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

// Two bytes that follow each other; neither is NUL.
struct BytePair {
    char first;
    char second;
};

namespace scan_detail {
unsigned find_pairs_scalar(std::string_view text, const BytePair* pairs, std::size_t count,
                           std::size_t* first);
}  // namespace scan_detail

// Where each of `pairs` first stands in `text`: `first[k]` is the offset of pair k's first
// byte, or text.size() where it stands nowhere. Gives the pairs found, bit k for pair k. One
// pass for all of them, sixteen places at a time: for telling which of several words a short
// text can hold before any is searched for. Inline, so that pairs known when it is compiled
// are compared as constants.
//
// Seventeen bytes give sixteen places. The last places are looked at in the last seventeen
// bytes, again over some places already looked at (where the pairs not yet found are not), or,
// in a text shorter than that, in a copy padded with NULs, which no pair holds: nothing is
// read behind the text.
template <std::size_t N>
inline unsigned find_pairs(std::string_view text, const BytePair (&pairs)[N],
                           std::size_t (&first)[N]) {
    static_assert(N > 0 && N < 32);
#if defined(__SSE2__)
    if (scan_detail::level >= ScanLevel::sse2) {
        const std::size_t size = text.size();
        for (std::size_t k = 0; k < N; ++k) first[k] = size;
        unsigned found = 0;
        auto look = [&](const char* bytes, std::size_t at) {
            const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 1));
            __m128i both[N];
            __m128i any = _mm_setzero_si128();
            for (std::size_t k = 0; k < N; ++k) {
                both[k] = _mm_and_si128(_mm_cmpeq_epi8(here, _mm_set1_epi8(pairs[k].first)),
                                        _mm_cmpeq_epi8(next, _mm_set1_epi8(pairs[k].second)));
                any = _mm_or_si128(any, both[k]);
            }
            if (_mm_movemask_epi8(any) == 0) return;
            for (std::size_t k = 0; k < N; ++k) {
                const auto mask = static_cast<unsigned>(_mm_movemask_epi8(both[k]));
                if (mask == 0 || (found & (1u << k)) != 0) continue;
                first[k] = at + static_cast<std::size_t>(std::countr_zero(mask));
                found |= 1u << k;
            }
        };
        constexpr unsigned kAll = (1u << N) - 1;
        std::size_t at = 0;
        for (; size - at >= 17 && found != kAll; at += 16) look(text.data() + at, at);
        if (found == kAll || at + 1 >= size) return found;
        if (size >= 17) {
            look(text.data() + size - 17, size - 17);
        } else {
            alignas(16) char padded[32] = {};
            std::memcpy(padded, text.data(), size);
            look(padded, 0);
        }
        return found;
    }
#endif
    return scan_detail::find_pairs_scalar(text, pairs, N, first);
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
