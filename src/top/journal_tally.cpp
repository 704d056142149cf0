/*
 * Counts the downloads in journal bytes, which may be cut anywhere between two calls. add
 * completes a line left from the piece before and gives it to take_line, then take_lines goes
 * through the rest, trying take_plain_line first and falling back to take_line. Both ways end in
 * count, which finds or makes the key's slot, so they must build the same key for the same file
 * and list. end_of_journal belongs after each journal and before for_each: without it a last line
 * with no line feed is left out or runs into the next journal's first line.
 */
#include "top/journal_tally.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/utc_time.h"

namespace marvolen {
namespace {

constexpr std::string_view kHeader = "time,log,offset,file,list,count,how";
// Longer than any line marvolen writes (two DOS paths and a log's name); a longer one is
// damaged, and is not kept whole while its end is sought.
constexpr std::size_t kLongestLine = 4096;
constexpr std::size_t kFields = 7;
// The length of "2027-01-01T21:05:11Z". take_plain_line checks it first, so that the ten bytes of
// the day are there to compare.
constexpr std::size_t kStampLength = 20;

bool is_number(std::string_view text) {
    // Nineteen digits at most, so that a number that passes fits in 64 unsigned bits.
    if (text.empty() || text.size() > 19) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

bool is_way(std::string_view how) { return how == "in place" || how == "inserted"; }

// Splits a line without quotes at its commas.
bool split_plain(std::string_view text, std::string_view (&fields)[kFields]) {
    std::size_t field = 0;
    std::size_t start = 0;
    for (;;) {
        const void* comma = std::memchr(text.data() + start, ',', text.size() - start);
        const std::size_t end =
            comma == nullptr ? text.size() : static_cast<const char*>(comma) - text.data();
        // An eighth field is refused before it is stored, for the array has room for seven. A
        // comma at the very end still gives a last, empty field.
        if (field == kFields) return false;
        fields[field++] = text.substr(start, end - start);
        if (comma == nullptr) return field == kFields;
        start = end + 1;
    }
}

// Splits a line with quotes, the unquoted fields kept in `scratch`.
bool split_quoted(std::string_view text, std::string& scratch,
                  std::string_view (&fields)[kFields]) {
    scratch.clear();
    scratch.reserve(text.size());
    // Offsets into scratch, with one more for its end: a field runs from its own start to the
    // next. A line that begins a,"b,c", leaves "ab,c" in scratch with starts 0, 1 and 4.
    std::size_t starts[kFields + 1];
    std::size_t field = 0;
    std::size_t at = 0;
    for (;;) {
        if (field == kFields) return false;
        starts[field++] = scratch.size();
        if (at < text.size() && text[at] == '"') {
            for (++at;; ++at) {
                if (at == text.size()) return false;
                if (text[at] != '"') {
                    scratch += text[at];
                    continue;
                }
                // Two quotes within a quoted field stand for one: "a""b" gives a"b. A single one
                // closes the field, and only a comma or the end of the line may follow it.
                if (at + 1 < text.size() && text[at + 1] == '"') {
                    scratch += '"';
                    ++at;
                    continue;
                }
                ++at;
                break;
            }
            if (at < text.size() && text[at] != ',') return false;
        } else {
            while (at < text.size() && text[at] != ',') {
                if (text[at] == '"') return false;
                scratch += text[at++];
            }
        }
        if (at == text.size()) break;
        ++at;  // the comma
    }
    if (field != kFields) return false;
    starts[kFields] = scratch.size();
    std::string_view all = scratch;
    for (std::size_t i = 0; i < kFields; ++i)
        fields[i] = all.substr(starts[i], starts[i + 1] - starts[i]);
    return true;
}

// A hash of the key's bytes, eight at a time; never 0, which marks an empty slot.
std::uint64_t hash_of(std::string_view key) {
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
    // The size goes in first because the last bytes are filled up with zeros below: keys that
    // differ only in zero bytes at their end still start from different values.
    std::uint64_t hash = key.size() * kMultiplier;
    std::size_t at = 0;
    for (; at + 8 <= key.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, key.data() + at, 8);
        hash = (hash ^ word) * kMultiplier;
        hash ^= hash >> 29;
    }
    std::uint64_t rest = 0;
    std::memcpy(&rest, key.data() + at, key.size() - at);
    hash = (hash ^ rest) * kMultiplier;
    // The table takes a slot from the low bits, so the high half is folded into them.
    hash ^= hash >> 32;
    return hash == 0 ? 1 : hash;
}

}  // namespace

bool parse_journal_line(std::string_view text, std::string& scratch, JournalLine& line) {
    std::string_view fields[kFields];
    // Without quotes the fields are views of the text itself; with quotes they are views of
    // scratch, and hold only until scratch is used again.
    const bool split = std::memchr(text.data(), '"', text.size()) == nullptr
                           ? split_plain(text, fields)
                           : split_quoted(text, scratch, fields);
    if (!split) return false;
    if (!is_utc_stamp(fields[0]) || !is_number(fields[2]) || fields[3].empty() ||
        fields[4].empty() || !is_number(fields[5]) || !is_way(fields[6]))
        return false;
    line = {fields[0], fields[3], fields[4]};
    return true;
}

// Dates of this form compare as their texts do. A stamp of the day before is checked only
// for its time of day.
bool JournalTally::in_period(std::string_view time) {
    if (std::memcmp(time.data(), last_day_, sizeof last_day_) == 0) return last_day_in_;
    const std::string_view day = time.substr(0, 10);
    std::memcpy(last_day_, day.data(), sizeof last_day_);
    // With a period from 2026-12-25 to 2027-01-01, the day 2026-12-31 is in: it is greater than
    // the first at its ninth character and less than the second at its fourth.
    last_day_in_ = (period_.since.empty() || day >= period_.since) &&
                   (period_.until.empty() || day <= period_.until);
    return last_day_in_;
}

void JournalTally::grow() {
    // The size stays a power of 2, so that `size - 1` serves as a mask for the slot. Keys keep
    // their places in keys_, and the stored hashes spare reading them again.
    const std::size_t size = slots_.empty() ? 1024 : slots_.size() * 2;
    std::vector<Slot> slots(size);
    for (const Slot& slot : slots_) {
        if (slot.hash == 0) continue;
        std::size_t at = slot.hash & (size - 1);
        while (slots[at].hash != 0) at = (at + 1) & (size - 1);
        slots[at] = slot;
    }
    slots_ = std::move(slots);
}

void JournalTally::count(std::string_view key, std::uint64_t hash) {
    // At most half the slots are ever used, so the search below always comes to an empty one. The
    // 513th key makes a table of 1024 grow to 2048; the mask is taken after that.
    if ((used_ + 1) * 2 > slots_.size()) grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        Slot& slot = slots_[at];
        if (slot.hash == 0) {
            // key_at is the size of keys_ before the key is appended, so the slot is filled first.
            slot = {hash, 1, static_cast<std::uint32_t>(keys_.size()),
                    static_cast<std::uint32_t>(key.size())};
            keys_ += key;
            ++used_;
            return;
        }
        // Hash and size are compared before the bytes, so that other keys met on the way seldom
        // cost a look into keys_; the bytes decide.
        if (slot.hash == hash && slot.key_size == key.size() &&
            std::memcmp(keys_.data() + slot.key_at, key.data(), key.size()) == 0) {
            ++slot.downloads;
            return;
        }
    }
}

