#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
    // Continuation lines (a blank or a tab first) and empty lines are no entries.
    {&kTwoDigits, " Vervolg van de beschrijving\n", " Vervolg van de beschrijving\n"},
    {&kTwoDigits, "\tTAB.ZIP     Tekst\n", "\tTAB.ZIP     Tekst\n"},
    {&kTwoDigits, "\t\n", "\t\n"},
    {&kTwoDigits, "\n", "\n"},
    // A field at the entry's place: nothing to do.
    {&kTwoDigits, "FOO.ZIP      [07] Spel\n", "FOO.ZIP      [07] Spel\n"},
    {&kTwoDigits, "OLD.ZIP      [ 7] Oud\n", "OLD.ZIP      [ 7] Oud\n"},
    {&kTwoDigits, "rcd30.zip  [00] 12/15/2010\n", "rcd30.zip  [00] 12/15/2010\n"},
    // The opener elsewhere, or text that only begins with it, is no field.
    {&kTwoDigits, "QUX.ZIP      Zie [1]\n", "QUX.ZIP      [00] Zie [1]\n"},
    {&kTwoDigits, "NEW.ZIP      [Nieuw] Spel\n", "NEW.ZIP      [00] [Nieuw] Spel\n"},
    {&kTwoDigits, "MIN.ZIP      [-5] Spel\n", "MIN.ZIP      [00] [-5] Spel\n"},
    {&kTwoDigits, "TAB.ZIP      [\t7] Spel\n", "TAB.ZIP      [00] [\t7] Spel\n"},
    {&kTwoDigits, "=== [Nieuw] ===\n", "=== [00] [Nieuw] ===\n"},
    // A name padded to the column: the field at column 14.
    {&kTwoDigits, "BAR.ZIP      Een spel\n", "BAR.ZIP      [00] Een spel\n"},
    {&kTwoDigits, "BAR.ZIP      Een spel", "BAR.ZIP      [00] Een spel"},
    {&kTwoDigits, "FOOBAR12.ZIP \n", "FOOBAR12.ZIP [00] \n"},
    {&kTwoDigits, "FOOBAR12.ZIP X", "FOOBAR12.ZIP [00] X"},
    {&kTwoDigits, "FOOBAR12.ZIP\n", "FOOBAR12.ZIP [00] Geen beschrijving\n"},
    {&kTwoDigits, "FOOBAR12.ZIP ", "FOOBAR12.ZIP [00] Geen beschrijving\n"},
    {&kTwoDigits, "BAZ.ZIP\n", "BAZ.ZIP      [00] Geen beschrijving\n"},
    {&kTwoDigits, "BAZ.ZIP", "BAZ.ZIP      [00] Geen beschrijving\n"},
    {&kTwoDigits, "BAZ.ZIP   \n", "BAZ.ZIP      [00] Geen beschrijving\n"},
    // Any other layout: the field where the text behind the name begins.
    {&kTwoDigits, "rcd30.zip  12/15/2010 08:24 PM\n", "rcd30.zip  [00] 12/15/2010 08:24 PM\n"},
    {&kTwoDigits, "verylongname.zip A long name\n", "verylongname.zip [00] A long name\n"},
    {&kTwoDigits, "FOO.ZIP\tSpel\n", "FOO.ZIP\t[00] Spel\n"},
    {&kTwoDigits, "=== Spellen ===\n", "=== [00] Spellen ===\n"},
    {&kTwoDigits, "LANGENAAM.ZIPX\n", "LANGENAAM.ZIPX [00] Geen beschrijving\n"},
    {&kTwoDigits, "LONGFILENAME.TXT\n", "LONGFILENAME.TXT [00] Geen beschrijving\n"},
    {&kTwoDigits, "LONGFILENAME.TXT", "LONGFILENAME.TXT [00] Geen beschrijving\n"},
    {&kTwoDigits, "LONGFILENAME.TXT \n", "LONGFILENAME.TXT [00] Geen beschrijving\n"},
    {&kTwoDigits, "LONGFILENAME.TXT\r\n", "LONGFILENAME.TXT\r[00] Geen beschrijving\n"},
    {&kTwoDigits, "FOOBAR123.ZIP\n", "FOOBAR123.ZIP [00] Geen beschrijving\n"},
    {&kTwoDigits, "FOOBAR123.ZIP Desc\n", "FOOBAR123.ZIP [00] Desc\n"},
    {&kTwoDigits, "FOO.ZIP desc\n", "FOO.ZIP [00] desc\n"},
    {&kThreeDigits, "BAR.ZIP      Een spel\n", "BAR.ZIP      [000] Een spel\n"},
    {&kThreeDigits, "BAZ.ZIP\n", "BAZ.ZIP      [000] Geen beschrijving\n"},
    // Two digits where three are wanted are no field.
    {&kThreeDigits, "FOO.ZIP      [07] Spel\n", "FOO.ZIP      [000] [07] Spel\n"},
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
    {&kTwoDigits, "\tTAB.ZIP     [00] Tekst\n", "\tTAB.ZIP     [00] Tekst\n"},
    {&kTwoDigits, "\n", "\n"},
    {&kTwoDigits, "BAR.ZIP      Een spel\n", "BAR.ZIP      Een spel\n"},
    {&kTwoDigits, "FOO.ZIP      [07] Spel\n", "FOO.ZIP      Spel\n"},
    {&kTwoDigits, "FOO.ZIP      [07] Spel", "FOO.ZIP      Spel"},
    {&kTwoDigits, "OLD.ZIP      [ 7] Oud\n", "OLD.ZIP      Oud\n"},
    {&kTwoDigits, "rcd30.zip  [00] 12/15/2010\n", "rcd30.zip  12/15/2010\n"},
    {&kTwoDigits, "verylongname.zip [12] A long name\n", "verylongname.zip A long name\n"},
    {&kTwoDigits, "FOO.ZIP\t[03] Spel\n", "FOO.ZIP\tSpel\n"},
    // Text that begins with the opener is no field, nor is the opener anywhere else.
    {&kTwoDigits, "NEW.ZIP      [Nieuw] Spel\n", "NEW.ZIP      [Nieuw] Spel\n"},
    {&kTwoDigits, "WAARDE.ZIP   [x9] Tekst\n", "WAARDE.ZIP   [x9] Tekst\n"},
    {&kTwoDigits, "=== [Nieuw] ===\n", "=== [Nieuw] ===\n"},
    {&kTwoDigits, "QUX.ZIP      Zie [1]\n", "QUX.ZIP      Zie [1]\n"},
    {&kTwoDigits, "[07] FOO.ZIP Spel\n", "[07] FOO.ZIP Spel\n"},
    // The whole field must stand in the line; the line end does not count towards it.
    {&kTwoDigits, "PRECIES.ZIP  [07] \n", "PRECIES.ZIP  \n"},
    {&kTwoDigits, "PRECIES.ZIP  [07] ", "PRECIES.ZIP  "},
    {&kTwoDigits, "KORT.ZIP     [07]\n", "KORT.ZIP     [07]\n"},
    {&kTwoDigits, "KORT.ZIP     [07]", "KORT.ZIP     [07]"},
    {&kTwoDigits, "KORT.ZIP     [\n", "KORT.ZIP     [\n"},
    {&kThreeDigits, "FOO.ZIP      [042] Spel\n", "FOO.ZIP      Spel\n"},
    {&kThreeDigits, "PRECIES.ZIP  [042] \n", "PRECIES.ZIP  \n"},
    {&kThreeDigits, "KORT.ZIP     [042]\n", "KORT.ZIP     [042]\n"},
    {&kThreeDigits, "TWEE.ZIP     [07] Spel\n", "TWEE.ZIP     [07] Spel\n"},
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

