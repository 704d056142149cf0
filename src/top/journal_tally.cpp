#include "top/journal_tally.h"

#include <cstring>

#include "text/utc_time.h"

namespace marvolen {
namespace {

constexpr std::string_view kHeader = "time,log,offset,file,list,count,how";
// Longer than any line marvolen writes (two DOS paths and a log's name); a longer one is
// damaged, and is not kept whole while its end is sought.
constexpr std::size_t kLongestLine = 4096;
constexpr std::size_t kFields = 7;

bool is_number(std::string_view text) {
    if (text.empty() || text.size() > 19) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// Splits a line without quotes at its commas.
bool split_plain(std::string_view text, std::string_view (&fields)[kFields]) {
    std::size_t field = 0;
    std::size_t start = 0;
    for (;;) {
        const void* comma = std::memchr(text.data() + start, ',', text.size() - start);
        const std::size_t end =
            comma == nullptr ? text.size() : static_cast<const char*>(comma) - text.data();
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

}  // namespace

bool parse_journal_line(std::string_view text, std::string& scratch, JournalLine& line) {
    std::string_view fields[kFields];
    const bool split = std::memchr(text.data(), '"', text.size()) == nullptr
                           ? split_plain(text, fields)
                           : split_quoted(text, scratch, fields);
    if (!split) return false;
    if (!is_utc_stamp(fields[0]) || !is_number(fields[2]) || fields[3].empty() ||
        fields[4].empty() || !is_number(fields[5]) ||
        (fields[6] != "in place" && fields[6] != "inserted"))
        return false;
    line = {fields[0], fields[3], fields[4]};
    return true;
}

void JournalTally::take_line(std::string_view text) {
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (text.empty() || text == kHeader) return;
    JournalLine line;
    if (!parse_journal_line(text, scratch_, line)) {
        ++damaged_;
        return;
    }
    // Dates of this form compare as their texts do.
    const std::string_view day = line.time.substr(0, 10);
    if (!period_.since.empty() && day < period_.since) return;
    if (!period_.until.empty() && day > period_.until) return;
    key_.assign(line.list);
    key_ += '\0';
    key_ += line.file;
    auto found = downloads_.find(std::string_view(key_));
    if (found == downloads_.end())
        downloads_.emplace(key_, 1);
    else
        ++found->second;
}

void JournalTally::add(std::string_view bytes) {
    while (!bytes.empty()) {
        const void* end = std::memchr(bytes.data(), '\n', bytes.size());
        if (end == nullptr) {
            if (!skipping_ && partial_.size() + bytes.size() <= kLongestLine) {
                partial_.append(bytes);
                return;
            }
            if (!skipping_) ++damaged_;
            skipping_ = true;
            partial_.clear();
            return;
        }
        const auto length = static_cast<std::size_t>(static_cast<const char*>(end) - bytes.data());
        std::string_view text = bytes.substr(0, length);
        bytes.remove_prefix(length + 1);
        if (skipping_) {
            skipping_ = false;
            continue;
        }
        if (partial_.empty()) {
            take_line(text);
            continue;
        }
        if (partial_.size() + text.size() > kLongestLine) {
            ++damaged_;
        } else {
            partial_.append(text);
            take_line(partial_);
        }
        partial_.clear();
    }
}

void JournalTally::end_of_journal() {
    if (!skipping_ && !partial_.empty()) take_line(partial_);
    partial_.clear();
    skipping_ = false;
}

void JournalTally::for_each(const std::function<void(std::string_view, std::string_view,
                                                     std::uint64_t)>& visit) const {
    for (const auto& [key, downloads] : downloads_) {
        const std::size_t cut = key.find('\0');
        std::string_view both = key;
        visit(both.substr(0, cut), both.substr(cut + 1), downloads);
    }
}

}  // namespace marvolen
