#include "app/settings.h"

#include <array>

#include "text/string_ops.h"
#include "text/text_reader.h"
#include "text/whole_line.h"

namespace marvolen {
namespace {

unsigned digits_of(const std::string& value) {
    if (value == "2") return 2;
    if (value == "3") return 3;
    return 0;
}

// A counter field is read and removed as one opener, the digits and one closer: any other
// delimiter or width would damage counters, so such a file is refused. So is an opener that
// is a blank, a tab or a CR: a field is looked for behind the blanks that follow a name.
unsigned first_unworkable_line(const std::string& open, const std::string& close,
                               unsigned digits) {
    if (open.size() != 1 || open[0] == ' ' || open[0] == '\t' || open[0] == '\r') return 3;
    if (close.size() > 1) return 4;
    if (digits == 0) return 5;
    return 0;
}

}  // namespace

SettingsResult read_settings(Settings& settings) {
    TextReader file;
    if (!file.open(kSettingsFile)) return {SettingsStatus::not_found};

    // A value is its whole line, up to kLongestSetting characters; a longer one is refused, and
    // the rest of it passed over, so that no later value shifts.
    std::array<std::string, kSettingsLines> values;
    unsigned first_too_long = 0;
    for (unsigned line = 1; line <= kSettingsLines; ++line) {
        std::string& value = values[line - 1];
        const LineRead read = read_whole_line(file, value, kLongestSetting);
        if (read == LineRead::end || read == LineRead::failed) return {SettingsStatus::unreadable};
        if (read == LineRead::too_long && first_too_long == 0) first_too_long = line;
        remove_all("\n", value);
    }
    file.close();

    const std::string& open = values[2];
    const std::string& close = values[3];
    const unsigned digits = digits_of(values[4]);
    unsigned bad_line = first_unworkable_line(open, close, digits);
    if (first_too_long != 0 && (bad_line == 0 || first_too_long < bad_line))
        bad_line = first_too_long;
    if (bad_line != 0) return {SettingsStatus::invalid, bad_line};

    settings.log_name = values[0];
    settings.second_log_name = values[1];
    settings.request_list_name = values[5];
    settings.area_list_name = values[7];
    settings.format = make_counter_format(open.front(), close, digits, values[6]);
    return {SettingsStatus::ok};
}

}  // namespace marvolen
