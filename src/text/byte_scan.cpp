/*
 * Finds line breaks, line ends, name ends, path separators and byte pairs in raw text, in forms
 * that read one, sixteen, 32 or 64 bytes at a time. The best level is detected once, during static
 * initialisation; the public functions look at the shared level when called and pick the form from
 * it. A wide form takes whole blocks and leaves the rest to a narrower one, so that nothing
 * outside the given range is read. gap_bits16_scalar has no range: it reads sixteen bytes whatever
 * stands there.
 */
#include "text/byte_scan.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace marvolen {
namespace {

ScanLevel detect_level() {
#if defined(__GNUC__) && defined(__x86_64__)
    // Needed because this runs during static initialisation, when the compiler's record of the
    // processor's features may not be filled in yet. The highest level is asked for first, as a
    // processor with AVX-512BW has AVX2 too.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512bw") != 0) return ScanLevel::avx512;
    if (__builtin_cpu_supports("avx2") != 0) return ScanLevel::avx2;
#endif
#if defined(__SSE2__)
    return ScanLevel::sse2;
#else
    return ScanLevel::scalar;
#endif
}

const ScanLevel kBestLevel = detect_level();

}  // namespace

// Must stand behind kBestLevel, as variables of one file are initialised in order. A scan that
// runs earlier, from another file's initialiser, sees zero, which is ScanLevel::scalar: slower,
// with the same results.
ScanLevel scan_detail::level = kBestLevel;

namespace {

ScanLevel& g_level = scan_detail::level;

// The byte scans below read sixteen bytes at a time where the processor has the instructions
// for it (every x86-64 has); elsewhere they go byte by byte, with the same results.
// Some take 32 bytes at a time where the processor has AVX2, or 64 with AVX-512BW, asked once
// at start.
#if defined(__SSE2__)
__m128i load16(const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

// Bit i of the result is set where byte i equals `c`. Only the low sixteen bits are used, so masks
// for several characters can be or-ed, and the lowest set bit is the first hit.
unsigned mask_of(__m128i bytes, char c) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c))));
}

#if defined(__GNUC__) && defined(__x86_64__)
#define MARVOLEN_AVX2 1

// The target attribute lets these instructions into a build meant for any x86-64. Such a function
// may be called only once the level says that the processor has them.
__attribute__((target("avx2"))) __m256i load32(const char* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

#endif
#endif

const char* find_line_break_scalar(const char* from, const char* to) {
    while (from < to && !needs_a_look(*from)) ++from;
    return from;
}

const char* find_line_break_sse2(const char* from, const char* to) {
#if defined(__SSE2__)
    for (; to - from >= 16; from += 16) {
        __m128i bytes = load16(from);
        unsigned mask = mask_of(bytes, '\n') | mask_of(bytes, '\r') | mask_of(bytes, kCtrlZ);
        // A block at offset 32 with a CR at its byte 5 and an LF at its byte 6 has mask 0x60; its
        // five trailing zeros give offset 37, the CR.
        if (mask != 0) return from + std::countr_zero(mask);
    }
#endif
    return find_line_break_scalar(from, to);
}

#if defined(MARVOLEN_AVX2)
__attribute__((target("avx2"))) const char* find_line_break_avx2(const char* from,
                                                                  const char* to) {
    const __m256i line_feed = _mm256_set1_epi8('\n');
    const __m256i carriage_return = _mm256_set1_epi8('\r');
    const __m256i ctrl_z = _mm256_set1_epi8(kCtrlZ);
    for (; to - from >= 32; from += 32) {
        __m256i bytes = load32(from);
        __m256i hits = _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpeq_epi8(bytes, line_feed),
                            _mm256_cmpeq_epi8(bytes, carriage_return)),
            _mm256_cmpeq_epi8(bytes, ctrl_z));
        auto mask = static_cast<unsigned>(_mm256_movemask_epi8(hits));
        if (mask != 0) return from + std::countr_zero(mask);
    }
    // Fewer than 32 bytes are left. Of a 50-byte range without a hit, 32 bytes are read above, 16
    // by the SSE2 form and the last 2 one by one.
    return find_line_break_sse2(from, to);
}
#endif

// The offsets of the line ends of one 64-byte block (bit i of `ends` for the block's byte i) go
// behind the ones found; the caller leaves room for 64. A block of a list holds one or two line
// ends as a rule, a varying number that a loop over them would mispredict at nearly every
// block: four offsets are written whatever the count (those past it are garbage, overwritten
// by the next block's), and only a block with more goes on in a loop.
inline void put_line_ends(std::uint64_t ends, std::uint32_t base, std::uint32_t* offsets,
                          std::size_t& found) {
    // With base 128 and bits 10 and 40 set, 138 and 168 are written, then 192 twice, as
    // countr_zero of zero is 64. Adding the count of 2 to `found` leaves those two behind the
    // valid offsets.
    const auto count = static_cast<std::size_t>(std::popcount(ends));
    std::uint32_t* at = offsets + found;
    for (int i = 0; i < 4; ++i) {
        at[i] = base + static_cast<std::uint32_t>(std::countr_zero(ends));
        // Clears the lowest set bit, so that the next round finds the next line end; zero stays
        // zero.
        ends &= ends - 1;
    }
    for (std::size_t i = 4; ends != 0; ++i, ends &= ends - 1)
        at[i] = base + static_cast<std::uint32_t>(std::countr_zero(ends));
    found += count;
}

