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

constexpr KeyScan kUnsure{nullptr, 0, true};

// Byte by byte over [from, to), `from` lying `run` bytes into its line.
KeyScan scan_bytes(const char* from, const char* to, std::string_view key, std::size_t longest,
                   std::size_t run) {
    KeyScan scan;
    for (const char* at = from; at < to; ++at) {
        if (*at == key.front() && static_cast<std::size_t>(to - at) >= key.size() &&
            std::memcmp(at, key.data(), key.size()) == 0) {
            scan.match = at;
            return scan;
        }
        if (*at == kCtrlZ) return kUnsure;
        if (*at != '\n') {
            ++run;
            continue;
        }
        if (run >= longest) return kUnsure;
        run = 0;
        ++scan.line_feeds;
    }
    if (run >= longest) return kUnsure;
    return scan;
}

#if defined(__SSE2__)
// Most of a list is passed over 256 bytes at a time: a chunk in which the key's first and last
// characters never stand the key's length apart cannot hold the key, and only its line feeds
// are counted. A line of 511 bytes or more spans at least one whole chunk without a line feed,
// so such a chunk is taken to mean that a line may be too long for one piece.
constexpr std::size_t kChunk = 256;

enum class ChunkStop { end, candidate, no_line_feed };

struct ChunkRun {
    const char* stop;         // the chunk that stopped the run, or where too little was left
    std::size_t line_feeds;   // in the chunks passed over
    ChunkStop why;
};

std::size_t lane_sum(__m128i counts) {
    __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    return static_cast<std::size_t>(_mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4));
}

// The bits of a 16-bit byte mask, without a call: x86-64 has no popcount instruction by
// default, and the library's takes a call per mask.
std::size_t count_bits(unsigned mask) {
    mask = mask - ((mask >> 1) & 0x5555u);
    mask = (mask & 0x3333u) + ((mask >> 2) & 0x3333u);
    mask = (mask + (mask >> 4)) & 0x0F0Fu;
    return static_cast<std::size_t>((mask + (mask >> 8)) & 0x1Fu);
}

// Sixteen bytes at a time, four at once to keep the processor busy. A Ctrl-Z stops the run
// like a place where the key may begin.
ChunkRun pass_chunks_sse2(const char* from, const char* to, std::string_view key) {
    const std::size_t tail = key.size() - 1;
    const __m128i first = _mm_set1_epi8(key.front());
    const __m128i last = _mm_set1_epi8(key.back());
    const __m128i line_feed = _mm_set1_epi8('\n');
    const __m128i ctrl_z = _mm_set1_epi8(kCtrlZ);
    std::size_t line_feeds = 0;
    for (; to - from >= static_cast<std::ptrdiff_t>(kChunk + tail); from += kChunk) {
        __m128i counts = _mm_setzero_si128();
        __m128i stops = _mm_setzero_si128();
        for (const char* at = from; at < from + kChunk; at += 64) {
            __m128i a = load16(at), b = load16(at + 16), c = load16(at + 32), d = load16(at + 48);
            counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(a, line_feed));
            counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(b, line_feed));
            counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(c, line_feed));
            counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(d, line_feed));
            __m128i ea = _mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(load16(at + tail), last));
            __m128i eb = _mm_and_si128(_mm_cmpeq_epi8(b, first), _mm_cmpeq_epi8(load16(at + 16 + tail), last));
            __m128i ec = _mm_and_si128(_mm_cmpeq_epi8(c, first), _mm_cmpeq_epi8(load16(at + 32 + tail), last));
            __m128i ed = _mm_and_si128(_mm_cmpeq_epi8(d, first), _mm_cmpeq_epi8(load16(at + 48 + tail), last));
            __m128i za = _mm_or_si128(_mm_cmpeq_epi8(a, ctrl_z), _mm_cmpeq_epi8(b, ctrl_z));
            __m128i zc = _mm_or_si128(_mm_cmpeq_epi8(c, ctrl_z), _mm_cmpeq_epi8(d, ctrl_z));
            stops = _mm_or_si128(stops, _mm_or_si128(_mm_or_si128(ea, eb), _mm_or_si128(ec, ed)));
            stops = _mm_or_si128(stops, _mm_or_si128(za, zc));
        }
        if (_mm_movemask_epi8(stops) != 0) return {from, line_feeds, ChunkStop::candidate};
        std::size_t feeds = lane_sum(counts);
        if (feeds == 0) return {from, line_feeds, ChunkStop::no_line_feed};
        line_feeds += feeds;
    }
    return {from, line_feeds, ChunkStop::end};
}

