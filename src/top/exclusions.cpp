#include "top/exclusions.h"

#include "filelist/entry_line.h"
#include "host/ascii_case.h"
#include "text/text_reader.h"

namespace marvolen {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// The classic walk with one star to go back to: at a mismatch, the last `*` takes one more
// character of the name. At worst the name's length times the pattern's, never exponential.
bool matches_pattern(std::string_view pattern, std::string_view name) {
    std::size_t p = 0, n = 0;
    std::size_t star = std::string_view::npos, star_name = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            star_name = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || host::ascii_upper(pattern[p]) == host::ascii_upper(name[n]))) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++star_name;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

void Exclusions::add_line(std::string_view line) {
    while (!line.empty() && (is_blank(line.front()) || line.front() == '\r'))
        line.remove_prefix(1);
    while (!line.empty() && (is_blank(line.back()) || line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    if (line.empty() || line.front() == ';') return;
    patterns_.emplace_back(line);
}

ExclusionsRead Exclusions::read(std::string_view path) {
    TextReader file;
    if (!file.open(path)) return ExclusionsRead::not_found;
    // A line longer than one read is put together again: a pattern may be of any length.
    std::string line;
    std::string piece;
    for (;;) {
        ReadResult read = file.read_piece(piece, kListCapacity);
        if (read == ReadResult::failed) return ExclusionsRead::failed;
        if (read == ReadResult::end) break;
        line += piece;
        if (line.back() != '\n') continue;
        add_line(line);
        line.clear();
    }
    if (!line.empty()) add_line(line);
    return ExclusionsRead::done;
}

bool Exclusions::excludes(std::string_view name) const {
    for (const std::string& pattern : patterns_)
        if (matches_pattern(pattern, name)) return true;
    return false;
}

}  // namespace marvolen
