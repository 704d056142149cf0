#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "bulk/line_rules.h"

namespace marvolen {
namespace {

const CounterFormat kTwoDigits = make_counter_format('[', "]", 2, "Geen beschrijving");
const CounterFormat kThreeDigits = make_counter_format('[', "]", 3, "Geen beschrijving");
const CounterFormat kNoClose = make_counter_format('[', "", 2, "Geen beschrijving");
const CounterFormat kNoCloseThree = make_counter_format('[', "", 3, "Geen beschrijving");

struct RuleCase {
    const CounterFormat* format;
    std::string_view line, out;
};

std::string apply(LineRule rule, const RuleCase& c) {
    std::string out = "left over from an earlier line";
    rule(c.line, *c.format, out);
    return out;
}

// Pieces as the list yields them: "\n" where the line had its end, none on a last line
// without one.
const RuleCase kAddZero[] = {
    {&kTwoDigits, " Vervolg van de beschrijving\n", " Vervolg van de beschrijving\n"},
    {&kTwoDigits, "\n", "\n"},
    {&kTwoDigits, "FOO.ZIP      [07] Spel\n", "FOO.ZIP      [07] Spel\n"},
    {&kTwoDigits, "QUX.ZIP      Zie [1]\n", "QUX.ZIP      Zie [1]\n"},
    {&kTwoDigits, "=== [Nieuw] ===\n", "=== [Nieuw] ===\n"},
    {&kTwoDigits, "BAR.ZIP      Een spel\n", "BAR.ZIP      [00] Een spel\n"},
    {&kTwoDigits, "BAR.ZIP      Een spel", "BAR.ZIP      [00] Een spel"},
    // Whatever stands in the 14th place, the field goes in front of it.
    {&kTwoDigits, "LANGENAAM.ZIPX\n", "LANGENAAM.ZIP[00] X\n"},
    {&kTwoDigits, "=== Spellen ===\n", "=== Spellen =[00] ==\n"},
    {&kTwoDigits, "\tTAB.ZIP     Tekst\n", "\tTAB.ZIP     [00] Tekst\n"},
    // 14 characters with the line end: a description, though an empty one.
    {&kTwoDigits, "FOOBAR12.ZIP \n", "FOOBAR12.ZIP [00] \n"},
    {&kTwoDigits, "FOOBAR12.ZIP X", "FOOBAR12.ZIP [00] X"},
    // At most 13 characters: no description, so the default one, and always a line end.
    {&kTwoDigits, "FOOBAR12.ZIP\n", "FOOBAR12.ZIP [00] Geen beschrijving\n"},
    {&kTwoDigits, "FOOBAR12.ZIP ", "FOOBAR12.ZIP [00] Geen beschrijving\n"},
    {&kTwoDigits, "BAZ.ZIP\n", "BAZ.ZIP      [00] Geen beschrijving\n"},
    {&kTwoDigits, "BAZ.ZIP", "BAZ.ZIP      [00] Geen beschrijving\n"},
    {&kTwoDigits, "\t\n", "\t            [00] Geen beschrijving\n"},
    {&kThreeDigits, "BAR.ZIP      Een spel\n", "BAR.ZIP      [000] Een spel\n"},
    {&kThreeDigits, "BAZ.ZIP\n", "BAZ.ZIP      [000] Geen beschrijving\n"},
    {&kNoClose, "BAR.ZIP      Een spel\n", "BAR.ZIP      [00 Een spel\n"},
    {&kNoCloseThree, "BAZ.ZIP\n", "BAZ.ZIP      [000 Geen beschrijving\n"},
};

TEST(AddZeroCounter, Table) {
    for (const RuleCase& c : kAddZero) {
        SCOPED_TRACE(std::string(c.line));
        EXPECT_EQ(apply(add_zero_counter, c), c.out);
    }
}

const RuleCase kStrip[] = {
    {&kTwoDigits, " Zie ook     [07] x\n", " Zie ook     [07] x\n"},
    {&kTwoDigits, "\n", "\n"},
    {&kTwoDigits, "BAR.ZIP      Een spel\n", "BAR.ZIP      Een spel\n"},
    {&kTwoDigits, "FOO.ZIP      [07] Spel\n", "FOO.ZIP      Spel\n"},
    {&kTwoDigits, "FOO.ZIP      [07] Spel", "FOO.ZIP      Spel"},
    {&kTwoDigits, "\tTAB.ZIP     [00] Tekst\n", "\tTAB.ZIP     Tekst\n"},
    // The value is not read: the field goes by its width.
    {&kTwoDigits, "WAARDE.ZIP   [x9] Tekst\n", "WAARDE.ZIP   Tekst\n"},
    // The opener elsewhere than in the 14th place is no counter field.
    {&kTwoDigits, "=== [Nieuw] ===\n", "=== [Nieuw] ===\n"},
    {&kTwoDigits, "QUX.ZIP      Zie [1]\n", "QUX.ZIP      Zie [1]\n"},
    {&kTwoDigits, "[07] FOO.ZIP Spel\n", "[07] FOO.ZIP Spel\n"},
    // The whole field must follow the name column; the line end does not count towards it.
    {&kTwoDigits, "PRECIES.ZIP  [07] \n", "PRECIES.ZIP  \n"},
    {&kTwoDigits, "PRECIES.ZIP  [07] ", "PRECIES.ZIP  "},
    {&kTwoDigits, "KORT.ZIP     [07]\n", "KORT.ZIP     [07]\n"},
    {&kTwoDigits, "KORT.ZIP     [07]", "KORT.ZIP     [07]"},
    {&kTwoDigits, "KORT.ZIP     [\n", "KORT.ZIP     [\n"},
    {&kThreeDigits, "FOO.ZIP      [042] Spel\n", "FOO.ZIP      Spel\n"},
    {&kThreeDigits, "PRECIES.ZIP  [042] \n", "PRECIES.ZIP  \n"},
    {&kThreeDigits, "KORT.ZIP     [042]\n", "KORT.ZIP     [042]\n"},
    // Without a closer the field is one character narrower, and the description keeps its
    // first character.
    {&kNoClose, "FOO.ZIP      [07 Spel\n", "FOO.ZIP      Spel\n"},
    {&kNoClose, "PRECIES.ZIP  [07 \n", "PRECIES.ZIP  \n"},
    {&kNoClose, "KORT.ZIP     [07\n", "KORT.ZIP     [07\n"},
    {&kNoCloseThree, "FOO.ZIP      [042 Spel\n", "FOO.ZIP      Spel\n"},
};

TEST(StripCounterField, Table) {
    for (const RuleCase& c : kStrip) {
        SCOPED_TRACE(std::string(c.line));
        EXPECT_EQ(apply(strip_counter_field, c), c.out);
    }
}

// What `all` inserted, `strip` takes out again, for every line that had a description.
TEST(LineRules, StripUndoesAddZero) {
    for (const CounterFormat* s : {&kTwoDigits, &kThreeDigits, &kNoClose, &kNoCloseThree}) {
        for (std::string_view line : {"BAR.ZIP      Een spel\n", "=== Spellen ===\n",
                                      "FOOBAR12.ZIP \n", "\tTAB.ZIP     Tekst", " Vervolg\n",
                                      "\n"}) {
            SCOPED_TRACE(s->zero_counter + "|" + std::string(line));
            std::string added;
            add_zero_counter(line, *s, added);
            std::string stripped;
            strip_counter_field(added, *s, stripped);
            EXPECT_EQ(stripped, line);
        }
    }
}

}  // namespace
}  // namespace marvolen
