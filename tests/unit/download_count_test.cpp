#include <gtest/gtest.h>

#include <string_view>

#include "filelist/download_count.h"

namespace marvolen {
namespace {

struct DigitsCase {
    std::string_view before, after;
};

// The field's digits read as a number (blanks, one sign, digits up to the first non-digit),
// raised by one, wrapped at the top and padded with zeros to the field's width.
constexpr DigitsCase kDigits[] = {
    {"07", "08"},   {"09", "10"},   {"99", "00"},    {"00", "01"},
    {"009", "010"}, {"099", "100"}, {"999", "000"},  {"998", "999"},
    {"ab", "01"},   {"abc", "001"}, {"  ", "01"},    {" 7", "08"},
    {"\t7", "08"},  {"7a", "08"},   {"1 2", "002"},  {"+7", "08"},
    {"-5", "-4"},   {"-1", "00"},   {"--", "01"},    {"12", "13"},
};

TEST(NextCounterDigits, Table) {
    for (const auto& c : kDigits)
        EXPECT_EQ(next_counter_digits(c.before), c.after) << "digits '" << c.before << "'";
}

}  // namespace
}  // namespace marvolen
