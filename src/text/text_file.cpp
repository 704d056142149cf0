#include "text/text_file.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "text/faults.h"
#include "text/string_ops.h"

namespace marvolen {
namespace {

constexpr std::size_t kReadChunk = 64 * 1024;
constexpr char kCtrlZ = 26;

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
const bool kHasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();

__attribute__((target("avx2"))) __m256i load32(const char* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}
#endif
#endif

bool needs_a_look(char c) { return c == '\n' || c == '\r' || c == kCtrlZ; }

// The first line feed, carriage return or Ctrl-Z in [from, to), or `to`.
const char* find_line_break_sse2(const char* from, const char* to) {
#if defined(__SSE2__)
    for (; to - from >= 16; from += 16) {
        __m128i bytes = load16(from);
        unsigned mask = mask_of(bytes, '\n') | mask_of(bytes, '\r') | mask_of(bytes, kCtrlZ);
        if (mask != 0) return from + std::countr_zero(mask);
    }
#endif
    while (from < to && !needs_a_look(*from)) ++from;
    return from;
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

const char* find_line_break(const char* from, const char* to) {
#if defined(MARVOLEN_AVX2)
    if (kHasAvx2) return find_line_break_avx2(from, to);
#endif
    return find_line_break_sse2(from, to);
}

struct KeyScan {
    const char* match = nullptr;  // where the key first begins; none when it does not
    std::size_t line_feeds = 0;   // line feeds ahead of the match, or in the whole range
    bool unsure = false;          // ahead of the match a line may not fit in one piece, or a
                                  // Ctrl-Z may end the data: the pieces must tell
};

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
    if (kHasAvx2) return pass_chunks_avx2(from, to, key);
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

// Where `key` first begins in [from, to), which begins a piece, and how many line feeds stand
// ahead of it, unless the raw bytes cannot tell (a line that may not fit in one piece, or a
// Ctrl-Z, ahead of it).
KeyScan scan_for_key(const char* from, const char* to, std::string_view key, std::size_t longest) {
    const char* at = from;
    std::size_t line_feeds = 0;
#if defined(__SSE2__)
    if (key.size() >= 2 && longest >= 2 * kChunk - 1) {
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
    if (key.size() >= 2) {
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

// A key that holds none of the characters that the text mode translates or ends on matches
// the raw bytes of a line exactly where it matches the line's pieces.
bool is_plain(std::string_view key) {
    return !key.empty() && std::none_of(key.begin(), key.end(), needs_a_look);
}

}  // namespace

TextFile::TextFile(TextFile&& other) noexcept { *this = std::move(other); }

TextFile& TextFile::operator=(TextFile&& other) noexcept {
    if (this == &other) return *this;
    if (fd_ >= 0) close();
    fd_ = std::exchange(other.fd_, -1);
    mode_ = other.mode_;
    host_path_ = std::move(other.host_path_);
    in_ = std::move(other.in_);
    in_size_ = std::exchange(other.in_size_, 0);
    in_capacity_ = std::exchange(other.in_capacity_, 0);
    in_at_ = other.in_at_;
    in_offset_ = other.in_offset_;
    at_eof_ = other.at_eof_;
    failed_ = other.failed_;
    last_end_ = other.last_end_;
    copied_piece_ = std::move(other.copied_piece_);
    out_ = std::move(other.out_);
    out_size_ = std::exchange(other.out_size_, 0);
    out_capacity_ = std::exchange(other.out_capacity_, 0);
    write_failed_ = other.write_failed_;
    return *this;
}

TextFile::~TextFile() {
    if (fd_ >= 0) close();
}

bool TextFile::open(std::string_view dos_path, Mode mode) {
    if (fd_ >= 0) close();
    *this = TextFile();
    std::int64_t size = 0;
    fd_ = host::open_file(dos_path, mode, &host_path_, &size);
    if (fd_ < 0) return false;
    mode_ = mode;
    if (mode != Mode::update) return true;

    // A DOS editor may have left a Ctrl-Z as the last byte; updating the file drops it.
    char last = 0;
    bool ok = true;
    if (size > 0) ok = host::read_bytes_at(fd_, size - 1, &last, 1) == 1;
    if (ok && size > 0 && last == kCtrlZ) ok = host::truncate_file(fd_, size - 1);
    if (!ok) {
        host::close_file(fd_);
        fd_ = -1;
    }
    return ok;
}

// Keeps what is not consumed yet and reads the next block right behind it. The block goes to a
// place aligned to 64 bytes: the kernel copies into a buffer that starts a few bytes past a
// page boundary several times slower than into an aligned one. The buffer is never cleared
// first; only the bytes read are ever looked at.
bool TextFile::fill() {
    constexpr std::size_t kAlign = 64;
    const std::size_t have = in_size_ - in_at_;
    const std::int64_t have_offset = in_offset_ + static_cast<std::int64_t>(in_at_);
    if (in_capacity_ < have + kAlign + kReadChunk) {
        // Room for a block behind the part of a line that is carried over.
        std::size_t capacity = std::max(have, kReadChunk) + kAlign + kReadChunk;
        auto larger = std::make_unique_for_overwrite<char[]>(capacity);
        if (have > 0) std::memcpy(larger.get(), in_.get() + in_at_, have);
        in_ = std::move(larger);
        in_capacity_ = capacity;
        in_at_ = 0;
    }
    auto base = reinterpret_cast<std::uintptr_t>(in_.get());
    std::size_t start = (kAlign - (base + have) % kAlign) % kAlign;  // the carried part goes here
    if (have > 0 && start != in_at_) std::memmove(in_.get() + start, in_.get() + in_at_, have);
    in_at_ = start;
    in_size_ = start + have;
    in_offset_ = have_offset - static_cast<std::int64_t>(start);
    const std::int64_t next = in_offset_ + static_cast<std::int64_t>(in_size_);
    long got = host::read_bytes_at(fd_, next, in_.get() + in_size_, kReadChunk);
    if (got < 0) return false;
    in_size_ += static_cast<std::size_t>(got);
    if (got == 0) at_eof_ = true;
    return true;
}

ReadResult TextFile::read_piece(std::string& piece, std::size_t capacity) {
    piece.clear();
    last_end_ = LineEnd::none;
    if (fd_ < 0 || failed_) return ReadResult::failed;
    const std::size_t limit = capacity > 0 ? capacity - 1 : 0;

    while (piece.size() < limit) {
        if (in_at_ >= in_size_) {
            if (at_eof_) break;
            if (!fill()) {
                failed_ = true;
                return ReadResult::failed;
            }
            continue;
        }
        // Copy the plain run up to the next character that needs a look.
        const char* from = in_.get() + in_at_;
        std::size_t room = std::min(in_size_ - in_at_, limit - piece.size());
        std::size_t run = static_cast<std::size_t>(find_line_break(from, from + room) - from);
        piece.append(from, run);
        in_at_ += run;
        if (run == room) continue;

        char c = in_[in_at_];
        if (c == kCtrlZ) {
            at_eof_ = true;
            in_size_ = in_at_;
            break;
        }
        if (c == '\n') {
            piece += '\n';
            ++in_at_;
            last_end_ = LineEnd::lf;
            return ReadResult::piece;
        }
        // A CR: one "\n" together with a following LF, a character of its own otherwise.
        if (in_at_ + 1 >= in_size_ && !at_eof_) {
            if (!fill()) {
                failed_ = true;
                return ReadResult::failed;
            }
            continue;
        }
        if (in_at_ + 1 < in_size_ && in_[in_at_ + 1] == '\n') {
            piece += '\n';
            in_at_ += 2;
            last_end_ = LineEnd::crlf;
            return ReadResult::piece;
        }
        piece += '\r';
        ++in_at_;
    }
    return piece.empty() ? ReadResult::end : ReadResult::piece;
}

ReadResult TextFile::read_piece_view(std::string_view& piece, std::size_t capacity) {
    const std::size_t limit = capacity > 0 ? capacity - 1 : 0;
    if (fd_ >= 0 && !failed_ && in_at_ < in_size_) {
        char* from = in_.get() + in_at_;
        const std::size_t have = in_size_ - in_at_;
        const std::size_t room = std::min(have, limit);
        const char* stop = find_line_break(from, from + room);
        const auto run = static_cast<std::size_t>(stop - from);
        if (run < room && *stop == '\n') {
            piece = std::string_view(from, run + 1);
            in_at_ += run + 1;
            last_end_ = LineEnd::lf;
            return ReadResult::piece;
        }
        if (run < room && *stop == '\r' && run + 1 < have && from[run + 1] == '\n') {
            from[run] = '\n';
            piece = std::string_view(from, run + 1);
            in_at_ += run + 2;
            last_end_ = LineEnd::crlf;
            return ReadResult::piece;
        }
    }
    ReadResult result = read_piece(copied_piece_, capacity);
    piece = copied_piece_;
    return result;
}

std::optional<std::size_t> TextFile::find_piece(std::string_view key, std::size_t capacity,
                                                long max_pieces, std::string& piece,
                                                std::int64_t& offset) {
    if (!is_plain(key)) return find_piece_slowly(key, capacity, max_pieces, piece, offset);
    const std::size_t limit = capacity > 0 ? capacity - 1 : 0;

    // The key is searched in the raw bytes of whole lines from where the next piece begins.
    // There, a line that is one piece and holds no Ctrl-Z reads as its own bytes (its line end
    // apart), so the key stands at the same place in both. Lines the raw bytes cannot answer for
    // (one that takes several pieces, a Ctrl-Z) are read as pieces, and the search goes on
    // behind them.
    long pieces = 0;  // pieces passed over so far
    while (pieces < max_pieces) {
        if (fd_ < 0 || failed_) return std::nullopt;
        const char* begin = in_.get() + in_at_;
        const char* end = in_.get() + in_size_;
        const char* lines_end = end;  // at the end of the file its last line need not end
        if (!at_eof_) {
            std::size_t last = std::string_view(begin, static_cast<std::size_t>(end - begin)).rfind('\n');
            lines_end = last == std::string_view::npos ? begin : begin + last + 1;
        }
        if (lines_end == begin) {
            if (at_eof_) return std::nullopt;
            if (end == begin || static_cast<std::size_t>(end - begin) < limit) {
                if (!fill()) {
                    failed_ = true;
                    return std::nullopt;
                }
                continue;
            }
            lines_end = end;  // more than a piece without a line end
        } else {
            KeyScan scan = scan_for_key(begin, lines_end, key, limit);
            if (!scan.unsure && scan.match == nullptr) {
                bool unended = lines_end[-1] != '\n';  // the last line of the file is a piece too
                pieces += static_cast<long>(scan.line_feeds) + (unended ? 1 : 0);
                in_at_ += static_cast<std::size_t>(lines_end - begin);
                continue;
            }
            if (!scan.unsure) {
                std::string_view ahead(begin, static_cast<std::size_t>(scan.match - begin));
                std::size_t feed = ahead.rfind('\n');
                const char* line = feed == std::string_view::npos ? begin : begin + feed + 1;
                const void* line_feed =
                    std::memchr(scan.match, '\n', static_cast<std::size_t>(lines_end - scan.match));
                const char* line_end = line_feed != nullptr ? static_cast<const char*>(line_feed) : lines_end;
                if (static_cast<std::size_t>(line_end - line) < limit) {
                    if (pieces + static_cast<long>(scan.line_feeds) >= max_pieces) return std::nullopt;
                    in_at_ += static_cast<std::size_t>(line - begin);
                    offset = in_offset_ + static_cast<std::int64_t>(in_at_);
                    if (read_piece(piece, capacity) != ReadResult::piece) return std::nullopt;
                    return find_text(key, piece);
                }
            }
        }
        // These lines piece by piece; the search goes on at the piece behind them.
        const std::int64_t stop = in_offset_ + static_cast<std::int64_t>(lines_end - in_.get());
        while (in_offset_ + static_cast<std::int64_t>(in_at_) < stop) {
            if (pieces >= max_pieces) return std::nullopt;
            std::int64_t at = in_offset_ + static_cast<std::int64_t>(in_at_);
            if (read_piece(piece, capacity) != ReadResult::piece) return std::nullopt;
            ++pieces;
            if (auto index = find_text(key, piece)) {
                offset = at;
                return index;
            }
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> TextFile::find_piece_slowly(std::string_view key, std::size_t capacity,
                                                       long max_pieces, std::string& piece,
                                                       std::int64_t& offset) {
    for (long count = 0; count < max_pieces; ++count) {
        std::int64_t at = in_offset_ + static_cast<std::int64_t>(in_at_);
        if (read_piece(piece, capacity) != ReadResult::piece) return std::nullopt;
        if (auto index = find_text(key, piece)) {
            offset = at;
            return index;
        }
    }
    return std::nullopt;
}

std::optional<std::int64_t> TextFile::tell() {
    if (fd_ < 0 || fault_hits(FaultKind::tell)) return std::nullopt;
    return in_offset_ + static_cast<std::int64_t>(in_at_);
}

// A copy is written in order, so its descriptor moves at once. Reads and updates go to the
// stream's own position with positional calls: the write-back of a counter is one system call.
bool TextFile::seek(std::int64_t offset) {
    if (fd_ < 0 || !flush()) return false;
    if (mode_ == Mode::write) {
        if (!host::seek_to(fd_, offset)) return false;
    } else if (offset < 0 || fault_hits(FaultKind::seek)) {
        return false;
    }
    in_size_ = 0;
    in_at_ = 0;
    in_offset_ = offset;
    at_eof_ = false;
    failed_ = false;
    return true;
}

bool TextFile::write_unbroken_slowly(std::string_view bytes) {
    if (fd_ < 0 || write_failed_) return false;
    if (mode_ == Mode::update) {
        // Updates go straight to the file, at the stream's position; what was read ahead of
        // it is dropped.
        const std::int64_t at = in_offset_ + static_cast<std::int64_t>(in_at_);
        if (!host::write_bytes_at(fd_, at, bytes.data(), bytes.size())) return false;
        in_offset_ = at + static_cast<std::int64_t>(bytes.size());
        in_size_ = 0;
        in_at_ = 0;
        at_eof_ = false;
        return true;
    }
    if (bytes.empty()) return true;
    if (bytes.size() > out_capacity_ - out_size_) make_room(bytes.size());
    std::memcpy(out_.get() + out_size_, bytes.data(), bytes.size());
    out_size_ += bytes.size();
    if (out_size_ >= kWriteChunk) return flush_whole_chunks();
    return true;
}

bool TextFile::write(std::string_view text) {
    if (mode_ == Mode::update) {
        // One write to the file for the whole text.
        std::string translated;
        for (char c : text) {
            if (c == '\n') translated += '\r';
            translated += c;
        }
        return write_unbroken(translated);
    }
    for (;;) {
        std::size_t line_feed = text.find('\n');
        if (line_feed == std::string_view::npos) return write_unbroken(text);
        if (!write_line(text.substr(0, line_feed))) return false;
        text.remove_prefix(line_feed + 1);
    }
}

bool TextFile::write_line_slowly(std::string_view text) {
    if (mode_ == Mode::write && fd_ >= 0 && !write_failed_) {
        make_room(text.size() + 2);
        return write_line(text);
    }
    return write_unbroken(text) && write_unbroken("\r\n");
}

bool TextFile::write_line_as_read(std::string_view piece, LineEnd end) {
    std::string_view content = piece;
    if (!content.empty() && content.back() == '\n') content.remove_suffix(1);
    std::string bytes(content);
    if (end == LineEnd::crlf) bytes += "\r\n";
    if (end == LineEnd::lf) bytes += '\n';
    return write_unbroken(bytes);
}

bool TextFile::flush() {
    if (fd_ < 0) return false;
    if (write_failed_) return false;
    if (out_size_ == 0) return true;
    if (fault_hits(FaultKind::flush) || !host::write_bytes(fd_, out_.get(), out_size_)) {
        write_failed_ = true;
        return false;
    }
    out_size_ = 0;
    return true;
}

// Writes the whole chunks buffered and keeps the rest: writes that begin and end on page
// boundaries of the file cost the kernel less than ones that straddle them.
bool TextFile::flush_whole_chunks() {
    if (fd_ < 0 || write_failed_) return false;
    const std::size_t whole = out_size_ / kWriteChunk * kWriteChunk;
    if (fault_hits(FaultKind::flush) || !host::write_bytes(fd_, out_.get(), whole)) {
        write_failed_ = true;
        return false;
    }
    out_size_ -= whole;
    std::memmove(out_.get(), out_.get() + whole, out_size_);
    return true;
}

// Room for `more` bytes behind the ones held; at least a chunk beyond the chunk that is written
// as soon as it is full, so that the buffer rarely needs to grow.
void TextFile::make_room(std::size_t more) {
    std::size_t capacity = std::max(out_size_ + more, 2 * kWriteChunk);
    auto larger = std::make_unique_for_overwrite<char[]>(capacity);
    if (out_size_ > 0) std::memcpy(larger.get(), out_.get(), out_size_);
    out_ = std::move(larger);
    out_capacity_ = capacity;
}

bool TextFile::sync() {
    if (!flush()) return false;
    return host::sync_file(fd_);
}

std::optional<host::PermissionBits> TextFile::permission_bits() const {
    if (fd_ < 0) return std::nullopt;
    return host::permission_bits(fd_);
}

bool TextFile::set_permission_bits(host::PermissionBits bits) {
    return fd_ >= 0 && host::set_permission_bits(fd_, bits);
}

bool TextFile::close() {
    if (fd_ < 0) return false;
    bool ok = mode_ != Mode::write || flush();
    ok = host::close_file(fd_) && ok && !write_failed_;
    fd_ = -1;
    out_size_ = 0;
    return ok;
}

}  // namespace marvolen
