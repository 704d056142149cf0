// The patterns of the names left out: the whole name, A-Z in either case, `*` any run (dots
// too, none at all), `?` exactly one character.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "top/exclusions.h"

namespace marvolen {
namespace {

struct PatternCase {
    std::string_view pattern, name;
    bool matches;
};

TEST(MatchesPattern, Table) {
    const PatternCase cases[] = {
        {"DOOM.ZIP", "DOOM.ZIP", true},
        {"doom.zip", "DOOM.ZIP", true},
        {"DOOM.ZI", "DOOM.ZIP", false},   // the whole name
        {"OOM.ZIP", "DOOM.ZIP", false},
        {"*", "DOOM.ZIP", true},
        {"*", "", true},
        {"", "DOOM.ZIP", false},
        {"*.ZIP", "DOOM.ZIP", true},
        {"*.ZIP", ".ZIP", true},          // a star takes no character too
        {"D*P", "DOOM.ZIP", true},        // and the dot
        {"D*P", "DOOM.ZIPX", false},
        {"*.*", "README", false},
        {"????.ZIP", "DOOM.ZIP", true},
        {"???.ZIP", "DOOM.ZIP", false},
        {"?????.ZIP", "DOOM.ZIP", false},
        {"**OM*", "DOOM.ZIP", true},
        {"*O*O*", "DOOM.ZIP", true},
        {"*O*O*O*", "DOOM.ZIP", false},
        {"\x82*", "\x82T.ZIP", true},     // other bytes as they are
        {"\x82*", "\x90T.ZIP", false},
        {"[A].ZIP", "[A].ZIP", true},     // no character classes
        {"[A].ZIP", "A.ZIP", false},
    };
    for (const PatternCase& c : cases)
        EXPECT_EQ(matches_pattern(c.pattern, c.name), c.matches)
            << "'" << c.pattern << "' against '" << c.name << "'";
}

// Many stars against a long name that almost matches: quick, not exponential.
TEST(MatchesPattern, StarsDoNotBacktrackWithoutEnd) {
    const std::string name(500, 'A');
    EXPECT_FALSE(matches_pattern("*A*A*A*A*A*A*A*A*A*A*A*A*B", name));
    EXPECT_TRUE(matches_pattern("*A*A*A*A*A*A*A*A*A*A*A*A*A", name));
}

TEST(Exclusions, CommentsAndBlanks) {
    Exclusions exclusions;
    for (std::string_view line : {"; commentaar\r\n", "\r\n", "   \t\n", "  *.EXE \t\r\n",
                                  ";DOOM.ZIP\n", "TETRIS.ZIP"})
        exclusions.add_line(line);
    EXPECT_TRUE(exclusions.excludes("arj.exe"));
    EXPECT_TRUE(exclusions.excludes("TETRIS.ZIP"));
    EXPECT_FALSE(exclusions.excludes("DOOM.ZIP"));
    EXPECT_FALSE(exclusions.excludes(";DOOM.ZIP"));
    EXPECT_FALSE(exclusions.excludes("LIST.COM"));
}

}  // namespace
}  // namespace marvolen