void JournalTally::count_soon(std::string_view key) {
    if (slots_.empty()) grow();
    const std::size_t mask = slots_.size() - 1;
    const std::uint64_t hash = hash_of(key);
    // Only a hint: if the table grows before the key's turn, the fetch is wasted, but count finds
    // the slot anew from the hash.
    __builtin_prefetch(&slots_[hash & mask]);
    // Half way: the slot is there, the key's bytes are asked for.
    if (waiting_count_ >= kWaiting / 2) {
        // The key that came eight calls ago: with waiting_from_ 3 and 16 waiting, place (3 + 16 -
        // 8) % 16 = 11.
        const Waiting& half = waiting_[(waiting_from_ + waiting_count_ - kWaiting / 2) % kWaiting];
        const Slot& slot = slots_[half.hash & mask];
        if (slot.hash == half.hash) __builtin_prefetch(keys_.data() + slot.key_at);
    }
    if (waiting_count_ == kWaiting) {
        const Waiting& oldest = waiting_[waiting_from_];
        count(oldest.key, oldest.hash);
        waiting_from_ = (waiting_from_ + 1) % kWaiting;
        --waiting_count_;
    }
    // A full ring has just given up its oldest place: from 3 with 16 waiting it goes to 4 with 15,
    // and (4 + 15) % 16 is 3 again.
    waiting_[(waiting_from_ + waiting_count_) % kWaiting] = {key, hash};
    ++waiting_count_;
}