// What `all` inserted, `strip` takes out again, for every line that had text behind its name,
// whatever its layout; and `all` twice is `all` once.
TEST(LineRules, StripUndoesAddZero) {
    for (const CounterFormat* s : {&kTwoDigits, &kThreeDigits, &kNoClose, &kNoCloseThree}) {
        for (std::string_view line :
             {"BAR.ZIP      Een spel\n", "=== Spellen ===\n", "FOOBAR12.ZIP \n",
              "\tTAB.ZIP     Tekst", " Vervolg\n", "\n", "rcd30.zip  12/15/2010 08:24 PM\n",
              "verylongname.zip A long name", "FOO.ZIP\tSpel\n", "NEW.ZIP      [Nieuw] Spel\n",
              "a\xe9\x80.zip \xff\x01 x\n", "FOO.ZIP   x\n"}) {
            SCOPED_TRACE(s->zero_counter + "|" + std::string(line));
            std::string added;
            add_zero_counter(line, *s, added);
            std::string stripped;
            strip_counter_field(added, *s, stripped);
            EXPECT_EQ(stripped, line);
            std::string twice;
            add_zero_counter(added, *s, twice);
            EXPECT_EQ(twice, added);
        }
    }
}

// Lines of the shapes a quick look tells apart by its bits: names of 1, 12 and 13 characters,
// a gap inside the padding, a tab or a CR where a blank would be, a field of blanks and digits.
constexpr std::string_view kLookLines[] = {
    "A            [07] x\n",        "FOOBAR12.ZIP [07] X\n",
    "FOOBAR123.ZIP [07] Desc\n",    "AB CD        [00] xx\n",
    "FOO.ZIP\t     [07] Spel\n",    "FOO.ZIP    \r [07] Spel\n",
    "\rFOO.ZIP     [07] x\n",       "FOO.ZIP      [ 7] Spel\n",
    "FOO.ZIP      [007] Spel\n",    "FOO.ZIP      [07]\n",
    "FOO.ZIP      [07] \n",         "FOO.ZIP      X07] Spel\n",
    " Vervolg van de beschrijving\n",
};

