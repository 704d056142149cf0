// marvolen-top on whole boards: which entries count and with what, their ranking, the names
// left out, the walk over the area list, and the command line.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"
#include "text/messages.h"
#include "top/top_messages.h"
#include "top_board.h"

namespace {

using e2e::Case;
using e2e::dos;
using top_board::kCsvHeader;
using top_board::top_case;
namespace top_messages = marvolen::top_messages;

// Three areas whose lists tie on every count: 12 three times, 7 four times, and 3 for four
// entries of one name, in two areas and twice in one list, one of them in small letters.
Case tied_board(std::string name, std::vector<std::string> args = {}) {
    Case c = top_case(std::move(name), std::move(args));
    c.files["AREAS.LST"] = dos({"C:\\FILES\\GAMES\\ Spellen", "C:\\FILES\\TOOLS\\ Gereedschap",
                                "C:\\FILES\\UPLOAD\\ Uploads"});
    // The continuation line carries a [09] that must not count: it would rank fourth, between the
    // twelves and the sevens.
    c.files["FILES/GAMES/FILES.BBS"] = dos({
        "DOOM.ZIP     [12] Schieten",
        "TETRIS.ZIP   [07] Blokjes",
        "             [09] een vervolgregel telt niet",
        "CHESS.ARJ    [07] Schaak",
        "ZORK.ZIP     [12] Avontuur",
        "ARJ.EXE      [03] Games-kopie van ARJ",
    });
    // ARJ.EXE stands on the first and the last line with arj.exe between them, so line order and
    // byte order disagree: both capitals come first and arj.exe after them, since A is 65 and a is
    // 97.
    c.files["FILES/TOOLS/FILES.BBS"] = dos({
        "ARJ.EXE      [03] Inpakker",
        "PKZIP.EXE    [12] Inpakker",
        "LIST.COM     [07] Bekijken",
        "arj.exe      [03] kleine letters",
        "ARJ.EXE      [03] tweede regel",
    });
    c.files["FILES/UPLOAD/FILES.BBS"] = dos({"BETA.ZIP     [07] Nieuw"});
    return c;
}

const std::vector<std::string> kTiedRows = {
    " 1. DOOM.ZIP     12  Schieten",
    " 2. PKZIP.EXE    12  Inpakker",
    " 3. ZORK.ZIP     12  Avontuur",
    " 4. BETA.ZIP      7  Nieuw",
    " 5. CHESS.ARJ     7  Schaak",
    " 6. LIST.COM      7  Bekijken",
    " 7. TETRIS.ZIP    7  Blokjes",
    " 8. ARJ.EXE       3  Games-kopie van ARJ",
    " 9. ARJ.EXE       3  Inpakker",
    "10. ARJ.EXE       3  tweede regel",
    "11. arj.exe       3  kleine letters",
};

// rows may be at most the 11 of kTiedRows, as the index is not checked. The title is passed apart
// because it changes with the number shown.
std::string bulletin(std::string_view title, std::size_t rows) {
    std::string text = std::string(title) + "\r\n";
    for (std::size_t i = 0; i < rows; ++i) text += kTiedRows[i] + "\r\n";
    return text;
}

// Downloads first, then the name byte by byte (capitals before small letters), then the area's
// place in the area list, then the line's place in its list. The default shows ten.
TEST(TopRanking, TiesGoByNameThenAreaThenLine) {
    struct Row {
        std::vector<std::string> args;
        std::string_view title;
        std::size_t rows;
    };
    // The title counts the rows shown, not those asked for: -c 50 finds 11 entries and says 11. A
    // single row has a title without a number.
    const Row rows[] = {
        {{}, "De 10 meest gedownloade bestanden", 10},
        {{"-c", "11"}, "De 11 meest gedownloade bestanden", 11},
        {{"-c", "50"}, "De 11 meest gedownloade bestanden", 11},
        {{"-c", "5"}, "De 5 meest gedownloade bestanden", 5},
        {{"-c", "1"}, "Het meest gedownloade bestand", 1},
    };
    for (const Row& row : rows) {
        // args[1] is the count, so a row here is either empty or an option followed by its value.
        Case c = tied_board("ties, -c " + (row.args.empty() ? "default" : row.args[1]), row.args);
        c.expected_stdout = bulletin(row.title, row.rows);
        e2e::expect_case(c);
    }
}

// The table shows which area each of the tied names came from.
TEST(TopRanking, TiedNamesKeepTheAreaOrder) {
    // -c 20 is above the 11 entries, so the table is complete. The bulletin tells the three
    // ARJ.EXE apart by description alone; here the area path stands beside them, GAMES once and
    // then TOOLS twice.
    Case c = tied_board("ties in the table", {"-f", "csv", "-c", "20"});
    c.expected_stdout = std::string(kCsvHeader) +
                        "1,12,DOOM.ZIP,C:\\FILES\\GAMES\\,Schieten\r\n"
                        "2,12,PKZIP.EXE,C:\\FILES\\TOOLS\\,Inpakker\r\n"
                        "3,12,ZORK.ZIP,C:\\FILES\\GAMES\\,Avontuur\r\n"
                        "4,7,BETA.ZIP,C:\\FILES\\UPLOAD\\,Nieuw\r\n"
                        "5,7,CHESS.ARJ,C:\\FILES\\GAMES\\,Schaak\r\n"
                        "6,7,LIST.COM,C:\\FILES\\TOOLS\\,Bekijken\r\n"
                        "7,7,TETRIS.ZIP,C:\\FILES\\GAMES\\,Blokjes\r\n"
                        "8,3,ARJ.EXE,C:\\FILES\\GAMES\\,Games-kopie van ARJ\r\n"
                        "9,3,ARJ.EXE,C:\\FILES\\TOOLS\\,Inpakker\r\n"
                        "10,3,ARJ.EXE,C:\\FILES\\TOOLS\\,tweede regel\r\n"
                        "11,3,arj.exe,C:\\FILES\\TOOLS\\,kleine letters\r\n";
    e2e::expect_case(c);
}

// One list per row; the table shows what counted: the count read at the field's place in each
// layout a list may have, the description behind the field.
struct LayoutRow {
    std::string what;
    std::string list;
    std::string rows;  // the table's records, without its header
    std::string digits = "2";
    std::string close = "]";
};

// The head is 18 characters, so 493 x's fill it up to 511, and the expected description is those
// 493 alone. Taken as a line of its own, the tail would put FAKE.ZIP on top with 50.
std::string long_line_list() {
    // 511 characters make the first read of the line; the rest, which looks like an entry of
    // its own, is the line's tail.
    std::string head = "LONG.ZIP     [04] ";
    return dos({head + std::string(511 - head.size(), 'x') + "FAKE.ZIP     [50] nep"});
}

std::string many_lines_list() {
    std::string list;
    for (int i = 0; i < 250000; ++i) list += "X\r\n";
    return list + dos({"LATE.ZIP     [09] na een kwart miljoen regels"});
}

// Built on the first call and kept, so the reference stays valid. A short name is padded to 13
// characters, which puts the opener in column 14, but a tab or two blanks will do as well.
const std::vector<LayoutRow>& layout_rows() {
    // ABCDEFGHI.ZIP is 13 characters and needs one blank; ABCDEFGHI.ARJ[03] has its opener in
    // column 14 too, but no gap, so it has no field. Where other text follows the gap, a field
    // further on is not searched for. A count may be padded on either side: [ 7] is 7 and [8 ] is
    // 8. With three digits configured, [07] does not fit and its line drops out. In the row with
    // Ctrl-Z, B.ZIP would lead with 9 if the text went on.
    static const std::vector<LayoutRow> rows = {
        {"padded to column 14", dos({"DOOM.ZIP     [12] Schieten"}),
         "1,12,DOOM.ZIP,C:\\FILES\\,Schieten\r\n"},
        {"two blanks behind the name", dos({"rcd30.zip  [05] 12/15/2010 08:24 PM"}),
         "1,5,rcd30.zip,C:\\FILES\\,12/15/2010 08:24 PM\r\n"},
        {"two blanks, no field", dos({"rcd30.zip  12/15/2010 08:24 PM [05]"}), ""},
        {"a tab behind the name", dos({"GAME.ZIP\t[07] Spel"}), "1,7,GAME.ZIP,C:\\FILES\\,Spel\r\n"},
        {"a long name", dos({"verylongname.zip [03] A long name"}),
         "1,3,verylongname.zip,C:\\FILES\\,A long name\r\n"},
        {"names of 13 characters and more",
         dos({"ABCDEFGHI.ZIP [04] vast", "ABCDEFGHIJKLMN.ZIP\t \t[02] los",
              "ABCDEFGHI.ARJ[03] aan de naam vast is geen veld"}),
         "1,4,ABCDEFGHI.ZIP,C:\\FILES\\,vast\r\n2,2,ABCDEFGHIJKLMN.ZIP,C:\\FILES\\,los\r\n"},
        {"a field in the description only", dos({"DOOM.ZIP     Zie [05] elders"}), ""},
        {"counts padded with blanks", dos({"OLD.ZIP      [ 7] Oud", "OUD.ZIP      [8 ] Ouder"}),
         "1,8,OUD.ZIP,C:\\FILES\\,Ouder\r\n2,7,OLD.ZIP,C:\\FILES\\,Oud\r\n"},
        {"text in brackets is no field",
         dos({"NEW.ZIP      [Nieuw] Spel", "NEG.ZIP      [-5] min", "PLUS.ZIP     [+] plus"}), ""},
        {"0 downloads are not listed", dos({"ZERO.ZIP     [00] Niets", "NUL.ZIP      [ 0] Nul"}),
         ""},
        {"continuation lines", dos({"             [09] blanks", "\t[09] tab", "", "[09] haak"}),
         ""},
        {"a field with nothing behind it", dos({"BARE.ZIP     [05]", "KAAL.ZIP     [06] "}),
         "1,6,KAAL.ZIP,C:\\FILES\\,\r\n2,5,BARE.ZIP,C:\\FILES\\,\r\n"},
        {"blanks and tabs around the description", dos({"PAD.ZIP      [06]   \t ruimte \t "}),
         "1,6,PAD.ZIP,C:\\FILES\\,ruimte\r\n"},
        {"LF line ends", e2e::unix_lines({"LF.ZIP       [08] Unix", "LF2.ZIP      [01] ook"}),
         "1,8,LF.ZIP,C:\\FILES\\,Unix\r\n2,1,LF2.ZIP,C:\\FILES\\,ook\r\n"},
        {"no line end at the end", "END.ZIP      [02] laatste",
         "1,2,END.ZIP,C:\\FILES\\,laatste\r\n"},
        {"a Ctrl-Z ends the text", dos({"A.ZIP        [02] a"}) + "\x1a" + dos({"B.ZIP        [09] b"}),
         "1,2,A.ZIP,C:\\FILES\\,a\r\n"},
        {"a line longer than one read", long_line_list(),
         "1,4,LONG.ZIP,C:\\FILES\\," + std::string(511 - 18, 'x') + "\r\n"},
        {"every line is read", many_lines_list(),
         "1,9,LATE.ZIP,C:\\FILES\\,na een kwart miljoen regels\r\n"},
        {"three digits", dos({"FOO.ZIP      [007] zeven", "BAR.ZIP      [07] twee cijfers"}),
         "1,7,FOO.ZIP,C:\\FILES\\,zeven\r\n", "3"},
        {"no closing character", dos({"FOO.ZIP      [12 Spel", "BAR.ZIP      [ 3 x"}),
         "1,12,FOO.ZIP,C:\\FILES\\,Spel\r\n2,3,BAR.ZIP,C:\\FILES\\,x\r\n", "2", ""},
    };
    return rows;
}

TEST(TopCounting, TheFieldIsReadAtItsPlaceInEveryLayout) {
    for (const LayoutRow& row : layout_rows()) {
        Case c = top_case("layout: " + row.what, {"--format=csv"});
        c.files["marvolen.ctl"] = top_board::ctl(row.digits, row.close);
        c.files["AREAS.LST"] = dos({"C:\\FILES\\"});
        c.files["FILES/FILES.BBS"] = row.list;
        c.expected_stdout = std::string(kCsvHeader) + row.rows;
        e2e::expect_case(c);
    }
}

// Patterns match the whole name, letters in either case; `*` takes dots too, `?` exactly one
// character; blanks around a pattern do not count; `;` lines and empty lines are comments.
// Every file given with -x adds its patterns.
TEST(TopExclusions, WildcardsLeaveNamesOut) {
    Case c = tied_board("exclusions", {"-x", "EXCL.LST", "--exclude", "MEER.LST"});
    c.files["EXCL.LST"] = dos({
        "; niet in het bulletin",
        "*.EXE",
        "  d*p  ",
        "",
        ";TETRIS.ZIP",
        "C?ESS.A??",
        "ZORK.??",
        "LIST.CO",
        "B*A*.ZIP\t",
    });
    // Small letters and no line end: the pattern must still match TETRIS.ZIP, which the first file
    // names in a comment line and so does not exclude.
    c.files["MEER.LST"] = "tetris.zip";
    c.expected_stdout = dos({"De 2 meest gedownloade bestanden", " 1. ZORK.ZIP     12  Avontuur",
                             " 2. LIST.COM      7  Bekijken"});
    e2e::expect_case(c);

    Case missing = tied_board("exclusions file missing", {"-x", "WEG.LST"});
    missing.expected_stderr = top_messages::exclusions_missing("WEG.LST");
    missing.expected_exit = 1;
    e2e::expect_case(missing);
}

// The areas are walked as `all` walks them: the same area lines, the same end of the list. A
// list that is not there is said on standard error and the walk goes on; a list that two area
// lines name counts once.
TEST(TopBoard, TheWalkGoesOnPastListsThatAreNotThere) {
    Case c = top_case("areas and missing lists", {"-f", "csv"});
    c.files["AREAS.LST"] = dos({
        "C:\\A\\ Eerste",
        "C:\\WEG\\ bestaat niet",
        "C:\\MAP\\ een map waar de lijst hoort",
        "  C:\\a\\   dezelfde lijst nog eens",
        "C:\\B\\",
        "C:\\C\\ " + std::string(93, 'x') + "C:\\D\\ het staartje is geen area",
        "C:\\LEEG\\",
        "UPLOAD",
        "C:\\NA\\ na het einde",
    });
    c.files["A/FILES.BBS"] = dos({"EEN.ZIP      [03] een"});
    c.files["B/FILES.BBS"] = dos({"TWEE.ZIP     [05] twee"});
    c.files["C/FILES.BBS"] = dos({"DRIE.ZIP     [04] drie"});
    // The 9 downloads here and in NA are more than the other lists have, so either entry would
    // lead the table if its list were read.
    c.files["D/FILES.BBS"] = dos({"VIER.ZIP     [09] vier"});
    // An empty list is there: it gives no row and no message.
    c.files["LEEG/FILES.BBS"] = "";
    c.files["NA/FILES.BBS"] = dos({"NA.ZIP       [09] na"});
    c.dirs = {"MAP/FILES.BBS"};
    c.expected_stdout = std::string(kCsvHeader) +
                        "1,5,TWEE.ZIP,C:\\B\\,twee\r\n"
                        "2,4,DRIE.ZIP,C:\\C\\,drie\r\n"
                        "3,3,EEN.ZIP,C:\\A\\,een\r\n";
    c.expected_stderr = top_messages::list_missing("C:\\WEG\\FILES.BBS") +
                        top_messages::list_missing("C:\\MAP\\FILES.BBS");
    e2e::expect_case(c);
}

// One list by other paths, a linked directory among them, is one list too: its entries are
// ranked once, in the area of the first line that names it.
TEST(TopBoard, AListReachedByOtherPathsCountsOnce) {
    Case c = top_case("one list, three paths", {"-f", "csv"});
    c.files["AREAS.LST"] = dos({"C:\\A\\ Eerste", "\\A\\ zonder schijf", "C:\\SPELLEN\\ gelinkt",
                                "C:\\B\\"});
    c.files["A/FILES.BBS"] = dos({"EEN.ZIP      [03] een", "NOG.ZIP      [07] nog een"});
    c.files["B/FILES.BBS"] = dos({"TWEE.ZIP     [05] twee"});
    c.links = {{"SPELLEN", "A"}};
    c.posix_only = true;  // a linked directory
    c.expected_stdout = std::string(kCsvHeader) +
                        "1,7,NOG.ZIP,C:\\A\\,nog een\r\n"
                        "2,5,TWEE.ZIP,C:\\B\\,twee\r\n"
                        "3,3,EEN.ZIP,C:\\A\\,een\r\n";
    e2e::expect_case(c);
}

TEST(TopBoard, AnUnmappedDriveIsAMissingList) {
    Case c = top_case("unmapped drive", {"-f", "csv"});
    c.files["AREAS.LST"] = dos({"D:\\FILES\\", "C:\\A\\"});
    c.files["A/FILES.BBS"] = dos({"EEN.ZIP      [03] een"});
    c.expected_stdout = std::string(kCsvHeader) + "1,3,EEN.ZIP,C:\\A\\,een\r\n";
    c.expected_stderr = "marvolen-top: schijf D: is niet gekoppeld (zet MARVOLEN_DRIVE_D)\n" +
                        top_messages::list_missing("D:\\FILES\\FILES.BBS");
    c.posix_only = true;  // the drive mapping
    e2e::expect_case(c);
}

TEST(TopBoard, NothingDownloadedYet) {
    Case c = top_case("no downloads");
    c.files["AREAS.LST"] = dos({"C:\\A\\"});
    // One entry counts 0 and one has no field, so nothing is ranked. A single line then takes the
    // place of title and rows.
    c.files["A/FILES.BBS"] = dos({"EEN.ZIP      [00] een", "TWEE.ZIP     twee"});
    c.expected_stdout = dos({"Nog geen gedownloade bestanden"});
    e2e::expect_case(c);
}

// The configuration and the area list are marvolen's: their faults are his messages, on
// standard error, exit 1, and no report.
TEST(TopBoard, ConfigurationAndAreaListFaults) {
    namespace messages = marvolen::messages;
    struct Row {
        std::string what;
        std::optional<std::string> ctl;
        std::string complaint;
    };
    const Row rows[] = {
        {"no configuration", std::nullopt,
         top_messages::complaint(messages::kSettingsNotFound)},
        {"a short configuration", dos({"LOG1.TXT", "geen", "[", "]"}),
         top_messages::complaint(messages::kSettingsUnreadable)},
        {"four digits", top_board::ctl("4"),
         top_messages::complaint(std::string(messages::kSettingsInvalid) + "5")},
        {"no area list", top_board::ctl(), top_messages::area_list_missing("AREAS.LST")},
    };
    for (const Row& row : rows) {
        Case c = top_case(row.what);
        // top_case supplies a configuration, so it is taken out first and put back in the row's
        // own form, or not at all.
        c.files.erase("marvolen.ctl");
        if (row.ctl) c.files["marvolen.ctl"] = *row.ctl;
        // The row's name decides here: changing that text in the table but not in this line would
        // give the row its area list.
        if (row.what != "no area list") c.files["AREAS.LST"] = dos({"C:\\A\\"});
        c.files["A/FILES.BBS"] = dos({"EEN.ZIP      [03] een"});
        c.expected_stderr = row.complaint;
        c.expected_exit = 1;
        e2e::expect_case(c);
    }
}

// A command line that is wrong is said in one line and a hint, before anything is read: the
// board here has no configuration at all.
TEST(TopCommandLine, UsageErrorsReadNothing) {
    struct Row {
        std::vector<std::string> args;
        std::string complaint;
    };
    // The complaint names the option without an attached value: --x=5 gives --x. Behind -c the
    // rest of the argument is the value, 5q, or else the next argument, even one that starts with
    // a dash. Long names cannot be shortened, a number too large is refused and not clipped, and a
    // lone - or what follows -- is an argument. Help does not hide a wrong option after it.
    const Row rows[] = {
        {{"--x"}, top_messages::unknown_option("--x")},
        {{"--x=5"}, top_messages::unknown_option("--x")},
        {{"-q"}, top_messages::unknown_option("-q")},
        {{"-c5q"}, top_messages::bad_value("-c", "5q")},
        {{"--cou", "5"}, top_messages::unknown_option("--cou")},
        {{"-p", "437"}, top_messages::unknown_option("-p")},
        {{"--count"}, top_messages::missing_value("--count")},
        {{"-f", "csv", "-c"}, top_messages::missing_value("-c")},
        {{"-c", "0"}, top_messages::bad_value("-c", "0")},
        {{"--count=abc"}, top_messages::bad_value("--count", "abc")},
        {{"-c", "-5"}, top_messages::bad_value("-c", "-5")},
        {{"-c", "99999999999999999999999"}, top_messages::bad_value("-c", "99999999999999999999999")},
        {{"-f", "pdf"}, top_messages::bad_value("-f", "pdf")},
        {{"--codepage", "1251"}, top_messages::bad_value("--codepage", "1251")},
        {{"--codepage=cp437"}, top_messages::bad_value("--codepage", "cp437")},
        {{"-o", ""}, top_messages::bad_value("-o", "")},
        {{"-x", ""}, top_messages::bad_value("-x", "")},
        {{"--help=ja"}, top_messages::unwanted_value("--help")},
        {{"all"}, top_messages::unexpected_argument("all")},
        {{"-"}, top_messages::unexpected_argument("-")},
        {{"-c", "5", "--", "-x"}, top_messages::unexpected_argument("-x")},
        {{"-h", "--bogus"}, top_messages::unknown_option("--bogus")},
    };
    for (const Row& row : rows) {
        std::string shown;
        for (const auto& arg : row.args) shown += " [" + arg + "]";
        Case c = top_case("usage error:" + shown, row.args);
        // Had the configuration been looked for first, its complaint and exit 1 would show in
        // place of exit 2.
        c.files.erase("marvolen.ctl");
        c.expected_stderr = top_board::usage_error(row.complaint);
        c.expected_exit = 2;
        e2e::expect_case(c);
    }
}

// Every way of writing the same request gives the same report.
TEST(TopCommandLine, OptionSpellings) {
    // A later -c replaces an earlier one, -o - is standard output, and format names match in any
    // case. The expected rows are plain ASCII, so --codepage 850 leaves them as they are. The last
    // spelling is the counterexample: its -- turns -c into an argument.
    const std::vector<std::vector<std::string>> spellings = {
        {"-c", "3", "-f", "csv"},     {"-c3", "-fcsv"},         {"--count=3", "--format=CSV"},
        {"--count", "3", "-f", "Csv"}, {"-c", "9", "-c", "3", "-f", "csv"},
        {"-f", "csv", "-c", "3", "-o", "-"}, {"-fcsv", "--codepage", "850", "-c", "3"},
        {"--", "-c", "3", "-f", "csv"},
    };
    const std::string expected = std::string(kCsvHeader) +
                                 "1,12,DOOM.ZIP,C:\\FILES\\GAMES\\,Schieten\r\n"
                                 "2,12,PKZIP.EXE,C:\\FILES\\TOOLS\\,Inpakker\r\n"
                                 "3,12,ZORK.ZIP,C:\\FILES\\GAMES\\,Avontuur\r\n";
    for (const auto& args : spellings) {
        std::string shown;
        for (const auto& arg : args) shown += " " + arg;
        // The tied board has 11 entries, so three rows show that the count was obeyed; had the 9
        // of the repeated -c won, there would be nine.
        Case c = tied_board("spelling:" + shown, args);
        if (args.front() == "--") {  // after --, no option is one
            c.expected_stderr = top_board::usage_error(top_messages::unexpected_argument("-c"));
            c.expected_exit = 2;
        } else {
            c.expected_stdout = expected;
        }
        e2e::expect_case(c);
    }
}

// Help and version: on standard output, exit 0, nothing read (there is no configuration).
TEST(TopCommandLine, HelpAndVersion) {
    const std::string version =
        "marvolen-top 1.00\n"
        "De meest gedownloade bestanden van een BBS als bulletin, tabel of webpagina.\n";
    // Filled by the first run and compared with the later ones, so the spellings are held to each
    // other and the text to the checks below, not to a fixed copy.
    std::string help;
    // The first element spells out its type because the loop cannot deduce one from bare braces.
    // In -hV the help wins over the version that follows.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"-h"}, {"-hV"}, {"-c", "3", "--help"}}) {
        Case c = top_case("help " + args.front(), args);
        c.files.erase("marvolen.ctl");
        e2e::Outcome got = e2e::run_case(c);
        EXPECT_EQ(got.exit_code, 0);
        EXPECT_EQ(got.err, "");
        if (help.empty()) help = got.out;
        EXPECT_EQ(got.out, help) << "-h and --help say the same";
    }
    // rfind from position 0 can match at the start alone, so this tests how the text begins.
    EXPECT_EQ(help.rfind("Gebruik: marvolen-top [OPTIE]...\n", 0), 0u) << help;
    for (std::string_view option : {"-c, --count", "-x, --exclude", "-f, --format",
                                    "-o, --output", "--codepage", "-h, --help", "-V, --version",
                                    "man marvolen-top"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    // Each line is measured from start to its line end, which is not counted, and may hold 79
    // characters; start then moves one past the line end.
    std::size_t start = 0;
    for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 79u) << help.substr(start, end - start);

    for (std::string option : {"-V", "--version"}) {
        Case c = top_case("version " + option, {option});
        c.files.erase("marvolen.ctl");
        c.expected_stdout = version;
        e2e::expect_case(c);
    }
}

}  // namespace
