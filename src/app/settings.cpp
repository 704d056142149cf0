#include "app/settings.h"

#include <array>

#include "text/string_ops.h"
#include "text/text_reader.h"

namespace marvolen {
namespace {

unsigned digits_of(const std::string& value) {
    if (value == "2") return 2;
    if (value == "3") return 3;
    return 0;
}

// A counter field is read and removed as one opener, the digits and one closer: any other
// delimiter or width would damage counters, so such a file is refused.
unsigned first_unworkable_line(const std::string& open, const std::string& close,
                               unsigned digits) {
    if (open.size() != 1) return 3;
    if (close.size() > 1) return 4;
    if (digits == 0) return 5;
    return 0;
}

}  // namespace

SettingsResult read_settings(Settings& settings) {
    TextReader file;
    if (!file.open(kSettingsFile, TextReader::Mode::read)) return {SettingsStatus::not_found};

    std::array<std::string, kSettingsLines> values;
    for (std::string& value : values) {
        if (file.read_piece(value, kSettingsCapacity) != ReadResult::piece)
            return {SettingsStatus::unreadable};
        remove_all("\n", value);
    }
    file.close();

    const std::string& open = values[2];
    const std::string& close = values[3];
    const unsigned digits = digits_of(values[4]);
    if (unsigned line = first_unworkable_line(open, close, digits))
        return {SettingsStatus::invalid, line};

    settings.log_name = values[0];
    settings.second_log_name = values[1];
    settings.request_list_name = values[5];
    settings.area_list_name = values[7];
    settings.format = make_counter_format(open.front(), close, digits, values[6]);
    return {SettingsStatus::ok};
}

}  // namespace marvolen