struct LookCase {
    const CounterFormat* format;
    std::string_view text;
    Look all, strip;
};

const LookCase kLooks[] = {
    {&kTwoDigits, "", Look::stays, Look::stays},
    {&kTwoDigits, " Vervolg van de beschrijving", Look::stays, Look::stays},
    {&kTwoDigits, "\tVervolg van de beschrijving", Look::stays, Look::stays},
    {&kTwoDigits, "FOO.ZIP      [07] Spel", Look::stays, Look::takes_splice},
    {&kTwoDigits, "BAR.ZIP      Een spel", Look::takes_splice, Look::stays},
    {&kTwoDigits, "A            Een spel", Look::takes_splice, Look::stays},
    {&kTwoDigits, "FOOBAR12.ZIP [07] X", Look::stays, Look::takes_splice},
    {&kThreeDigits, "FOO.ZIP      [007] Spel", Look::stays, Look::takes_splice},
    {&kNoClose, "FOO.ZIP      [07 Spel", Look::stays, Look::takes_splice},
    // Left to the rule: a field with a blank, too few digits, a field cut short, a name not
    // padded to the column, or a line too short to look at.
    {&kTwoDigits, "FOO.ZIP      [ 7] Spel", Look::ask, Look::ask},
    {&kThreeDigits, "FOO.ZIP      [07] Spel", Look::ask, Look::ask},
    {&kTwoDigits, "FOO.ZIP      [07]", Look::stays, Look::ask},
    {&kTwoDigits, "FOOBAR123.ZIP [07] Desc", Look::ask, Look::ask},
    {&kTwoDigits, "AB CD        [00] xx", Look::ask, Look::ask},
    {&kTwoDigits, "FOO.ZIP\t     [07] Spel", Look::ask, Look::ask},
    {&kTwoDigits, "\rFOO.ZIP     [07] x", Look::ask, Look::ask},
    {&kTwoDigits, "BAZ.ZIP", Look::ask, Look::ask},
};

TEST(QuickLooks, SortTheCommonShapes) {
    for (const LookCase& c : kLooks) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(zero_counter_look(c.text, *c.format), c.all);
        EXPECT_EQ(strip_counter_look(c.text, *c.format), c.strip);
    }
}

// What a look says of a line the rule confirms: a line that stays gets no edit, one that takes
// the common splice gets exactly that edit.
void expect_look_agrees(Look look, const std::optional<LineEdit>& edit,
                        const LineEdit& common) {
    if (look == Look::stays) {
        EXPECT_FALSE(edit);
        return;
    }
    if (look != Look::takes_splice) return;
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->at, common.at);
    EXPECT_EQ(edit->remove, common.remove);
    EXPECT_EQ(edit->insert, common.insert);
    EXPECT_EQ(edit->add_line_end, common.add_line_end);
}

TEST(QuickLooks, AnswerAsTheRulesDo) {
    std::vector<std::string_view> lines(std::begin(kLookLines), std::end(kLookLines));
    for (const RuleCase& c : kAddZero) lines.push_back(c.line);
    for (const RuleCase& c : kStrip) lines.push_back(c.line);
    for (const CounterFormat* s : {&kTwoDigits, &kThreeDigits, &kNoClose, &kNoCloseThree}) {
        for (std::string_view line : lines) {
            // A look sees only lines that end, without their line end.
            if (line.empty() || line.back() != '\n') continue;
            const std::string_view text = line.substr(0, line.size() - 1);
            SCOPED_TRACE(s->zero_counter + "|" + std::string(line));
            std::string scratch;
            expect_look_agrees(zero_counter_look(text, *s), zero_counter_edit(line, *s, scratch),
                               zero_counter_splice(*s));
            expect_look_agrees(strip_counter_look(text, *s),
                               strip_counter_edit(line, *s, scratch), strip_counter_splice(*s));
        }
    }
}

// For a conversion the look's common edit and the rule's edit may differ in their bytes (the
// rule writes the whole field anew): what they make of the line must be the same.
void expect_look_gives_the_line(Look look, const std::optional<LineEdit>& edit,
                                const LineEdit& common, std::string_view piece) {
    if (look == Look::stays) {
        EXPECT_FALSE(edit);
        return;
    }
    if (look != Look::takes_splice) return;
    ASSERT_TRUE(edit);
    std::string by_rule;
    std::string by_look;
    apply_edit(piece, *edit, by_rule);
    apply_edit(piece, common, by_look);
    EXPECT_EQ(by_look, by_rule);
}

