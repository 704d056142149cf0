// The line rules of the bulk modes: what each file list line becomes in the copy.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "filelist/counter_format.h"
#include "filelist/entry_line.h"
#include "filelist/line_edit.h"
#include "text/byte_scan.h"
#include "text/line_walker.h"

namespace marvolen {

// The change a rule makes to `line` (a piece that begins a line, with its "\n" when it has
// one), or nothing when the line is copied as it stands. Inserted text lives in the format or
// in `scratch`.
using EditRule = std::optional<LineEdit> (*)(std::string_view line, const CounterFormat& format,
                                             std::string& scratch);

// `all`: a zero counter into every entry that has no counter field at its place.
std::optional<LineEdit> zero_counter_edit(std::string_view line, const CounterFormat& format,
                                          std::string& scratch);

// `strip`: the counter field out of every entry that has one at its place.
std::optional<LineEdit> strip_counter_edit(std::string_view line, const CounterFormat& format,
                                           std::string& scratch);

// `all --from`: a field of the style the lists hold now (`format.from`) that stands whole at its
// place, where the configured one does not, becomes the configured field holding the same
// count; every other byte of the line stays. Any other line is as `all` has it.
std::optional<LineEdit> convert_counter_edit(std::string_view line, const CounterFormat& format,
                                             std::string& scratch);

// The same, and, for a count that does not fit the configured digits, the name of the entry
// whose old field stays (a view into the line) and that count.
struct Conversion {
    std::optional<LineEdit> edit;
    std::optional<std::string_view> kept;
    unsigned count = 0;
};
Conversion convert_counter(std::string_view line, const CounterFormat& format,
                           std::string& scratch);

// `strip --from`: a field of the old style out, with the one blank behind it; any other line as
// `strip` has it, so both styles go.
std::optional<LineEdit> strip_from_edit(std::string_view line, const CounterFormat& format,
                                        std::string& scratch);

// Quick looks at a line (its characters without the line end) for the copies of the bulk modes
// (see copy_lines). Without a branch on the line's shape they sort the common ones:
// a continuation line and an empty one stay; an entry whose name is padded to the name column
// stays or takes the rule's edit at the column, by what stands there. Any other line is for
// the rule to decide. Each look answers as its rule would, and the common edit of a look is
// the one its rule makes at the column.
Look zero_counter_look(std::string_view text, const CounterFormat& format);
Look strip_counter_look(std::string_view text, const CounterFormat& format);
LineEdit zero_counter_splice(const CounterFormat& format);
LineEdit strip_counter_splice(const CounterFormat& format);

// The quick looks of the conversions. A field of the old style at the column, where the
// configured one does not stand, takes the common edit of `all --from` when one edit of fixed
// bytes makes it (the styles differ in the opener, the closer or the width alone, and the field
// holds digits only, and a count that fits); `splices` says whether there is one. `strip
// --from`: the column without either opener stays, an old field with a blank behind it is
// taken out with the blank.
Look convert_counter_look(std::string_view text, const CounterFormat& format, bool splices);
std::optional<LineEdit> convert_counter_splice(const CounterFormat& format);
Look strip_from_look(std::string_view text, const CounterFormat& format);
LineEdit strip_from_splice(const CounterFormat& format);

namespace line_rules_detail {

// Enough for the opener and three digits behind the name column.
inline constexpr std::size_t kLookLength = kNameColumn + 4;

// What the first kLookLength characters of an entry line show.
struct ColumnLook {
    bool continues;  // a continuation line
    bool padded;     // a name of 1 to 12 characters, padded with blanks to the name column
    bool opener;     // the opener at the column
    bool digits;     // and behind it as many digits as a field has
};

inline unsigned digit_bit(char c) { return static_cast<unsigned char>(c - '0') < 10 ? 1u : 0u; }

inline ColumnLook look_at_column(std::string_view text, const CounterFormat& format) {
    const char first = text[0];
    const bool continues = (first == ' ') | (first == '\t');
    // Columns 2 to 13 (bits 0 to 11): a run of blanks up to the column and nothing else there
    // that ends a name makes a padded name. The first character is a name's, not a gap.
    const GapBits bits = gap_bits16(text.data() + 1);
    const std::uint32_t gaps = bits.gaps & 0xfffu;
    const std::uint32_t blanks = bits.blanks & 0xfffu;
    const bool padded = !continues & (first != '\r') & (gaps == blanks) & (blanks != 0) &
                        ((blanks + (blanks & (0u - blanks))) == 0x1000u);
    const char* field = text.data() + kNameColumn;
    const unsigned digits = digit_bit(field[1]) & digit_bit(field[2]) &
                            (format.digits == 2 ? 1u : digit_bit(field[3]));
    return {continues, padded, field[0] == format.opener, digits != 0};
}

inline Look short_line_look(std::string_view text) {
    const bool stays = text.empty() || text.front() == ' ' || text.front() == '\t';
    return stays ? Look::stays : Look::ask;
}

// stays and takes are never both true.
inline Look look_of(bool stays, bool takes) {
    return static_cast<Look>(2 - 2 * static_cast<int>(stays) - static_cast<int>(takes));
}

}  // namespace line_rules_detail

// `all`: a field of digits at the column stays, no opener there takes the zero counter.
inline Look zero_counter_look(std::string_view text, const CounterFormat& format) {
    using namespace line_rules_detail;
    if (text.size() < kLookLength) return short_line_look(text);
    const ColumnLook at = look_at_column(text, format);
    return look_of(at.continues | (at.padded & at.opener & at.digits), at.padded & !at.opener);
}

// `strip`: no opener at the column stays, a whole field of digits there is taken out.
inline Look strip_counter_look(std::string_view text, const CounterFormat& format) {
    using namespace line_rules_detail;
    if (text.size() < kLookLength) return short_line_look(text);
    const ColumnLook at = look_at_column(text, format);
    const bool whole = text.size() - kNameColumn >= format.width();
    return look_of(at.continues | (at.padded & !at.opener),
                   at.padded & at.opener & at.digits & whole);
}

inline LineEdit zero_counter_splice(const CounterFormat& format) {
    return {kNameColumn, 0, format.zero_counter, false};
}

inline LineEdit strip_counter_splice(const CounterFormat& format) {
    return {kNameColumn, format.width(), {}, false};
}

namespace line_rules_detail {

// A field of the old style at the column where the configured one does not stand.
inline bool old_field_at_column(std::string_view text, const CounterFormat& format) {
    return format.from->stands_at(text, kNameColumn, false) &&
           !format.style.stands_at(text, kNameColumn, false);
}

// The old field's count is written with digits alone, and fits the configured ones.
inline bool plain_count_that_fits(std::string_view text, const CounterFormat& format) {
    const std::string_view digits = text.substr(kNameColumn + 1, format.from->digits);
    for (char c : digits)
        if (digit_bit(c) == 0) return false;
    return format.from->digits <= format.digits || digits.front() == '0';
}

}  // namespace line_rules_detail

inline Look convert_counter_look(std::string_view text, const CounterFormat& format,
                                 bool splices) {
    using namespace line_rules_detail;
    if (text.size() < kLookLength) return short_line_look(text);
    const ColumnLook at = look_at_column(text, format);
    if (at.continues) return Look::stays;
    if (!at.padded) return Look::ask;
    if (old_field_at_column(text, format))
        return splices && plain_count_that_fits(text, format) ? Look::takes_splice
                                                              : Look::ask;
    // As `all`: a field of digits at the column stays; a line without one takes a zero counter,
    // which is not this look's edit.
    return at.opener && at.digits ? Look::stays : Look::ask;
}

inline Look strip_from_look(std::string_view text, const CounterFormat& format) {
    using namespace line_rules_detail;
    if (text.size() < kLookLength) return short_line_look(text);
    const ColumnLook at = look_at_column(text, format);
    if (at.continues) return Look::stays;
    if (!at.padded) return Look::ask;
    const char column = text[kNameColumn];
    if (column != format.opener && column != format.from->opener) return Look::stays;
    const std::size_t behind = kNameColumn + format.from->length();
    if (old_field_at_column(text, format) && behind < text.size() && text[behind] == ' ')
        return Look::takes_splice;
    return Look::ask;
}

inline LineEdit strip_from_splice(const CounterFormat& format) {
    return {kNameColumn, format.from->length() + 1, {}, false};
}

// The same rules giving the text that takes the place of `line`.
using LineRule = void (*)(std::string_view line, const CounterFormat& format, std::string& out);
void add_zero_counter(std::string_view line, const CounterFormat& format, std::string& out);
void strip_counter_field(std::string_view line, const CounterFormat& format, std::string& out);

}  // namespace marvolen
