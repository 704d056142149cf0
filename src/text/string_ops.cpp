/*
 * Small helpers that search and edit strings; the trimming and cutting ones change their argument
 * in place and return it.
 */
#include "text/string_ops.h"

#include <algorithm>

namespace marvolen {

bool is_white(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::optional<std::size_t> find_text(std::string_view pattern, std::string_view text,
                                     std::size_t from) {
    // Also keeps an empty pattern from matching at the end of the text.
    if (from >= text.size()) return std::nullopt;
    std::size_t at = text.find(pattern, from);
    if (at == std::string_view::npos) return std::nullopt;
    return at;
}

bool remove_all(std::string_view pattern, std::string& text) {
    // An empty pattern would match without erasing anything, and the loop would not end.
    if (pattern.empty()) return false;
    bool removed = false;
    std::size_t from = 0;
    while (auto at = find_text(pattern, text, from)) {
        text.erase(*at, pattern.size());
        removed = true;
        // Goes on at the cut, so a match formed across it stays: "ab" taken from "aabb" leaves
        // "ab".
        from = *at;
    }
    return removed;
}

std::string& trim_left(std::string& text) {
    auto first = std::find_if_not(text.begin(), text.end(), is_white);
    text.erase(text.begin(), first);
    return text;
}

std::string& trim_right(std::string& text) {
    while (!text.empty() && is_white(text.back())) text.pop_back();
    return text;
}

// Keeps the length: "ABCDE" with count 2 becomes "CDE" and two spaces.
std::string& drop_front(std::string& text, long count) {
    if (text.empty() || count <= 0) return text;
    std::size_t n = std::min(text.size(), static_cast<std::size_t>(count));
    text.erase(0, n);
    text.append(n, ' ');
    return text;
}

}  // namespace marvolen