CounterFormat converting(char opener, std::string_view closer, unsigned digits,
                         std::string_view from) {
    CounterFormat format = make_counter_format(opener, closer, digits, "Geen beschrijving");
    format.from = parse_counter_style(from);
    return format;
}

// The conversions' looks against their rules, on every line of a small alphabet at the field's
// place behind a padded name: an old field that a look would pass by, or splice wrongly, shows.
TEST(QuickLooks, ConversionLooksAnswerAsTheRulesDo) {
    const CounterFormat formats[] = {
        converting('[', "]", 2, "[000]"), converting('[', "]", 3, "[00]"),
        converting('[', "]", 2, "(00)"),  converting('[', "]", 2, "(000)"),
        converting('[', "]", 3, "(00)"),  converting('[', "]", 2, "[00"),
        converting('[', ")", 3, "(00)"),  converting('<', ")", 2, "(000)"),
        converting('[', "", 2, "[00]"),   converting('[', "]", 2, "[00]"),
        converting('[', "", 3, "[00"),    converting('(', ")", 2, "[000]"),
        converting('[', ")", 3, "(000"),
    };
    constexpr std::string_view kAlphabet = "[(])09 x\t";
    constexpr std::string_view kTails[] = {"", " Spel", "x", "\tTab"};
    std::size_t taken = 0;
    for (const CounterFormat& format : formats) {
        SCOPED_TRACE(format.zero_counter + " from " + format.from->field(0));
        const std::optional<LineEdit> common = convert_counter_splice(format);
        std::string scratch;
        std::string line = "FOO.ZIP      ";
        for (std::size_t code = 0; code < 9 * 9 * 9 * 9 * 9; ++code) {
            line.resize(kNameColumn);
            for (std::size_t n = code, i = 0; i < 5; ++i, n /= 9) line += kAlphabet[n % 9];
            for (std::string_view tail : kTails) {
                const std::string piece = line + std::string(tail) + "\n";
                const std::string_view text(piece.data(), piece.size() - 1);
                SCOPED_TRACE(piece);
                const Look convert = convert_counter_look(text, format, common.has_value());
                if (convert == Look::takes_splice) ++taken;
                expect_look_gives_the_line(convert,
                                           convert_counter_edit(piece, format, scratch),
                                           common.value_or(LineEdit{}), piece);
                expect_look_agrees(strip_from_look(text, format),
                                   strip_from_edit(piece, format, scratch),
                                   strip_from_splice(format));
                if (::testing::Test::HasFailure()) return;
            }
        }
    }
    EXPECT_GT(taken, 0u);
}

// The common edit of a conversion is there where one edit of fixed bytes makes every field.
TEST(QuickLooks, ConversionSplices) {
    struct Row {
        CounterFormat format;
        bool has_splice;
        std::string_view before, after;
    };
    const Row rows[] = {
        {converting('[', "]", 3, "[00]"), true, "FOO.ZIP      [07] x", "FOO.ZIP      [007] x"},
        {converting('[', "]", 2, "[000]"), true, "FOO.ZIP      [007] x", "FOO.ZIP      [07] x"},
        {converting('[', ")", 2, "(00)"), true, "FOO.ZIP      (07) x", "FOO.ZIP      [07) x"},
        {converting('[', ")", 3, "(00)"), true, "FOO.ZIP      (07) x", "FOO.ZIP      [007) x"},
        {converting('[', ")", 2, "(000)"), true, "FOO.ZIP      (007) x", "FOO.ZIP      [07) x"},
        {converting('[', "]", 2, "(00)"), false, "FOO.ZIP      (07) x", "FOO.ZIP      [07] x"},
        {converting('[', "]", 2, "(000)"), false, "FOO.ZIP      (007) x", "FOO.ZIP      [07] x"},
        {converting('[', "]", 2, "[00"), true, "FOO.ZIP      [07 x", "FOO.ZIP      [07] x"},
        {converting('[', "", 2, "[00]"), true, "FOO.ZIP      [07] x", "FOO.ZIP      [07 x"},
        {converting('[', "]", 2, "(00"), false, "FOO.ZIP      (07 x", "FOO.ZIP      [07] x"},
        {converting('[', "]", 3, "[00"), false, "FOO.ZIP      [07 x", "FOO.ZIP      [007] x"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.before));
        auto common = convert_counter_splice(row.format);
        EXPECT_EQ(common.has_value(), row.has_splice);
        std::string out;
        std::string scratch;
        auto edit = convert_counter_edit(row.before, row.format, scratch);
        ASSERT_TRUE(edit);
        apply_edit(row.before, *edit, out);
        EXPECT_EQ(out, row.after);
    }
}

}  // namespace
}  // namespace marvolen
