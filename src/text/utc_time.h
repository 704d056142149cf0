// Times in UTC as the journal writes them and marvolen-top reads them: seconds since
// 1970-01-01T00:00:00Z, days since 1970-01-01, and their texts. Worked out here, not by the C
// library, so that every host gives the same text and no time zone has a say.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace marvolen {

inline constexpr std::int64_t kSecondsPerDay = 86400;

// The day of a date, days since 1970-01-01 (before it negative).
std::int64_t day_number(int year, unsigned month, unsigned day);

// "2027-01-01T21:05:11Z" for the second it names.
std::string utc_stamp(std::int64_t seconds);

// "2027-01-01" for the day it names.
std::string day_text(std::int64_t day);

// The day of a date written "YYYY-MM-DD", four digits for the year, the month 01 to 12 and the
// day one that the month has; nothing otherwise.
std::optional<std::int64_t> parse_day(std::string_view text);

// Whether `text` is a stamp as utc_stamp writes it, for a day that exists and a time of day
// from 00:00:00 to 23:59:60.
bool is_utc_stamp(std::string_view text);
// Whether `text` is the part of such a stamp behind its date: "T21:05:11Z".
bool is_time_of_day(std::string_view text);

}  // namespace marvolen
