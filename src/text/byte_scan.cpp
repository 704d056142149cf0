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
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") != 0) return ScanLevel::avx2;
#endif
#if defined(__SSE2__)
    return ScanLevel::sse2;
#else
    return ScanLevel::scalar;
#endif
}

const ScanLevel kBestLevel = detect_level();
ScanLevel g_level = kBestLevel;

// The byte scans below read sixteen bytes at a time where the processor has the instructions
// for it (every x86-64 has); elsewhere they go byte by byte, with the same results.
// Some take 32 bytes at a time where the processor has AVX2, asked once at start.
#if defined(__SSE2__)
__m128i load16(const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

unsigned mask_of(__m128i bytes, char c) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c))));
}

#if defined(__GNUC__) && defined(__x86_64__)
#define MARVOLEN_AVX2 1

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
    return find_line_break_sse2(from, to);
}
#endif

}  // namespace

ScanLevel best_scan_level() { return kBestLevel; }
ScanLevel scan_level() { return g_level; }

ScanLevel set_scan_level(ScanLevel level) {
    g_level = std::min(level, kBestLevel);
    return g_level;
}

const char* find_line_break(const char* from, const char* to) {
#if defined(MARVOLEN_AVX2)
    if (g_level == ScanLevel::avx2) return find_line_break_avx2(from, to);
#endif
#if defined(__SSE2__)
    if (g_level == ScanLevel::sse2) return find_line_break_sse2(from, to);
#endif
    return find_line_break_scalar(from, to);
}

}  // namespace marvolen
