/*
 * Converts between day or second counts and their texts by integer arithmetic alone. Both
 * directions of the calendar shift the count by 719468 days, so day_number and civil_of undo each
 * other. Writing splits seconds into a day and a time of day, then pads the parts; parsing checks
 * the shape first, then the digits, then the ranges, and only then works out a day. No state is
 * kept between calls.
 */
#include "text/utc_time.h"

namespace marvolen {
namespace {

// The proleptic Gregorian calendar, in eras of 400 years from 0000-03-01, so that the leap
// day ends a year.
struct CivilDate {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

CivilDate civil_of(std::int64_t days) {
    // 719468 days lie between 0000-03-01 and 1970-01-01. Day 0 thus lands in era 4 at day 135080,
    // which gives year 369 of the era, day of year 306 and shifted month 10: 1970-01-01.
    days += 719468;
    // Division truncates towards zero, so a negative count is lowered first: -1 belongs to era -1,
    // and of_era stays within 0 to 146096.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto of_era = static_cast<unsigned>(days - era * 146097);
    const unsigned year_of_era = (of_era - of_era / 1460 + of_era / 36524 - of_era / 146096) / 365;
    const unsigned day_of_year = of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const unsigned shifted_month = (5 * day_of_year + 2) / 153;
    const unsigned day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
    const unsigned month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
    // January and February close a year that began in March, so they belong to the next calendar
    // year.
    const std::int64_t year = static_cast<std::int64_t>(year_of_era) + era * 400 + (month <= 2);
    return {year, month, day};
}

bool is_leap(std::int64_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

unsigned days_in(std::int64_t year, unsigned month) {
    constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap(year) ? 29 : kDays[month - 1];
}

// The sign is not part of the width: -5 at width 4 gives "-0005".
void append_padded(std::string& out, std::int64_t value, int width) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (value < 0) out += '-';
    if (static_cast<int>(digits.size()) < width)
        out.append(static_cast<std::size_t>(width) - digits.size(), '0');
    out += digits;
}

// The caller must have checked that `text` reaches at + count, as nothing here does. On false,
// `value` may hold the digits read so far.
bool digits_at(std::string_view text, std::size_t at, std::size_t count, unsigned& value) {
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
    }
    return true;
}

// Rounds down, not towards zero: second -1 falls on day -1, which leaves 86399 for the time of
// day, 23:59:59.
std::int64_t floor_div(std::int64_t value, std::int64_t by) {
    return value >= 0 ? value / by : -((-value + by - 1) / by);
}

}  // namespace

std::int64_t day_number(int year, unsigned month, unsigned day) {
    const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2);
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto year_of_era = static_cast<unsigned>(y - era * 400);
    // Counts from March 1 as 0, so January 1 is 306 in leap years and others alike.
    const unsigned day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned day_of_era =
        year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + static_cast<std::int64_t>(day_of_era) - 719468;
}

std::string day_text(std::int64_t day) {
    const CivilDate date = civil_of(day);
    std::string text;
    append_padded(text, date.year, 4);
    text += '-';
    append_padded(text, date.month, 2);
    text += '-';
    append_padded(text, date.day, 2);
    return text;
}

std::string utc_stamp(std::int64_t seconds) {
    const std::int64_t day = floor_div(seconds, kSecondsPerDay);
    const std::int64_t of_day = seconds - day * kSecondsPerDay;
    std::string text = day_text(day);
    text += 'T';
    append_padded(text, of_day / 3600, 2);
    text += ':';
    append_padded(text, of_day / 60 % 60, 2);
    text += ':';
    append_padded(text, of_day % 60, 2);
    text += 'Z';
    return text;
}

std::optional<std::int64_t> parse_day(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    unsigned year = 0;
    unsigned month = 0;
    unsigned day = 0;
    if (!digits_at(text, 0, 4, year) || !digits_at(text, 5, 2, month) ||
        !digits_at(text, 8, 2, day))
        return std::nullopt;
    // The month is tested before days_in, which uses it as an index into its table.
    if (month < 1 || month > 12 || day < 1 || day > days_in(year, month)) return std::nullopt;
    return day_number(static_cast<int>(year), month, day);
}

bool is_time_of_day(std::string_view text) {
    if (text.size() != 10 || text[0] != 'T' || text[3] != ':' || text[6] != ':' || text[9] != 'Z')
        return false;
    unsigned hours = 0;
    unsigned minutes = 0;
    unsigned seconds = 0;
    if (!digits_at(text, 1, 2, hours) || !digits_at(text, 4, 2, minutes) ||
        !digits_at(text, 7, 2, seconds))
        return false;
    return hours < 24 && minutes < 60 && seconds <= 60;
}

bool is_utc_stamp(std::string_view text) {
    // The length test comes first because substr throws when it starts past the end. What counts
    // is that parse_day gives a value, so 1970-01-01, day 0, passes.
    return text.size() == 20 && is_time_of_day(text.substr(10)) && parse_day(text.substr(0, 10));
}

}  // namespace marvolen
