// The eight-line configuration file marvolen.ctl and the one record filled from it.
#pragma once

#include <string>

namespace marvolen {

struct Settings {
    std::string log_name;             // line 1; the entry later puts the second log's name here
    std::string second_log_name;      // line 2, or "geen" (any case) for none
    std::string counter_open;         // line 3: one character
    std::string counter_close;        // line 4: one character or none
    unsigned counter_digits = 0;      // line 5: "2" or "3"
    std::string request_list_name;    // line 6
    std::string default_description;  // line 7
    std::string area_list_name;       // line 8
    std::string new_counter;          // the field with the value 1
    std::string zero_counter;         // the field with the value 0
};

inline constexpr const char* kSettingsFile = "marvolen.ctl";
inline constexpr std::size_t kSettingsCapacity = 40;

enum class SettingsStatus { ok, not_found, unreadable, invalid };

struct SettingsResult {
    SettingsStatus status;
    unsigned bad_line = 0;  // with invalid: the first line whose value cannot work
};

SettingsResult read_settings(Settings& settings);

}  // namespace marvolen