void JournalTally::count_waiting() {
    for (; waiting_count_ != 0; --waiting_count_) {
        const Waiting& oldest = waiting_[waiting_from_];
        count(oldest.key, oldest.hash);
        waiting_from_ = (waiting_from_ + 1) % kWaiting;
    }
}

void JournalTally::take_line(std::string_view text) {
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (text.empty() || text == kHeader) return;
    JournalLine line;
    if (text.size() > kLongestLine || !parse_journal_line(text, scratch_, line)) {
        ++damaged_;
        return;
    }
    if (!in_period(line.time)) return;
    // A comma within a field would make "a,b" with "c" and "a" with "b,c" one key, hence the other
    // form. Quoted fields without commas get the plain key, and so share the slot of the same line
    // without quotes.
    const bool plain = line.file.find(',') == std::string_view::npos &&
                       line.list.find(',') == std::string_view::npos;
    key_.clear();
    if (!plain) key_ += '\0';
    key_ += line.file;
    key_ += plain ? ',' : '\0';
    key_ += line.list;
    // Counted at once, not by count_soon: the next line overwrites key_, and a waiting key is only
    // a view.
    count(key_, hash_of(key_));
}

// A line of seven fields without quotes, the offsets of its six commas known: the common
// case, looked at without a copy. False for a line that is not plainly a journal line (the
// header, a damaged one), which take_line judges.
bool JournalTally::take_plain_line(std::string_view text, const std::size_t (&commas)[6]) {
    std::size_t end = text.size();
    if (end != 0 && text[end - 1] == '\r') --end;
    auto field = [&](int i) {
        const std::size_t from = i == 0 ? 0 : commas[i - 1] + 1;
        return text.substr(from, (i == 6 ? end : commas[i]) - from);
    };
    const std::string_view time = field(0);
    if (time.size() != kStampLength || end > kLongestLine || !is_number(field(2)) ||
        field(3).empty() || field(4).empty() || !is_number(field(5)) || !is_way(field(6)))
        return false;
    // The day of the line before was a day; this line's time of day is checked alone.
    const bool same_day = std::memcmp(time.data(), last_day_, sizeof last_day_) == 0;
    if (same_day ? !is_time_of_day(time.substr(10)) : !is_utc_stamp(time)) return false;
    // File, comma and list as they stand in the line, the very bytes take_line would put in key_.
    // With commas at 20, 24, 30, 39 and 49 the key is the 18 bytes from 31. A line outside the
    // period is dealt with too, so the answer is still true.
    if (in_period(time)) count_soon(text.substr(commas[2] + 1, commas[4] - commas[2] - 1));
    return true;
}