// Byte by byte, for the tail behind the last whole block; the caller leaves room for it.
const char* line_ends_scalar(const char* begin, const char* from, const char* to,
                             std::uint32_t* offsets, std::size_t room, std::size_t& found) {
    for (const char* at = from; at < to; ++at) {
        // A CR alone is no line end here, unlike in find_line_break.
        if (*at != '\n' && *at != kCtrlZ) continue;
        // Gives the place of the line end that did not fit, not the one behind it, so that a call
        // taken up there finds it first.
        if (found == room) return at;
        // Offsets have 32 bits, so the range scanned in one call must be shorter than 4 GiB.
        offsets[found++] = static_cast<std::uint32_t>(at - begin);
    }
    return to;
}

const char* find_line_ends_sse2(const char* from, const char* to, std::uint32_t* offsets,
                                std::size_t room, std::size_t& found) {
    found = 0;
    const char* at = from;
#if defined(__SSE2__)
    // Room for 64 is asked for before a block is read, as all its bytes may be line ends. This
    // also covers the four offsets that put_line_ends writes for a block without any.
    for (; to - at >= 64 && room - found >= 64; at += 64) {
        std::uint64_t ends = 0;
        for (int part = 0; part < 4; ++part) {
            __m128i bytes = load16(at + 16 * part);
            // Widened to 64 bits before the shift, which goes up to 48. Byte 37 of the block is
            // bit 5 of part 2 and lands on bit 32 + 5.
            ends |= std::uint64_t{mask_of(bytes, '\n') | mask_of(bytes, kCtrlZ)} << (16 * part);
        }
        put_line_ends(ends, static_cast<std::uint32_t>(at - from), offsets, found);
    }
    // A whole block left over means that the loop stopped for want of room. Otherwise fewer than
    // 64 bytes remain, and the scalar form checks the room at each line end.
    if (to - at >= 64) return at;
#endif
    return line_ends_scalar(from, at, to, offsets, room, found);
}

#if defined(MARVOLEN_AVX2)
__attribute__((target("avx2"))) const char* find_line_ends_avx2(const char* from, const char* to,
                                                               std::uint32_t* offsets,
                                                               std::size_t room,
                                                               std::size_t& found) {
    found = 0;
    const char* at = from;
    const __m256i line_feed = _mm256_set1_epi8('\n');
    const __m256i ctrl_z = _mm256_set1_epi8(kCtrlZ);
    for (; to - at >= 64 && room - found >= 64; at += 64) {
        __m256i low = load32(at);
        __m256i high = load32(at + 32);
        __m256i low_ends = _mm256_or_si256(_mm256_cmpeq_epi8(low, line_feed),
                                           _mm256_cmpeq_epi8(low, ctrl_z));
        __m256i high_ends = _mm256_or_si256(_mm256_cmpeq_epi8(high, line_feed),
                                            _mm256_cmpeq_epi8(high, ctrl_z));
        // The mask comes as a signed int, negative when byte 31 of its half is a hit. Without the
        // cast to 32 unsigned bits, widening it would set the whole upper half and report line
        // ends that are not there.
        std::uint64_t ends = static_cast<std::uint32_t>(_mm256_movemask_epi8(low_ends)) |
                             std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(high_ends))}
                                 << 32;
        put_line_ends(ends, static_cast<std::uint32_t>(at - from), offsets, found);
    }
    if (to - at >= 64) return at;
    return line_ends_scalar(from, at, to, offsets, room, found);
}

__attribute__((target("avx512bw"))) const char* find_line_ends_avx512(const char* from,
                                                                     const char* to,
                                                                     std::uint32_t* offsets,
                                                                     std::size_t room,
                                                                     std::size_t& found) {
    found = 0;
    const char* at = from;
    const __m512i line_feed = _mm512_set1_epi8('\n');
    const __m512i ctrl_z = _mm512_set1_epi8(kCtrlZ);
    for (; to - at >= 64 && room - found >= 64; at += 64) {
        __m512i bytes = _mm512_loadu_si512(at);
        // AVX-512BW compares straight into a 64-bit mask, one bit per byte, so the halves need no
        // joining.
        std::uint64_t ends = _mm512_cmpeq_epi8_mask(bytes, line_feed) |
                             _mm512_cmpeq_epi8_mask(bytes, ctrl_z);
        put_line_ends(ends, static_cast<std::uint32_t>(at - from), offsets, found);
    }
    if (to - at >= 64) return at;
    return line_ends_scalar(from, at, to, offsets, room, found);
}
#endif

}  // namespace

