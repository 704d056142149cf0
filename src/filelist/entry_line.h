// The layout of a file list line as the program reads it: an entry line begins with the file's
// name, its first word; a line that begins with a blank or a tab continues the description of
// the entry above it. The counter field stands behind the name column: at column 14 where the
// name is padded to it, else right after the name and its blanks.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "text/byte_scan.h"

namespace marvolen {

inline constexpr std::size_t kNameColumn = 13;
// A list is read in pieces of at most 511 characters; only its first 200000 pieces are looked
// at (every one is copied).
inline constexpr std::size_t kListCapacity = 512;
inline constexpr long kMaxListLines = 200000;

// Ends a name: space, tab, carriage return or line feed.
bool ends_name(char c);

// The first word of an entry line (`text` without its "\n"); nothing for a continuation line
// or an empty one.
std::optional<std::string_view> entry_name(std::string_view text);

// The name and extension of a downloaded file as the lookup compares them: cut at the first
// character that ends a name.
std::string_view name_key(std::string_view key);

// Whether an entry's name is the key: the letters A-Z compared without regard to case, every
// other byte as it is.
bool names_match(std::string_view name, std::string_view key);

// Where the counter field of an entry line goes, for a name of `name_length` characters.
std::size_t field_place(std::string_view text, std::size_t name_length);

// Whether that place is column 14 of a name padded to it with blanks, the layout the counter
// field was made for (a line too short to reach the column counts too).
bool padded_to_column(std::string_view text, std::size_t name_length);

// Both at once, as the rules that put a field in or take it out need them for every line.
struct FieldPlace {
    std::size_t at = 0;
    bool padded = false;
};
FieldPlace field_place_of(std::string_view text, std::size_t name_length);

// The field place of an entry line (`text` without its "\n"), its name found on the way;
// nothing for a continuation line or an empty one. The bulk rules ask it of nearly every line:
// most entry lines hold name, padding and the field place within their first sixteen bytes,
// and one look at those bytes gives all three, without a branch on the length of the name.
inline std::optional<FieldPlace> entry_field_place(std::string_view text) {
    if (text.empty() || text.front() == ' ' || text.front() == '\t') return std::nullopt;
    static_assert(kNameColumn < 16);
    if (text.size() < 16) return field_place_of(text, name_length(text));
    const GapBits bits = gap_bits16(text.data());
    const auto name = static_cast<std::size_t>(std::countr_zero(bits.gaps));
    if (name >= kNameColumn) return field_place_of(text, name_length(text));
    const std::uint32_t behind_name = ~((1u << name) - 1);
    if ((behind_name & ((1u << kNameColumn) - 1) & ~bits.blanks) == 0)
        return FieldPlace{kNameColumn, true};
    const std::uint32_t words_behind = behind_name & ~bits.gaps & 0xffffu;
    if (words_behind == 0) return field_place_of(text, name);
    return FieldPlace{static_cast<std::size_t>(std::countr_zero(words_behind)), false};
}

}  // namespace marvolen
