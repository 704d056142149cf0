#include <gtest/gtest.h>

#include "text/string_ops.h"

namespace marvolen {
namespace {

TEST(FindText, EmptyPatternAndText) {
    EXPECT_EQ(find_text("", "abc"), 0u);
    EXPECT_FALSE(find_text("", ""));
}

}  // namespace
}  // namespace marvolen
