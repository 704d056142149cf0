// The counter field: where one stands, and the count it holds as a download reads it.
#include <gtest/gtest.h>

#include <string_view>

#include "filelist/counter_format.h"

namespace marvolen {
namespace {

struct ValueCase {
    std::string_view text;
    unsigned digits;
    bool field;
    unsigned value;
};

TEST(CounterFormat, FieldAndValue) {
    const ValueCase cases[] = {
        {"[12] x", 2, true, 12},
        {"[ 7] x", 2, true, 7},
        {"[7 ] x", 2, true, 7},     // the digits end at the first blank behind them
        {"[1 2]", 2, true, 1},      // the closer is not looked at
        {"[1 2]", 3, true, 1},      // a blank ends the digits
        {"[  9]", 3, true, 9},
        {"[999]", 3, true, 999},
        {"[00] x", 2, true, 0},
        {"[  ]", 2, false, 0},      // blanks alone are no count
        {"[-5]", 2, false, 0},
        {"[ab]", 2, false, 0},
        {"[1", 2, false, 0},        // the line ends inside the field
        {"(12)", 2, false, 0},      // another opener
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + ", digits " + std::to_string(c.digits));
        CounterFormat format = make_counter_format('[', "]", c.digits, "Geen beschrijving");
        ASSERT_EQ(format.field_at(c.text, 0), c.field);
        if (c.field) {
            EXPECT_EQ(format.value_at(c.text, 0), c.value);
        }
    }
}

}  // namespace
}  // namespace marvolen