#if defined(MARVOLEN_AVX2)
// The same with 32 bytes at a time, for the processors that have the instructions.
__attribute__((target("avx2"))) ChunkRun pass_chunks_avx2(const char* from, const char* to,
                                                          std::string_view key) {
    const std::size_t tail = key.size() - 1;
    const __m256i first = _mm256_set1_epi8(key.front());
    const __m256i last = _mm256_set1_epi8(key.back());
    const __m256i line_feed = _mm256_set1_epi8('\n');
    const __m256i ctrl_z = _mm256_set1_epi8(kCtrlZ);
    std::size_t line_feeds = 0;
    for (; to - from >= static_cast<std::ptrdiff_t>(kChunk + tail); from += kChunk) {
        __m256i counts = _mm256_setzero_si256();
        __m256i stops = _mm256_setzero_si256();
        for (const char* at = from; at < from + kChunk; at += 64) {
            __m256i a = load32(at), b = load32(at + 32);
            counts = _mm256_sub_epi8(counts, _mm256_cmpeq_epi8(a, line_feed));
            counts = _mm256_sub_epi8(counts, _mm256_cmpeq_epi8(b, line_feed));
            __m256i ea = _mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(load32(at + tail), last));
            __m256i eb = _mm256_and_si256(_mm256_cmpeq_epi8(b, first), _mm256_cmpeq_epi8(load32(at + 32 + tail), last));
            __m256i z = _mm256_or_si256(_mm256_cmpeq_epi8(a, ctrl_z), _mm256_cmpeq_epi8(b, ctrl_z));
            stops = _mm256_or_si256(stops, _mm256_or_si256(_mm256_or_si256(ea, eb), z));
        }
        if (_mm256_movemask_epi8(stops) != 0) return {from, line_feeds, ChunkStop::candidate};
        __m256i sums = _mm256_sad_epu8(counts, _mm256_setzero_si256());
        __m128i halves = _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
        auto feeds = static_cast<std::size_t>(_mm_cvtsi128_si64(halves) + _mm_extract_epi64(halves, 1));
        if (feeds == 0) return {from, line_feeds, ChunkStop::no_line_feed};
        line_feeds += feeds;
    }
    return {from, line_feeds, ChunkStop::end};
}
#endif

ChunkRun pass_chunks(const char* from, const char* to, std::string_view key) {
#if defined(MARVOLEN_AVX2)
    if (g_level == ScanLevel::avx2) return pass_chunks_avx2(from, to, key);
#endif
    return pass_chunks_sse2(from, to, key);
}

// A chunk that stopped the run, sixteen bytes at a time; the key may run on past its end.
KeyScan scan_chunk(const char* chunk, std::string_view key) {
    const std::size_t tail = key.size() - 1;
    const __m128i first = _mm_set1_epi8(key.front());
    const __m128i last = _mm_set1_epi8(key.back());
    const __m128i line_feed = _mm_set1_epi8('\n');
    const __m128i ctrl_z = _mm_set1_epi8(kCtrlZ);
    auto mask = [](__m128i a, __m128i b) {
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)));
    };
    KeyScan scan;
    for (const char* at = chunk; at < chunk + kChunk; at += 16) {
        __m128i bytes = load16(at);
        if (mask(bytes, ctrl_z) != 0) return kUnsure;
        unsigned feeds = mask(bytes, line_feed);
        for (unsigned ends = mask(bytes, first) & mask(load16(at + tail), last); ends != 0;
             ends &= ends - 1) {
            auto place = static_cast<unsigned>(std::countr_zero(ends));
            if (std::memcmp(at + place + 1, key.data() + 1, tail - 1) != 0) continue;
            scan.line_feeds += count_bits(feeds & ((1u << place) - 1));
            scan.match = at + place;
            return scan;
        }
        scan.line_feeds += count_bits(feeds);
    }
    if (scan.line_feeds == 0) return kUnsure;
    return scan;
}

