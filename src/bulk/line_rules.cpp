#include "bulk/line_rules.h"

#include "filelist/counter_insertion.h"
#include "filelist/list_lookup.h"
#include "text/string_ops.h"

namespace marvolen {
namespace {

// A continuation line begins with a blank; an empty line is its line end alone.
bool is_entry(std::string_view line) { return line.front() != ' ' && line != "\n"; }

}  // namespace

void add_zero_counter(std::string_view line, const Settings& settings, std::string& out) {
    if (!is_entry(line) || find_text(settings.counter_open, line)) {
        out.assign(line);
        return;
    }
    compose_entry(line, 0, settings.zero_counter, settings.default_description, out);
}

// Only a field that stands whole behind the name column is removed: a heading or description
// that merely holds the opener stays as it is.
void strip_counter_field(std::string_view line, const Settings& settings, std::string& out) {
    std::string_view text = line;
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    std::size_t width = settings.zero_counter.size();
    bool has_field = is_entry(line) && text.size() >= kNameColumn + width &&
                     text[kNameColumn] == settings.counter_open.front();
    if (!has_field) {
        out.assign(line);
        return;
    }
    out.assign(line.substr(0, kNameColumn));
    out.append(line.substr(kNameColumn + width));
}

}  // namespace marvolen
