#include "app/settings.h"

#include "text/string_ops.h"
#include "text/text_file.h"

namespace marvolen {
namespace {

void derive_templates(Settings& s) {
    s.new_counter = s.counter_open;
    if (s.counter_digits == 2) {
        s.new_counter += "01" + s.counter_close + " ";
        s.zero_counter = s.counter_open + "00" + s.counter_close + " ";
    } else if (s.counter_digits == 3) {
        s.new_counter += "001" + s.counter_close + " ";
        s.zero_counter = s.counter_open + "000" + s.counter_close + " ";
    }
}

// A counter field is read and removed as one opener, the digits and one closer: any other
// delimiter or width would damage counters, so such a file is refused.
unsigned first_unworkable_line(const Settings& s) {
    if (s.counter_open.size() != 1) return 3;
    if (s.counter_close.size() > 1) return 4;
    if (s.counter_digits == 0) return 5;
    return 0;
}

}  // namespace

SettingsResult read_settings(Settings& settings) {
    TextFile file;
    if (!file.open(kSettingsFile, TextFile::Mode::read)) return {SettingsStatus::not_found};

    std::string* const fields[] = {
        &settings.log_name,          &settings.second_log_name,   &settings.counter_open,
        &settings.counter_close,     nullptr,                     &settings.request_list_name,
        &settings.default_description, &settings.area_list_name,
    };
    std::string value;
    for (std::string* field : fields) {
        if (file.read_piece(value, kSettingsCapacity) != ReadResult::piece)
            return {SettingsStatus::unreadable};
        remove_all("\n", value);
        if (field != nullptr) {
            *field = value;
            continue;
        }
        if (value == "2") settings.counter_digits = 2;
        if (value == "3") settings.counter_digits = 3;
    }
    file.close();

    derive_templates(settings);
    if (unsigned line = first_unworkable_line(settings)) return {SettingsStatus::invalid, line};
    return {SettingsStatus::ok};
}

}  // namespace marvolen