// What the chunks left over, sixteen bytes at a time and as exact about long lines as the byte
// by byte scan: `at` lies `run` bytes into its line; both are moved on.
KeyScan scan_blocks(const char*& at, const char* to, std::string_view key, std::size_t longest,
                    std::size_t& run) {
    const std::size_t tail = key.size() - 1;
    KeyScan scan;
    for (; to - at >= static_cast<std::ptrdiff_t>(16 + tail); at += 16) {
        __m128i bytes = load16(at);
        unsigned place = 16;  // of the match in this block
        for (unsigned ends = mask_of(bytes, key.front()) & mask_of(load16(at + tail), key.back());
             ends != 0; ends &= ends - 1) {
            auto candidate = static_cast<unsigned>(std::countr_zero(ends));
            if (std::memcmp(at + candidate + 1, key.data() + 1, tail - 1) != 0) continue;
            place = candidate;
            break;
        }
        const unsigned ahead = place == 16 ? 0xFFFFu : (1u << place) - 1;
        if ((mask_of(bytes, kCtrlZ) & ahead) != 0) return kUnsure;
        unsigned feeds = mask_of(bytes, '\n') & ahead;
        if (feeds != 0) {
            if (run + static_cast<std::size_t>(std::countr_zero(feeds)) >= longest) return kUnsure;
            scan.line_feeds += count_bits(feeds);
        }
        if (place < 16) {
            scan.match = at + place;
            return scan;
        }
        run = feeds != 0 ? static_cast<std::size_t>(std::countl_zero(feeds)) - 16 : run + 16;
    }
    return scan;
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

KeyScan scan_for_key(const char* from, const char* to, std::string_view key, std::size_t longest) {
    const char* at = from;
    std::size_t line_feeds = 0;
#if defined(__SSE2__)
    if (g_level != ScanLevel::scalar && key.size() >= 2 && longest >= 2 * kChunk - 1) {
        for (;;) {
            ChunkRun run = pass_chunks(at, to, key);
            line_feeds += run.line_feeds;
            at = run.stop;
            if (run.why == ChunkStop::end) break;
            if (run.why == ChunkStop::no_line_feed) return kUnsure;
            KeyScan chunk = scan_chunk(at, key);
            if (chunk.unsure) return kUnsure;
            if (chunk.match != nullptr) return {chunk.match, line_feeds + chunk.line_feeds, false};
            line_feeds += chunk.line_feeds;
            at += kChunk;
        }
    }
#endif
    // The bytes that no whole chunk covered, from inside the line the last chunk ended in.
    std::size_t run = static_cast<std::size_t>(at - from);
    std::size_t feed = std::string_view(from, run).rfind('\n');
    if (feed != std::string_view::npos) run -= feed + 1;
#if defined(__SSE2__)
    if (g_level != ScanLevel::scalar && key.size() >= 2) {
        KeyScan blocks = scan_blocks(at, to, key, longest, run);
        if (blocks.unsure) return kUnsure;
        line_feeds += blocks.line_feeds;
        if (blocks.match != nullptr) return {blocks.match, line_feeds, false};
    }
#endif
    KeyScan scan = scan_bytes(at, to, key, longest, run);
    scan.line_feeds += line_feeds;
    return scan;
}

bool is_plain(std::string_view key) {
    return !key.empty() && std::none_of(key.begin(), key.end(), needs_a_look);
}

}  // namespace marvolen
