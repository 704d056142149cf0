#include "bulk/line_rules.h"

#include <cstring>

#include "filelist/counter_insertion.h"
#include "filelist/list_lookup.h"

namespace marvolen {
namespace {

// A continuation line begins with a blank; an empty line is its line end alone.
bool is_entry(std::string_view line) { return line.front() != ' ' && line != "\n"; }

bool holds_opener(std::string_view line, const CounterFormat& format) {
    return std::memchr(line.data(), format.opener, line.size()) != nullptr;
}

void apply_rule(EditRule rule, std::string_view line, const CounterFormat& format,
                std::string& out) {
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
    if (!is_entry(line) || holds_opener(line, format)) return std::nullopt;
    return counter_field_edit(line, 0, format.zero_counter, format.default_description, scratch);
}

// Only a field that stands whole behind the name column is removed: a heading or description
// that merely holds the opener stays as it is.
std::optional<LineEdit> strip_counter_edit(std::string_view line, const CounterFormat& format,
                                           std::string&) {
    std::string_view text = split_line_end(line).text;
    const std::size_t width = format.width();
    bool has_field = is_entry(line) && format.field_at(text, kNameColumn) &&
                     text.size() >= kNameColumn + width;
    if (!has_field) return std::nullopt;
    return LineEdit{kNameColumn, width, {}};
}

void add_zero_counter(std::string_view line, const CounterFormat& format, std::string& out) {
    apply_rule(zero_counter_edit, line, format, out);
}

void strip_counter_field(std::string_view line, const CounterFormat& format, std::string& out) {
    apply_rule(strip_counter_edit, line, format, out);
}

}  // namespace marvolen
