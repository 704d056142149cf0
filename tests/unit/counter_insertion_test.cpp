// Composing an entry around its first counter field.
#include <gtest/gtest.h>

#include <string_view>

#include "filelist/counter_insertion.h"

namespace marvolen {
namespace {

struct ComposeCase {
    std::string_view line;
    std::size_t key_index;
    std::string_view composed;
};

// The counter goes between the 13th and 14th character counted from the key; an entry with
// nothing behind its name column is padded and gets the default description and a line end.
constexpr ComposeCase kCompose[] = {
    {"FOO.ZIP       Foo program\n", 0, "FOO.ZIP      [01]  Foo program\n"},
    {"FOO.ZIP\n", 0, "FOO.ZIP      [01] Geen beschrijving\n"},
    {"FOO.ZIP      \n", 0, "FOO.ZIP      [01] \n"},
    {"FOO.ZIP desc\n", 0, "FOO.ZIP desc [01] Geen beschrijving\n"},
    {"LONGNAME.TXT Desc\n", 0, "LONGNAME.TXT [01] Desc\n"},
    {"FOO.ZIP      [\n", 0, "FOO.ZIP      [01] [\n"},
    {"FOO.ZIP", 0, "FOO.ZIP      [01] Geen beschrijving\n"},
    {"FOO.ZIP      X", 0, "FOO.ZIP      [01] X"},
    {"AFOO.ZIP     [03] A foo\n", 1, "AFOO.ZIP     [[01] 03] A foo\n"},
    {"Zie ook FOO.ZIP\n", 8, "Zie ook FOO.ZIP      [01] Geen beschrijving\n"},
};

TEST(ComposeEntry, Table) {
    for (const auto& c : kCompose)
        EXPECT_EQ(compose_entry(c.line, c.key_index, "[01] ", "Geen beschrijving"), c.composed)
            << "line '" << c.line << "'";
}

}  // namespace
}  // namespace marvolen
