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

TEST(ComposeEntry, Table) {
    for (const auto& c : kCompose)
        EXPECT_EQ(compose_entry(c.line, c.goes_on, "[01] ", "Geen beschrijving"), c.composed)
            << "line '" << c.line << "'";
}

}  // namespace
}  // namespace marvolen