ScanLevel best_scan_level() { return kBestLevel; }
ScanLevel scan_level() { return g_level; }

ScanLevel set_scan_level(ScanLevel level) {
    // Capped at the detected level, as a higher one would run instructions that the processor
    // lacks. The inlined scans in the header read the same variable and change with it.
    g_level = std::min(level, kBestLevel);
    return g_level;
}

const char* find_line_break(const char* from, const char* to) {
#if defined(MARVOLEN_AVX2)
    // Takes in avx512 as well, as this scan has no 64-byte form of its own.
    if (g_level >= ScanLevel::avx2) return find_line_break_avx2(from, to);
#endif
#if defined(__SSE2__)
    if (g_level == ScanLevel::sse2) return find_line_break_sse2(from, to);
#endif
    return find_line_break_scalar(from, to);
}

}  // namespace marvolen

namespace marvolen {

// Names are short: sixteen bytes at a time where the text has them, and byte by byte behind.
std::size_t name_length(std::string_view text) {
    std::size_t at = 0;
#if defined(__SSE2__)
    if (g_level >= ScanLevel::sse2) {
        for (; text.size() - at >= 16; at += 16) {
            __m128i bytes = load16(text.data() + at);
            unsigned mask = mask_of(bytes, ' ') | mask_of(bytes, '\t') | mask_of(bytes, '\r') |
                            mask_of(bytes, '\n');
            if (mask != 0) return at + static_cast<std::size_t>(std::countr_zero(mask));
        }
    }
#endif
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') break;
    }
    return at;
}

std::size_t behind_last_separator(std::string_view path, std::size_t from) {
    std::size_t end = path.size();
#if defined(__SSE2__)
    if (g_level >= ScanLevel::sse2) {
        for (; end - from >= 16; end -= 16) {
            __m128i bytes = load16(path.data() + end - 16);
            unsigned mask = mask_of(bytes, '\\') | mask_of(bytes, '/');
            // bit_width is one more than the highest set bit, so this is the place behind the last
            // separator. In a 20-byte path the first look covers bytes 4 to 19; a backslash at
            // byte 9 is bit 5, and 4 + 6 gives 10.
            if (mask != 0) return end - 16 + static_cast<std::size_t>(std::bit_width(mask));
        }
    }
#endif
    // Fewer than sixteen bytes are left above `from`; a wider read could take in a separator in
    // front of it.
    for (; end > from; --end)
        if (path[end - 1] == '\\' || path[end - 1] == '/') return end;
    return from;
}

unsigned scan_detail::find_pairs_scalar(std::string_view text, const BytePair* pairs,
                                        std::size_t count, std::size_t* first) {
    // One bit per pair, so `count` must stay below 32, as find_pairs asserts. Once all bits are
    // set the scan ends early.
    const unsigned all = (1u << count) - 1;
    unsigned found = 0;
    for (std::size_t k = 0; k < count; ++k) first[k] = text.size();
    for (std::size_t at = 0; at + 1 < text.size() && found != all; ++at) {
        for (std::size_t k = 0; k < count; ++k) {
            // A pair already found keeps its first place; later ones are passed over.
            if ((found & (1u << k)) != 0) continue;
            if (text[at] != pairs[k].first || text[at + 1] != pairs[k].second) continue;
            first[k] = at;
            found |= 1u << k;
        }
    }
    return found;
}

// A space sets its bit in both masks: for "ab", a space and a tab at the start, the low four bits
// are 1100 in `gaps` and 0100 in `blanks`.
GapBits gap_bits16_scalar(const char* at) {
    GapBits bits{0, 0};
    for (unsigned i = 0; i < 16; ++i) {
        const char c = at[i];
        if (c == ' ') bits.blanks |= 1u << i;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') bits.gaps |= 1u << i;
    }
    return bits;
}

// A call that takes up an earlier one starts `found` at zero again and counts offsets from its own
// `from`, so the caller must use up the earlier offsets first.
const char* find_line_ends(const char* from, const char* to, std::uint32_t* offsets,
                           std::size_t room, std::size_t& found) {
#if defined(MARVOLEN_AVX2)
    if (g_level == ScanLevel::avx512) return find_line_ends_avx512(from, to, offsets, room, found);
    if (g_level == ScanLevel::avx2) return find_line_ends_avx2(from, to, offsets, room, found);
#endif
    if (g_level == ScanLevel::sse2) return find_line_ends_sse2(from, to, offsets, room, found);
    found = 0;
    return line_ends_scalar(from, from, to, offsets, room, found);
}

}  // namespace marvolen
