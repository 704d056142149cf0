/*
 * Splits an entry line into its name and the place of its counter field. A name of 5 in "A.ZIP
 * [5]" is not padded to the column, since '[' stands at 6, so the field place is 6.
 */
#include "filelist/entry_line.h"

#include "host/ascii_case.h"
#include "text/byte_scan.h"

namespace marvolen {
namespace {

bool is_gap(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

bool ends_name(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::optional<std::string_view> entry_name(std::string_view text) {
    if (text.empty() || text.front() == ' ' || text.front() == '\t') return std::nullopt;
    return name_key(text);
}

std::string_view name_key(std::string_view key) { return key.substr(0, name_length(key)); }

bool names_match(std::string_view name, std::string_view key) {
    return host::names_equal_ignoring_case(name, key);
}

bool padded_to_column(std::string_view text, std::size_t name_length) {
    // A name that fills the column leaves no blank before the field.
    if (name_length >= kNameColumn) return false;
    for (std::size_t i = name_length; i < kNameColumn && i < text.size(); ++i)
        if (text[i] != ' ') return false;
    return true;
}

std::size_t field_place(std::string_view text, std::size_t name_length) {
    return field_place_of(text, name_length).at;
}

FieldPlace field_place_of(std::string_view text, std::size_t name_length) {
    // On a short line this place may lie behind the end of the text.
    if (padded_to_column(text, name_length)) return {kNameColumn, true};
    // Tabs are skipped here, though they do not count as padding.
    std::size_t at = name_length;
    while (at < text.size() && is_gap(text[at])) ++at;
    return {at, false};
}

}  // namespace marvolen
