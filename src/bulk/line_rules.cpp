#include "bulk/line_rules.h"

#include "filelist/counter_insertion.h"
#include "filelist/entry_line.h"
#include "filelist/list_lookup.h"

namespace marvolen {
namespace {

void apply_rule(EditRule rule, std::string_view line, const CounterFormat& format,
                std::string& out) {
    // Has to live until apply_edit is done, because the edit may point into it.
    std::string scratch;
    auto edit = rule(line, format, scratch);
    if (!edit) {
        out.assign(line);
        return;
    }
    apply_edit(line, *edit, out);
}

}  // namespace

std::optional<LineEdit> zero_counter_edit(std::string_view line, const CounterFormat& format,
                                          std::string& scratch) {
    const std::string_view text = split_line_end(line).text;
    auto place = entry_field_place(text);
    // An entry that already has a field at its place gets no second one.
    if (!place || format.field_at(text, place->at)) return std::nullopt;
    return counter_field_edit(line, piece_goes_on(line), *place, format.zero_counter,
                              format.default_description, scratch);
}

namespace {

// Where a field of the old style stands and the configured one does not: the line a conversion
// is about. Where both stand, the field is the configured one.
std::optional<std::size_t> old_field_place(std::string_view line, const CounterFormat& format) {
    const std::string_view text = split_line_end(line).text;
    auto place = entry_field_place(text);
    if (!place || !format.from) return std::nullopt;
    const bool goes_on = piece_goes_on(line);
    if (!format.from->stands_at(text, place->at, goes_on) ||
        format.style.stands_at(text, place->at, goes_on))
        return std::nullopt;
    return place->at;
}

}  // namespace

Conversion convert_counter(std::string_view line, const CounterFormat& format,
                           std::string& scratch) {
    auto at = old_field_place(line, format);
    if (!at) return {zero_counter_edit(line, format, scratch), {}};
    const std::string_view text = split_line_end(line).text;
    const unsigned value = format.from->value_at(text, *at);
    if (!format.style.holds(value)) return {std::nullopt, entry_name(text), value};
    // The field stands where every later read of the line finds it whole, as `all` puts it.
    if (*at + format.width() > kListCapacity - 1) return {};
    scratch = format.style.field(value);
    return {LineEdit{*at, format.from->length(), scratch}, {}};
}

std::optional<LineEdit> convert_counter_edit(std::string_view line, const CounterFormat& format,
                                             std::string& scratch) {
    return convert_counter(line, format, scratch).edit;
}

// An old field goes with the one blank behind it; a tab there stays.
std::optional<LineEdit> strip_from_edit(std::string_view line, const CounterFormat& format,
                                        std::string& scratch) {
    auto at = old_field_place(line, format);
    if (!at) return strip_counter_edit(line, format, scratch);
    const std::string_view text = split_line_end(line).text;
    std::size_t width = format.from->length();
    if (*at + width < text.size() && text[*at + width] == ' ') ++width;
    return LineEdit{*at, width, {}};
}

// Only a field that stands whole at its place is removed: a heading or description that merely
// holds the opener stays as it is.
std::optional<LineEdit> strip_counter_edit(std::string_view line, const CounterFormat& format,
                                           std::string&) {
    const std::string_view text = split_line_end(line).text;
    auto place = entry_field_place(text);
    const std::size_t width = format.width();
    // A match of field_at is not enough, the full width must be there too: with a width of 5 at
    // place 13, text needs at least 18 characters.
    if (!place || !format.field_at(text, place->at) || text.size() - place->at < width)
        return std::nullopt;
    return LineEdit{place->at, width, {}};
}

// The bytes of the configured field that differ from the old one's, when they are the same
// for every field: the field's own bytes live in the zero counter.
std::optional<LineEdit> convert_counter_splice(const CounterFormat& format) {
    const CounterStyle& from = *format.from;
    const CounterStyle& to = format.style;
    const std::string_view zero = format.zero_counter;
    const bool same_opener = from.opener == to.opener;
    const bool same_closer = from.closes == to.closes && (!to.closes || from.closer == to.closer);
    if (!same_opener && !same_closer) return std::nullopt;
    const std::size_t digits_at = kNameColumn + 1;
    if (same_closer) {
        // One zero more or less in front of the digits, and the opener where it differs.
        const std::size_t opener = same_opener ? 0 : 1;
        if (from.digits == to.digits) return LineEdit{kNameColumn, 1, zero.substr(0, 1)};
        if (from.digits < to.digits)
            return LineEdit{digits_at - opener, opener, zero.substr(1 - opener, 1 + opener)};
        return LineEdit{digits_at - opener, 1 + opener, zero.substr(0, opener)};
    }
    if (from.digits != to.digits) return std::nullopt;
    return LineEdit{digits_at + from.digits, from.closes ? 1u : 0u,
                    zero.substr(digits_at - kNameColumn + to.digits, to.closes ? 1 : 0)};
}

void add_zero_counter(std::string_view line, const CounterFormat& format, std::string& out) {
    apply_rule(zero_counter_edit, line, format, out);
}

void strip_counter_field(std::string_view line, const CounterFormat& format, std::string& out) {
    apply_rule(strip_counter_edit, line, format, out);
}

}  // namespace marvolen
