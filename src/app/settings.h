// The eight-line configuration file marvolen.ctl and the one record filled from it.
#pragma once

#include <cstddef>
#include <string>

#include "filelist/counter_format.h"

namespace marvolen {

struct Settings {
    std::string log_name;           // line 1
    std::string second_log_name;    // line 2, or "geen" (any case) for none
    std::string request_list_name;  // line 6
    std::string area_list_name;     // line 8
    CounterFormat format;           // lines 3 (opener), 4 (closer), 5 (digits), 7 (description)
};

inline constexpr const char* kSettingsFile = "marvolen.ctl";
// The most characters a value may have; its line end is not counted.
inline constexpr std::size_t kLongestSetting = 4095;
inline constexpr unsigned kSettingsLines = 8;

enum class SettingsStatus { ok, not_found, unreadable, invalid };

struct SettingsResult {
    SettingsStatus status;
    unsigned bad_line = 0;  // with invalid: the first line whose value cannot work
};

SettingsResult read_settings(Settings& settings);

}  // namespace marvolen
