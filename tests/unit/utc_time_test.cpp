/*
 * Checks the conversions between seconds, day numbers and UTC text both ways against one table of
 * moments, then that malformed or impossible dates and stamps are refused.
 */
#include "text/utc_time.h"

#include <gtest/gtest.h>

namespace marvolen {
namespace {

struct StampCase {
    std::int64_t seconds;
    std::string_view stamp;
};
constexpr StampCase kStamps[] = {
    {0, "1970-01-01T00:00:00Z"},
    {1798837511, "2027-01-01T21:05:11Z"},
    {951782400, "2000-02-29T00:00:00Z"},   // a leap day of a year divisible by 400
    {4107542399, "2100-02-28T23:59:59Z"},  // 2100 has none
    {-1, "1969-12-31T23:59:59Z"},
};

TEST(UtcTime, StampsAndDaysBothWays) {
    for (const StampCase& c : kStamps) {
        EXPECT_EQ(utc_stamp(c.seconds), c.stamp);
        EXPECT_TRUE(is_utc_stamp(c.stamp)) << c.stamp;
        const auto day = parse_day(c.stamp.substr(0, 10));
        // Stops here on an empty result, which the lines below would dereference.
        ASSERT_TRUE(day) << c.stamp;
        // Division rounds toward zero and would put second -1 on day 0; it belongs to day -1,
        // written out for the table's one negative row.
        EXPECT_EQ(*day, c.seconds >= 0 ? c.seconds / kSecondsPerDay : -1);
        EXPECT_EQ(day_text(*day), c.stamp.substr(0, 10));
    }
}

TEST(UtcTime, WhatIsNoDateOrStamp) {
    for (std::string_view text : {"2027-02-29", "2100-02-29", "2027-13-01", "2027-00-10",
                                  "2027-04-31", "27-01-01", "2027-1-01", "2027/01/01", ""})
        EXPECT_FALSE(parse_day(text)) << text;
    // The counterpart of 2027-02-29 above: day 29 is refused for its year, not as such.
    EXPECT_TRUE(parse_day("2028-02-29"));
    for (std::string_view text : {"2027-01-01T24:00:00Z", "2027-01-01T21:60:00Z",
                                  "2027-01-01 21:05:11Z", "2027-01-01T21:05:11",
                                  "2027-02-30T00:00:00Z"})
        EXPECT_FALSE(is_utc_stamp(text)) << text;
}

}  // namespace
}  // namespace marvolen
