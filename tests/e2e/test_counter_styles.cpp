// Changing the counter style: `all --from STYLE` turns the fields of the style a list holds now
// into the configured field with the same count, `strip --from STYLE` takes them out, and the
// log mode says so when a counter starts again at 0. Every row is derived by hand.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include "file_tree.h"
#include "harness.h"
#include "process.h"
#include "scratch_dir.h"
#include "text/messages.h"

namespace fs = std::filesystem;

namespace {

namespace messages = marvolen::messages;
using e2e::Case;
using e2e::dos;

const std::string kList = "A/FILES.BBS";  // C:\A\FILES.BBS
const std::string kDosList = "C:\\A\\FILES.BBS";

struct Style {
    std::string_view open, close, digits;
};

std::string board_ctl(Style style) {
    return e2e::ctl("LOG.TXT", "geen", style.open, style.close, style.digits, "PATHS.LST",
                    "Geen beschrijving", "AREAS.LST");
}

std::string walk_output(std::string_view mode) {
    return e2e::kBanner +
           std::string(mode == "all" ? messages::kAllHeader : messages::kStripHeader) + "\n" +
           kDosList + "\n";
}

// One list through one bulk run: its lines before and after, and what standard error says.
struct StyleRow {
    std::string name;
    Style configured;
    std::vector<std::string> args;  // the mode word last
    std::vector<std::string> before;
    std::vector<std::string> after;
    std::string err = {};
};

Case style_case(const StyleRow& row) {
    Case c;
    c.name = row.name;
    c.args = row.args;
    c.env = {{"MARVOLEN_DRIVE_C", "@DIR@"}};
    c.files = {{"marvolen.ctl", board_ctl(row.configured)},
               {"AREAS.LST", dos({"C:\\A\\"})},
               {kList, e2e::dos({})}};
    std::string before, after;
    for (const auto& line : row.before) before += line + "\r\n";
    for (const auto& line : row.after) after += line + "\r\n";
    c.files[kList] = before;
    if (after != before) c.changed = {{kList, after}};
    c.expected_stdout = walk_output(row.args.back());
    c.expected_stderr = row.err;
    return c;
}

void expect_rows(const std::vector<StyleRow>& rows) {
    for (const StyleRow& row : rows) e2e::expect_case(style_case(row));
}

constexpr Style kTwo{"[", "]", "2"};
constexpr Style kThree{"[", "]", "3"};

TEST(CounterStyles, TwoDigitsBecomeThree) {
    expect_rows({{
        "[00] to [000]",
        kThree,
        {"--from", "[00]", "all"},
        {"DOOM.ZIP     [07] Doom", "PKZIP.EXE    [99] Inpakker", "OLD.ZIP      [ 7] Blanco",
         "LATE.ZIP     [7 ] Achter", "DONE.ZIP     [012] Al omgezet", "NEW.ZIP      [Nieuw] Spel",
         "BARE.ZIP", "TAB.ZIP      [42]\tMet tab", "END.ZIP      [42]",
         "LOOSE.ZIP    [07]x Vast", "verylongname.zip [05] Lange naam", "rcd30.zip  [03] 12/15",
         "             [07] vervolg", "", "=== [Nieuw] ==="},
        {"DOOM.ZIP     [007] Doom", "PKZIP.EXE    [099] Inpakker", "OLD.ZIP      [007] Blanco",
         "LATE.ZIP     [007] Achter", "DONE.ZIP     [012] Al omgezet",
         "NEW.ZIP      [000] [Nieuw] Spel", "BARE.ZIP     [000] Geen beschrijving",
         "TAB.ZIP      [042]\tMet tab", "END.ZIP      [042]",
         // No field of either style: a zero counter in front, as `all` has it.
         "LOOSE.ZIP    [000] [07]x Vast", "verylongname.zip [005] Lange naam",
         "rcd30.zip  [003] 12/15", "             [07] vervolg", "", "=== [000] [Nieuw] ==="},
    }});
}

// A count of three digits that two cannot hold keeps its field, and the entry is named.
TEST(CounterStyles, ThreeDigitsBecomeTwo) {
    expect_rows({{
        "[000] to [00]",
        kTwo,
        {"--from", "[000]", "all"},
        {"DOOM.ZIP     [007] Doom", "NINE.ZIP     [099] Negen", "BIG.ZIP      [123] Veel",
         "HUND.ZIP     [100] Honderd", "PAD.ZIP      [  7] Blanco", "DONE.ZIP     [42] Al omgezet",
         "BARE.ZIP"},
        {"DOOM.ZIP     [07] Doom", "NINE.ZIP     [99] Negen", "BIG.ZIP      [123] Veel",
         "HUND.ZIP     [100] Honderd", "PAD.ZIP      [07] Blanco", "DONE.ZIP     [42] Al omgezet",
         "BARE.ZIP     [00] Geen beschrijving"},
        messages::count_kept(kDosList, "BIG.ZIP", 123, 2) +
            messages::count_kept(kDosList, "HUND.ZIP", 100, 2),
    }});
}

TEST(CounterStyles, OtherOpenersAndClosers) {
    expect_rows({
        {"(00) to [00]",
         kTwo,
         {"--from", "(00)", "all"},
         {"DOOM.ZIP     (07) Doom", "WIDE.ZIP     (123) Breed", "MINE.ZIP     [05] Eigen",
          "BOTH.ZIP     ( 9)\tTab"},
         {"DOOM.ZIP     [07] Doom", "WIDE.ZIP     [00] (123) Breed", "MINE.ZIP     [05] Eigen",
          "BOTH.ZIP     [09]\tTab"}},
        {"<000> to [00], with --from=",
         kTwo,
         {"--from=<000>", "all"},
         {"DOOM.ZIP     <007> Doom", "ODD.ZIP      <007>> Twee sluiters"},
         {"DOOM.ZIP     [07] Doom", "ODD.ZIP      [00] <007>> Twee sluiters"}},
        {"no closer to a closer",
         kTwo,
         {"--from", "[00", "all"},
         {"DOOM.ZIP     [07 Doom", "MINE.ZIP     [07]x Eigen, los", "MINE2.ZIP    [07] Eigen"},
         {"DOOM.ZIP     [07] Doom", "MINE.ZIP     [07]x Eigen, los", "MINE2.ZIP    [07] Eigen"}},
        {"a closer to none",
         {"[", "", "2"},
         {"--from", "[00]", "all"},
         {"DOOM.ZIP     [07] Doom", "MINE.ZIP     [07 Eigen", "END.ZIP      [07]"},
         {"DOOM.ZIP     [07 Doom", "MINE.ZIP     [07 Eigen", "END.ZIP      [07"}},
        {"a style that is the configured one changes what all changes",
         kTwo,
         {"--from", "[00]", "all"},
         {"DOOM.ZIP     [07] Doom", "PAD.ZIP      [ 7] Blanco", "NEW.ZIP      Nieuw"},
         {"DOOM.ZIP     [07] Doom", "PAD.ZIP      [ 7] Blanco", "NEW.ZIP      [00] Nieuw"}},
    });
}

// A field of the old style goes with the one blank behind it; fields of the configured style
// go as `strip` takes them.
TEST(CounterStyles, StripFrom) {
    expect_rows({{
        "strip --from (00)",
        kTwo,
        {"--from", "(00)", "strip"},
        {"A.ZIP        (07) Beschrijving", "B.ZIP        (07)\tTab", "C.ZIP        (07)",
         "D.ZIP        [07] Eigen veld", "E.ZIP        (07)x Geen veld", "F.ZIP        (Nieuw) Tekst",
         "G.ZIP        (07)  Twee blanco's", "H.ZIP        ( 7) Blanco", "long_name.zip (12) Lang",
         "=== (07) ===", " (07) vervolg"},
        {"A.ZIP        Beschrijving", "B.ZIP        \tTab", "C.ZIP        ",
         "D.ZIP        Eigen veld", "E.ZIP        (07)x Geen veld", "F.ZIP        (Nieuw) Tekst",
         "G.ZIP         Twee blanco's", "H.ZIP        Blanco", "long_name.zip Lang", "=== ===",
         " (07) vervolg"},
    }});
}

// The first piece of a line longer than 511 characters: a field that a conversion would push
// past column 511 stays as it is, and the end of the piece is no line end for either style.
TEST(CounterStyles, LinesLongerThanOneRead) {
    const std::string tail(700, 'x');
    auto name_of = [](std::size_t length) { return std::string(length - 4, 'N') + ".ZIP"; };
    expect_rows({
        {"a field of a long line",
         kThree,
         {"--from", "[00]", "all"},
         {"LONG.ZIP     [07] " + tail},
         {"LONG.ZIP     [007] " + tail}},
        // [07] at 506 to 509, its blank at 510: [007] and its blank would end at 512.
        {"a conversion past column 511",
         kThree,
         {"--from", "[00]", "all"},
         {name_of(505) + " [07] " + tail},
         {name_of(505) + " [07] " + tail}},
        // [007] at 505 to 509, its blank at 510: [07] fits.
        {"a conversion that shrinks the field near column 511",
         kTwo,
         {"--from", "[000]", "all"},
         {name_of(504) + " [007] " + tail},
         {name_of(504) + " [07] " + tail}},
        // [007] at 506 to 510 ends the piece: no field of the old style, and [00 is one of
        // the configured style (the closer is not looked at), so the line stays.
        {"an old field at the end of the first piece",
         kTwo,
         {"--from", "[000]", "all"},
         {name_of(505) + " [007]" + tail},
         {name_of(505) + " [007]" + tail}},
        {"strip --from, the old field at the end of the first piece",
         kTwo,
         {"--from", "(00)", "strip"},
         {name_of(506) + " (07)" + tail, "SHORT.ZIP    (07) " + tail},
         {name_of(506) + " (07)" + tail, "SHORT.ZIP    " + tail}},
    });
}

// Other bytes of the list stay: LF line ends, a last line without one, a tail behind a Ctrl-Z.
TEST(CounterStyles, EveryOtherByteStays) {
    Case c;
    c.name = "LF list with a Ctrl-Z tail";
    c.args = {"--from", "(00)", "all"};
    c.env = {{"MARVOLEN_DRIVE_C", "@DIR@"}};
    c.files = {{"marvolen.ctl", board_ctl(kThree)},
               {"AREAS.LST", dos({"C:\\A\\"})},
               {kList, e2e::unix_lines({"DOOM.ZIP     (07) D\xe9mo", "TETRIS.ZIP   (12) Blokjes"}) +
                           "LAST.ZIP     (99) Laatste\x1a(07) staart\r\n"}};
    c.changed = {{kList, e2e::unix_lines({"DOOM.ZIP     [007] D\xe9mo", "TETRIS.ZIP   [012] Blokjes"}) +
                             "LAST.ZIP     [099] Laatste\x1a(07) staart\r\n"}};
    c.expected_stdout = walk_output("all");
    e2e::expect_case(c);
}

// Usage errors come before anything is read (there is no marvolen.ctl here): exit 2, one line
// and the hint. They are reported left to right; the log mode is judged at the end.
TEST(CounterStyles, UsageErrors) {
    struct Row {
        std::vector<std::string> args;
        std::string error;
    };
    const Row rows[] = {
        {{"all", "--from"}, std::string(messages::kFromWithoutStyle)},
        {{"--from", "x", "all"}, messages::bad_from_style("x")},
        {{"--from=x", "all"}, messages::bad_from_style("x")},
        {{"--from=", "all"}, messages::bad_from_style("")},
        {{"--from", "", "all"}, messages::bad_from_style("")},
        {{"--from", "[0]", "all"}, messages::bad_from_style("[0]")},
        {{"--from", "[0000]", "all"}, messages::bad_from_style("[0000]")},
        {{"--from", "[01]", "all"}, messages::bad_from_style("[01]")},
        {{"--from", "000", "all"}, messages::bad_from_style("000")},
        {{"--from", " 00]", "all"}, messages::bad_from_style(" 00]")},
        {{"--from", "\t00]", "strip"}, messages::bad_from_style("\t00]")},
        {{"--from", "[00 ", "all"}, messages::bad_from_style("[00 ")},
        {{"--from", "[00\r", "all"}, messages::bad_from_style("[00\r")},
        {{"--from", "[001", "all"}, messages::bad_from_style("[001")},
        {{"--from", "[00]]", "all"}, messages::bad_from_style("[00]]")},
        // The word after --from is its style, whatever it looks like.
        {{"--from", "all", "strip"}, messages::bad_from_style("all")},
        {{"--from", "--", "all"}, messages::bad_from_style("--")},
        {{"--from", "--dry-run", "all"}, messages::bad_from_style("--dry-run")},
        {{"--from", "[00]", "--from", "[00]", "all"}, std::string(messages::kFromTwice)},
        {{"--from=[00]", "--from", "(00)", "all"}, std::string(messages::kFromTwice)},
        {{"--from", "[00]"}, std::string(messages::kFromNotWithLogMode)},
        {{"--from", "(000)", "tellen"}, std::string(messages::kFromNotWithLogMode)},
        {{"-n", "--from=[00", "-v"}, std::string(messages::kFromNotWithLogMode)},
        // Left to right, and the log mode once the whole line is read.
        {{"--bogus", "--from", "x", "all"}, "onbekende optie --bogus"},
        {{"--from", "x", "--bogus", "all"}, messages::bad_from_style("x")},
        {{"--from", "[00]", "--bogus"}, "onbekende optie --bogus"},
        {{"--from", "[00]", "--from", "x"}, std::string(messages::kFromTwice)},
        {{"--fromage", "all"}, "onbekende optie --fromage"},
    };
    for (const Row& row : rows) {
        Case c;
        c.name = "usage:";
        for (const auto& arg : row.args) c.name += " '" + arg + "'";
        c.args = row.args;
        c.expected_exit = 2;
        c.expected_stderr = "marvolen: " + row.error + "\n" + std::string(messages::kTryHelp);
        e2e::expect_case(c);
    }
}

// The way out is named with the configured style, and only where there are two digits.
TEST(CounterStyles, WrapNoteNamesTheWayOut) {
    struct Row {
        Style style;
        std::string before, after, err;
    };
    const Row rows[] = {
        {{"(", ")", "2"}, "FOO.ZIP      (99) Foo", "FOO.ZIP      (00) Foo",
         "marvolen: C:\\A\\FILES.BBS: de teller van FOO.ZIP is over 99 heen en begint weer bij "
         "00; zet regel 5 van marvolen.ctl op 3 en draai marvolen --from (00) all om tot 999 te "
         "tellen\n"},
        {{"<", "", "2"}, "foo.zip      <99 Foo", "foo.zip      <00 Foo",
         messages::counter_wrapped("C:\\A\\FILES.BBS", "foo.zip", 2, "<00")},
        {{"[", "]", "3"}, "FOO.ZIP      [999] Foo", "FOO.ZIP      [000] Foo",
         "marvolen: C:\\A\\FILES.BBS: de teller van FOO.ZIP is over 999 heen en begint weer bij "
         "000\n"},
        {{"[", "]", "2"}, "FOO.ZIP      [98] Foo", "FOO.ZIP      [99] Foo", ""},
    };
    for (const Row& row : rows) {
        Case c;
        c.name = "wrap of " + row.before;
        c.env = {{"MARVOLEN_DRIVE_C", "@DIR@"}};
        c.files = {{"marvolen.ctl", board_ctl(row.style)},
                   {"LOG.TXT", dos({"12:00 Sent C:\\A\\FOO.ZIP"})},
                   {kList, dos({row.before, "BAR.ZIP      Bar"})}};
        c.changed = {{kList, dos({row.after, "BAR.ZIP      Bar"})}};
        c.expected_stdout =
            e2e::kBanner + messages::reading_log("LOG.TXT") + row.after + "\n\n\n";
        c.expected_stderr = row.err;
        e2e::expect_case(c);
    }
}

// --dry-run shows the conversion and what would change, and changes nothing.
TEST(CounterStyles, DryRunShowsTheConversion) {
    StyleRow row{"dry run",
                 kTwo,
                 {"--dry-run", "--from", "[000]", "all"},
                 {"DOOM.ZIP     [007] Doom", "BIG.ZIP      [123] Veel", "DONE.ZIP     [05] Al"},
                 {"DOOM.ZIP     [007] Doom", "BIG.ZIP      [123] Veel", "DONE.ZIP     [05] Al"},
                 messages::count_kept(kDosList, "BIG.ZIP", 123, 2) +
                     messages::would_change(kDosList, 1) + messages::would_change_total(1, 1)};
    expect_rows({row});
}

e2e::Finished run_in(const fs::path& dir, std::vector<std::string> args) {
    e2e::Launch launch;
    launch.dir = dir;
    launch.args = std::move(args);
    launch.env = {{"MARVOLEN_DRIVE_C", dir.string()}};
    e2e::Process process(launch);
    return process.finish();
}

ino_t inode_of(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_ino;
}

std::string read_list(const fs::path& dir) { return e2e::read_tree(dir)[kList]; }

// Converted once, a list has nothing left to convert: the second run leaves the same file,
// and `strip` then takes out every field the conversion wrote.
TEST(CounterStyles, TwiceThenStrip) {
    if (e2e::posix_only_test()) GTEST_SKIP() << "runs the POSIX binary itself";
    e2e::ScratchDir scratch;
    const fs::path& dir = scratch.path();
    e2e::write_tree(dir, {{"marvolen.ctl", board_ctl(kThree)},
                          {"AREAS.LST", dos({"C:\\A\\"})},
                          {kList, dos({"DOOM.ZIP     (07) Doom", "rcd30.zip  (12) 12/15/2010",
                                       "keys.zip\t( 3) Toetsen", "NEW.ZIP      [Nieuw] Spel",
                                       "OLD.ZIP      [042] Al omgezet", "             vervolg"})}});
    const std::string converted =
        dos({"DOOM.ZIP     [007] Doom", "rcd30.zip  [012] 12/15/2010", "keys.zip\t[003] Toetsen",
             "NEW.ZIP      [000] [Nieuw] Spel", "OLD.ZIP      [042] Al omgezet",
             "             vervolg"});

    e2e::Finished first = run_in(dir, {"--from", "(00)", "all"});
    ASSERT_EQ(first.exit_code, 0) << first.err;
    ASSERT_EQ(e2e::visible(read_list(dir)), e2e::visible(converted));
    const ino_t inode = inode_of(dir / kList);

    e2e::Finished second = run_in(dir, {"--from", "(00)", "all"});
    EXPECT_EQ(second.exit_code, 0);
    EXPECT_EQ(second.out, first.out);
    EXPECT_EQ(second.err, "");
    EXPECT_EQ(inode_of(dir / kList), inode) << "a list with nothing to convert was replaced";
    EXPECT_EQ(e2e::visible(read_list(dir)), e2e::visible(converted));

    e2e::Finished strip = run_in(dir, {"strip"});
    EXPECT_EQ(strip.exit_code, 0);
    EXPECT_EQ(e2e::visible(read_list(dir)),
              e2e::visible(dos({"DOOM.ZIP     Doom", "rcd30.zip  12/15/2010", "keys.zip\tToetsen",
                                "NEW.ZIP      [Nieuw] Spel", "OLD.ZIP      Al omgezet",
                                "             vervolg"})));
    EXPECT_FALSE(fs::exists(dir / "A/FILES.BAK"));
}

}  // namespace
