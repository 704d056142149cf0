/*
 * Decides for one list line whether it gets a zero counter or loses its counter field. Both rules
 * find the field's place with entry_field_place and answer with a LineEdit instead of changing the
 * line; nullopt means that it stays as it is. apply_rule turns that answer into finished text for
 * callers that want the whole line.
 */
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

void add_zero_counter(std::string_view line, const CounterFormat& format, std::string& out) {
    apply_rule(zero_counter_edit, line, format, out);
}

void strip_counter_field(std::string_view line, const CounterFormat& format, std::string& out) {
    apply_rule(strip_counter_edit, line, format, out);
}

}  // namespace marvolen
