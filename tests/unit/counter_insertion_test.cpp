// Composing an entry around its first counter field.
#include <gtest/gtest.h>

#include <string_view>

#include "filelist/counter_insertion.h"

namespace marvolen {
namespace {

struct ComposeCase {
    std::string_view line;
    bool goes_on;
    std::string_view composed;
};

// A name padded to the name column gets the counter at column 14, or, with nothing behind the
// column, the padding, the counter, the default description and a line end. Any other entry
// gets it where its text behind the name begins; with none there, one blank behind the name.
constexpr ComposeCase kCompose[] = {
    {"FOO.ZIP       Foo program\n", false, "FOO.ZIP      [01]  Foo program\n"},
    {"FOO.ZIP\n", false, "FOO.ZIP      [01] Geen beschrijving\n"},
    {"FOO.ZIP      \n", false, "FOO.ZIP      [01] \n"},
    {"FOO.ZIP", false, "FOO.ZIP      [01] Geen beschrijving\n"},
    {"FOO.ZIP      X", false, "FOO.ZIP      [01] X"},
    {"FOO.ZIP      [\n", false, "FOO.ZIP      [01] [\n"},
    {"NEW.ZIP      [Nieuw] Spel\n", false, "NEW.ZIP      [01] [Nieuw] Spel\n"},
    {"LONGNAME.TXT Desc\n", false, "LONGNAME.TXT [01] Desc\n"},
    {"FOO.ZIP desc\n", false, "FOO.ZIP [01] desc\n"},
    {"rcd30.zip  12/15/2010 08:24 PM\n", false, "rcd30.zip  [01] 12/15/2010 08:24 PM\n"},
    {"FOOBAR123.ZIP\n", false, "FOOBAR123.ZIP [01] Geen beschrijving\n"},
    {"FOOBAR123.ZIP", false, "FOOBAR123.ZIP [01] Geen beschrijving\n"},
    {"FOOBAR123.ZIP\t\n", false, "FOOBAR123.ZIP\t[01] Geen beschrijving\n"},
    // The first piece of a line too long for one read: the counter and nothing else.
    {"FOO.ZIP      Lang", true, "FOO.ZIP      [01] Lang"},
    {"FOOBAR123.ZIP", true, "FOOBAR123.ZIP[01] "},
};

// A field that the first read of its line could not hold whole is not put in: no later read
// would find it again, and `all` would add another one every time.
TEST(ComposeEntry, NoFieldWhereTheFirstReadCutsIt) {
    const std::string name = "FOO.ZIP\t";
    for (std::size_t blanks : {497u, 498u, 499u, 500u, 504u}) {
        const std::string line = name + std::string(blanks, ' ') + "Spel\n";
        const std::size_t place = name.size() + blanks;  // where "Spel" begins
        auto composed = compose_entry(line, false, "[01] ", "Geen beschrijving");
        EXPECT_EQ(composed.has_value(), place + 5 <= 511) << blanks << " blanks";
    }
    // Behind a name with nothing after it, the blank and the field must fit too.
    EXPECT_TRUE(compose_entry(std::string(505, 'N') + "\n", false, "[01] ", "G").has_value());
    EXPECT_FALSE(compose_entry(std::string(506, 'N') + "\n", false, "[01] ", "G").has_value());
}

TEST(ComposeEntry, Table) {
    for (const auto& c : kCompose)
        EXPECT_EQ(compose_entry(c.line, c.goes_on, "[01] ", "Geen beschrijving").value_or("none"),
                  c.composed)
            << "line '" << c.line << "'";
}

}  // namespace
}  // namespace marvolen
