#include "bulk/line_rules.h"

#include <cstring>

#include "filelist/counter_insertion.h"
#include "filelist/list_lookup.h"

namespace marvolen {
namespace {

// A continuation line begins with a blank; an empty line is its line end alone.
bool is_entry(std::string_view line) { return line.front() != ' ' && line != "\n"; }

// The opener is one character (the settings refuse any other).
bool holds_opener(std::string_view line, const Settings& settings) {
    return std::memchr(line.data(), settings.counter_open.front(), line.size()) != nullptr;
}

void apply_rule(EditRule rule, std::string_view line, const Settings& settings, std::string& out) {
    std::string scratch;
    auto edit = rule(line, settings, scratch);
    if (!edit) {
        out.assign(line);
        return;
    }
    apply_edit(line, *edit, out);
}

}  // namespace

std::optional<LineEdit> zero_counter_edit(std::string_view line, const Settings& settings,
                                          std::string& scratch) {
    if (!is_entry(line) || holds_opener(line, settings)) return std::nullopt;
    return counter_field_edit(line, 0, settings.zero_counter, settings.default_description,
                              scratch);
}

// Only a field that stands whole behind the name column is removed: a heading or description
// that merely holds the opener stays as it is.
std::optional<LineEdit> strip_counter_edit(std::string_view line, const Settings& settings,
                                           std::string&) {
    std::string_view text = line;
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    std::size_t width = settings.zero_counter.size();
    bool has_field = is_entry(line) && text.size() >= kNameColumn + width &&
                     text[kNameColumn] == settings.counter_open.front();
    if (!has_field) return std::nullopt;
    return LineEdit{kNameColumn, width, {}};
}

void add_zero_counter(std::string_view line, const Settings& settings, std::string& out) {
    apply_rule(zero_counter_edit, line, settings, out);
}

void strip_counter_field(std::string_view line, const Settings& settings, std::string& out) {
    apply_rule(strip_counter_edit, line, settings, out);
}

}  // namespace marvolen
