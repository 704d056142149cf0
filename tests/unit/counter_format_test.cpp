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

// The words of --from: an opener, two or three zeros, at most one closer; neither delimiter a
// blank, tab, CR or digit.
TEST(CounterStyle, ParsedFromItsZeroCounter) {
    struct Row {
        std::string_view word;
        bool valid;
        char opener = 0, closer = 0;
        bool closes = false;
        unsigned digits = 0;
    };
    const Row rows[] = {
        {"[00]", true, '[', ']', true, 2},  {"(000)", true, '(', ')', true, 3},
        {"<00", true, '<', 0, false, 2},    {"[000", true, '[', 0, false, 3},
        {"||00||", false},                  {"-00-", true, '-', '-', true, 2},
        {"", false},                        {"[", false},
        {"[0]", false},                     {"[0000]", false},
        {"[01]", false},                    {"000", false},
        {"0000", false},                    {" 00]", false},
        {"\t00]", false},                   {"\r00]", false},
        {"[00 ", false},                    {"[00\t", false},
        {"[00\r", false},                   {"[001", false},
        {"[00]]", false},                   {"[00] ", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.word));
        auto style = parse_counter_style(row.word);
        ASSERT_EQ(style.has_value(), row.valid);
        if (!style) continue;
        EXPECT_EQ(style->opener, row.opener);
        EXPECT_EQ(style->closes, row.closes);
        if (row.closes) {
            EXPECT_EQ(style->closer, row.closer);
        }
        EXPECT_EQ(style->digits, row.digits);
        EXPECT_EQ(style->field(0), row.word);
    }
}

// A field of a style stands whole: opener, digits or blanks with a digit among them, closer,
// then a blank, a tab or the line's end, which the end of a piece that goes on is not.
TEST(CounterStyle, StandsWhole) {
    struct Row {
        std::string_view style, text;
        bool goes_on, stands;
        unsigned value = 0;
    };
    const Row rows[] = {
        {"[00]", "[07] x", false, true, 7},  {"[00]", "[07]\tx", false, true, 7},
        {"[00]", "[07]", false, true, 7},    {"[00]", "[07]", true, false},
        {"[00]", "[07]x", false, false},     {"[00]", "[ 7] x", false, true, 7},
        {"[00]", "[7 ] x", false, true, 7},  {"[00]", "[  ] x", false, false},
        {"[00]", "[07) x", false, false},    {"[00]", "[007] x", false, false},
        {"[00]", "[-5] x", false, false},    {"[00]", "[07]\r", false, false},
        {"[000]", "[123] x", false, true, 123}, {"[000]", "[1 2] x", false, true, 1},
        {"[00", "[07 x", false, true, 7},    {"[00", "[07] x", false, false},
        {"[00", "[07", false, true, 7},      {"[00", "[07", true, false},
        {"(00)", "[07] x", false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.style) + " at " + std::string(row.text));
        auto style = parse_counter_style(row.style);
        ASSERT_TRUE(style);
        ASSERT_EQ(style->stands_at(row.text, 0, row.goes_on), row.stands);
        if (row.stands) {
            EXPECT_EQ(style->value_at(row.text, 0), row.value);
        }
    }
}

}  // namespace
}  // namespace marvolen