// Whole lines, each ended by its line feed; what follows the last one is kept for the next
// piece. The line feeds, commas and quotes are found sixteen bytes at a time.
void JournalTally::take_lines(std::string_view bytes) {
    const char* data = bytes.data();
    const std::size_t size = bytes.size();
    std::size_t line_start = 0;
    std::size_t commas[6];
    std::size_t comma_count = 0;
    bool quoted = false;
    auto look_at = [&](std::size_t at) {
        const char c = data[at];
        if (c == ',') {
            // Commas past the sixth are counted but not stored; the count then sends the line to
            // take_line.
            if (comma_count < 6) commas[comma_count] = at - line_start;
            ++comma_count;
            return;
        }
        if (c == '"') {
            quoted = true;
            return;
        }
        const std::string_view text(data + line_start, at - line_start);
        if (quoted || comma_count != 6 || !take_plain_line(text, commas)) take_line(text);
        line_start = at + 1;
        comma_count = 0;
        quoted = false;
    };
    std::size_t at = 0;
#if defined(__SSE2__)
    const __m128i line_feed = _mm_set1_epi8('\n');
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i quote = _mm_set1_epi8('"');
    for (; at + 16 <= size; at += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        const __m128i hits = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(block, line_feed), _mm_cmpeq_epi8(block, comma)),
            _mm_cmpeq_epi8(block, quote));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
        while (mask != 0) {
            // The lowest bit is the earliest byte, and look_at needs its bytes in order. Hits at 3
            // and 9 give the mask 0x208: 3 is taken, its bit cleared, then 9.
            look_at(at + static_cast<std::size_t>(__builtin_ctz(mask)));
            mask &= mask - 1;
        }
    }
#endif
    for (; at < size; ++at)
        if (data[at] == '\n' || data[at] == ',' || data[at] == '"') look_at(at);
    // The keys waiting are views of these bytes.
    count_waiting();
    const std::string_view rest = bytes.substr(line_start);
    if (rest.size() > kLongestLine) {
        ++damaged_;
        skipping_ = true;
        return;
    }
    // A copy, for the caller's bytes need not outlast the call. Nothing is lost by it: add calls
    // this only once partial_ is empty.
    partial_.assign(rest);
}

void JournalTally::add(std::string_view bytes) {
    // First the end of a line that began in an earlier piece.
    if (skipping_ || !partial_.empty()) {
        const void* end = std::memchr(bytes.data(), '\n', bytes.size());
        if (end == nullptr) {
            if (!skipping_ && partial_.size() + bytes.size() <= kLongestLine) {
                partial_.append(bytes);
                return;
            }
            // Counted when the line first grows too long, and not again for the pieces that follow
            // while skipping_ is set.
            if (!skipping_) ++damaged_;
            skipping_ = true;
            partial_.clear();
            return;
        }
        const auto length = static_cast<std::size_t>(static_cast<const char*>(end) - bytes.data());
        if (!skipping_) {
            partial_.append(bytes.substr(0, length));
            // The joined line may be over the limit here, as with 4000 bytes kept and 200 more;
            // take_line then counts it as damaged.
            take_line(partial_);
        }
        partial_.clear();
        skipping_ = false;
        bytes.remove_prefix(length + 1);
    }
    take_lines(bytes);
}

void JournalTally::end_of_journal() {
    // A line being skipped was counted as damaged when the skipping began.
    if (!skipping_ && !partial_.empty()) take_line(partial_);
    partial_.clear();
    skipping_ = false;
}

void JournalTally::for_each(const std::function<void(std::string_view, std::string_view,
                                                     std::uint64_t)>& visit) const {
    for (const Slot& slot : slots_) {
        if (slot.hash == 0) continue;
        std::string_view key = std::string_view(keys_).substr(slot.key_at, slot.key_size);
        const bool plain = key.front() != '\0';
        // The leading zero byte must go first, or the search for the one between file and list
        // would stop at it.
        if (!plain) key.remove_prefix(1);
        const std::size_t cut = key.find(plain ? ',' : '\0');
        visit(key.substr(cut + 1), key.substr(0, cut), slot.downloads);
    }
}

}  // namespace marvolen
