// Start-up: configuration, banner, mode choice, the log mode's missing logs, and DOS drives.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "harness.h"
#include "text/messages.h"

namespace {

namespace messages = marvolen::messages;
using e2e::Case;
using e2e::ctl;
using e2e::dos;
using e2e::kBanner;
using e2e::unix_lines;
using marvolen::messages::missing_file;

// Baseline for the cases that do not vary the configuration. The names here are tied to literals
// elsewhere: kBothLogsMissing expects LOG1.TXT and LOG2.TXT, and ModeSelection creates or misses
// AREAS.LST by that spelling, so a name changed here has to change there too.
std::string standard_ctl() {
    return ctl("LOG1.TXT", "LOG2.TXT", "[", "]", "2", "PATHS.LST", "Geen beschrijving", "AREAS.LST");
}

// The heading and closing of a log that holds no downloads.
std::string empty_scan(std::string_view name) { return messages::reading_log(name) + "\n\n"; }

const std::string kBothLogsMissing =
    std::string(kBanner) + missing_file("LOG1.TXT") + missing_file("LOG2.TXT");

// For tests that build their Case objects themselves, because they compute the expected text or
// set a field that Row does not have, such as posix_only in SecondLog.
void expect_cases(const std::vector<Case>& cases) {
    for (const auto& c : cases) e2e::expect_case(c);
}

// A table row for a run that changes no file; every field has a default, so a row names only
// what it needs.
struct Row {
    // The rows use designated initializers, which C++ accepts only in declaration order. Moving a
    // field in this struct stops every row from compiling that names it together with one it has
    // crossed.
    std::string name{};
    std::vector<std::string> args{};
    std::map<std::string, std::string> env{};
    e2e::FileTree files{};
    std::vector<std::string> dirs{};
    // Each pair holds the name of the link first and its target second. The rows write targets
    // with @DIR@ in front, as they do for mapped drives in env.
    std::vector<std::pair<std::string, std::string>> links{};
    std::string out{};
    // Handed on as the expected stderr even when empty, so a row whose run prints a note about an
    // unmapped drive has to spell that note out here.
    std::string err{};
    // Stays 0 for missing logs. Rows set 1 when the configuration is refused or when a bulk mode
    // cannot find its area list.
    int exit = 0;
};

// The fields are copied by hand, so a field added to Row has no effect until it is copied here as
// well. The Case fields changed, faulty and posix_only keep their defaults; a run that needs one
// of them has to be written as a Case.
void expect_rows(const std::vector<Row>& rows) {
    for (const auto& r : rows) {
        // A new Case for each row, so that no file, variable or expected text of one row reaches
        // the next.
        Case c;
        c.name = r.name;
        c.args = r.args;
        c.env = r.env;
        c.files = r.files;
        c.dirs = r.dirs;
        c.links = r.links;
        c.expected_stdout = r.out;
        c.expected_stderr = r.err;
        c.expected_exit = r.exit;
        e2e::expect_case(c);
    }
}

// The expected text is written out as literals instead of being built from kBanner and
// missing_file. The other tests build on those helpers and would follow a changed wording without
// failing; this one would not.
TEST(Startup, BannerAndVersionLine) {
    Case c;
    c.name = "banner spelled out";
    c.files = {{"marvolen.ctl", standard_ctl()}};
    // The blanks before the line ends belong to the text. The banner closes with an empty line and
    // each message opens with a line end of its own, which makes two empty lines before the first
    // message and one between the two.
    c.expected_stdout =
        "\nMarvolen: Universele Download Counter van VORN Software \nVersienummer V1.00\n\n"
        "\n >> Kan LOG1.TXT niet vinden \n"
        "\n >> Kan LOG2.TXT niet vinden \n";
    e2e::expect_case(c);
}

// Same files as the test above, but compared with the shared constant. Together the two tie
// kBothLogsMissing, on which several tables below rely, to the spelled-out text.
TEST(Startup, BothLogsMissing) {
    Case c;
    c.name = "both logs missing";
    c.files = {{"marvolen.ctl", standard_ctl()}};
    c.expected_stdout = kBothLogsMissing;
    e2e::expect_case(c);
}

// LOG1.TXT exists, so a run that got past the refused allocation would print the banner and the
// heading of that log. Expecting the message alone fixes that the storage is asked for before
// anything is printed.
TEST(Startup, StorageCannotBeHad) {
    Case c;
    c.name = "working storage refused";
    c.faulty = true;
    c.env = {{"MARVOLEN_FAULT", "alloc:1"}};
    c.files = {{"marvolen.ctl", standard_ctl()}, {"LOG1.TXT", ""}};
    c.expected_stdout = "Fout bij geheugentoewijzing!.\n";
    c.expected_exit = 1;
    e2e::expect_case(c);
}

// Nothing but the message, no banner, exit code 1.
TEST(Startup, ConfigurationThatCannotBeRead) {
    // One line short of the eight that a configuration needs. The Ctrl-Z row uses it again with
    // the eighth line behind the Ctrl-Z.
    const std::string seven = dos({"LOG1.TXT", "LOG2.TXT", "[", "]", "2", "PATHS.LST", "Geen"});
    // Two failures are told apart: no file that can be opened, which includes a directory of that
    // name, and a file that ends before its eighth line. Neither message has a line end. In the
    // last row Ctrl-Z ends the text as under DOS, so AREAS.LST behind it does not count. Its
    // literal is split after \x1a because a hex escape takes in all hex digits that follow, and
    // the A of AREAS is one.
    expect_rows({
        {.name = "no marvolen.ctl", .out = "Configuratiefile niet gevonden", .exit = 1},
        {.name = "marvolen.ctl is a directory",
         .dirs = {"marvolen.ctl"},
         .out = "Configuratiefile niet gevonden",
         .exit = 1},
        {.name = "empty file",
         .files = {{"marvolen.ctl", ""}},
         .out = "Kan configuratiefile niet lezen",
         .exit = 1},
        {.name = "seven lines",
         .files = {{"marvolen.ctl", seven}},
         .out = "Kan configuratiefile niet lezen",
         .exit = 1},
        {.name = "Ctrl-Z before the eighth line",
         .files = {{"marvolen.ctl", seven + "\x1a" "AREAS.LST\r\n"}},
         .out = "Kan configuratiefile niet lezen",
         .exit = 1},
    });
}

// Delimiters and widths that would damage counters are refused before the banner, naming the
// first line at fault.
TEST(Startup, UnworkableValues) {
    // A named string, because the string_view members of the rows only point at their text; a
    // temporary would be gone before the loop reads it.
    const std::string close39(39, ']');
    struct Values {
        std::string_view open, close, digits;
        unsigned line;
    };
    // Rows with two or three bad values check the order: an empty opener with digits "4" reports 3
    // and not 5, and "]]" with "0" reports 4. An empty closer is not in this table because it is
    // accepted, as WorkableConfigurations shows. The digits have to be the bare character: "02", "
    // 2" and "2 " are refused although each would read as the number 2.
    const Values rows[] = {
        {"", "]", "2", 3},    {"[[", "]", "2", 3},  {"[", "]]", "2", 4}, {"[", "]", "4", 5},
        {"[", "]", "02", 5},  {"[", "]", " 2", 5},  {"[", "]", "2 ", 5}, {"[", "]", "", 5},
        {"[", "]", "23", 5},  {"", "]", "4", 3},    {"[[", "]]", "2", 3}, {"[", "]]", "0", 4},
        // A 39-character line 4 is refused, although it pushes "2" out of line 5 as well.
        {"[", close39, "2", 4},
        // An opener that is a blank, a tab or a CR would be taken for the gap behind a name.
        {" ", "]", "2", 3},   {"\t", "]", "2", 3},  {"\r", "]", "2", 3},
    };
    std::vector<Case> cases;
    for (const auto& r : rows) {
        Case c;
        c.name = "open '" + std::string(r.open) + "' close '" + std::string(r.close) +
                 "' digits '" + std::string(r.digits) + "'";
        // All other lines hold workable values, so the reported number can only come from the
        // three under test.
        c.files = {{"marvolen.ctl", ctl("LOG1.TXT", "LOG2.TXT", r.open, r.close, r.digits,
                                        "PATHS.LST", "Geen beschrijving", "AREAS.LST")}};
        // The number ends the output, with no line end behind it, and no banner stands before it.
        c.expected_stdout = std::string(messages::kSettingsInvalid) + std::to_string(r.line);
        c.expected_exit = 1;
        cases.push_back(c);
    }
    expect_cases(cases);
}

// Files that configure the same run as the standard one.
TEST(Startup, WorkableConfigurations) {
    const std::vector<std::pair<std::string, e2e::FileTree>> variants = {
        {"empty line 4", {{"marvolen.ctl", ctl("LOG1.TXT", "LOG2.TXT", "[", "", "2", "PATHS.LST",
                                               "Geen beschrijving", "AREAS.LST")}}},
        {"three digits", {{"marvolen.ctl", ctl("LOG1.TXT", "LOG2.TXT", "(", ")", "3", "PATHS.LST",
                                               "Geen beschrijving", "AREAS.LST")}}},
        {"bare LF line ends",
         {{"marvolen.ctl", unix_lines({"LOG1.TXT", "LOG2.TXT", "[", "]", "2", "PATHS.LST",
                                       "Geen beschrijving", "AREAS.LST"})}}},
        {"eighth line without line end",
         {{"marvolen.ctl", "LOG1.TXT\r\nLOG2.TXT\r\n[\r\n]\r\n2\r\nPATHS.LST\r\nGeen\r\nAREAS.LST"}}},
        {"lines after the eighth are not read",
         {{"marvolen.ctl", standard_ctl() + dos({"", "rubbish that is never read"})}}},
        {"found as MARVOLEN.CTL", {{"MARVOLEN.CTL", standard_ctl()}}},
        {"found as Marvolen.Ctl", {{"Marvolen.Ctl", standard_ctl()}}},
        {"first in byte order of two spellings",
         {{"Marvolen.ctl", ctl("OTHER1.TXT", "OTHER2.TXT", "[", "]", "2", "P", "D", "A")},
          {"MARVOLEN.CTL", standard_ctl()}}},
    };
    std::vector<Case> cases;
    for (const auto& [name, files] : variants) {
        Case c;
        c.name = name;
        c.files = files;
        c.expected_stdout = kBothLogsMissing;
        cases.push_back(c);
    }
    expect_cases(cases);
}

// A line of up to 38 characters is read whole with its line end; one of 39 or more does not fit
// one read, and would shift every later value: it is refused with its line number. A last line
// without line end fits with up to 39 characters.
TEST(Startup, LongLinesAreRefused) {
    // A value is its whole line up to 4095 characters, its line end not counted.
    const std::string name60 = std::string(56, 'A') + ".LOG";
    // The four characters of ".LOG" count too: 4091 + 4 = 4095 is the longest value accepted, and
    // 4092 + 4 = 4096 the shortest one refused.
    const std::string name4095 = std::string(4091, 'A') + ".LOG";
    const std::string name4096 = std::string(4092, 'A') + ".LOG";
    const std::string name5000 = std::string(4996, 'A') + ".LOG";
    const std::string text4096(4096, 'D');
    // The number of the refused line is appended as text. Spelled out here, while UnworkableValues
    // uses the constant for the same message.
    const std::string invalid = "Ongeldige waarde in configuratiefile op regel ";
    expect_rows({
        {.name = "a log name of 60 characters is read whole",
         .files = {{"marvolen.ctl",
                    ctl(name60, "LOG2.TXT", "[", "]", "2", "P", "D", "AREAS.LST")}},
         .out = std::string(kBanner) + missing_file(name60) + missing_file("LOG2.TXT")},
        {.name = "4095 characters are read whole",
         .files = {{"marvolen.ctl",
                    ctl(name4095, "LOG2.TXT", "[", "]", "2", "P", "D", "AREAS.LST")}},
         .out = std::string(kBanner) + missing_file(name4095) + missing_file("LOG2.TXT")},
        {.name = "4096 characters in line 1",
         .files = {{"marvolen.ctl",
                    ctl(name4096, "LOG2.TXT", "[", "]", "2", "P", "D", "AREAS.LST")}},
         .out = invalid + "1",
         .exit = 1},
        {.name = "a log name of 5,000 characters",
         .files = {{"marvolen.ctl",
                    ctl(name5000, "LOG2.TXT", "[", "]", "2", "P", "D", "AREAS.LST")}},
         .out = invalid + "1",
         .exit = 1},
        {.name = "4096 characters with bare LF",
         .files = {{"marvolen.ctl",
                    unix_lines({name4096, "LOG2.TXT", "[", "]", "2", "P", "D", "AREAS.LST"})}},
         .out = invalid + "1",
         .exit = 1},
        {.name = "a longer line 1 and its rest",
         .files = {{"marvolen.ctl",
                    ctl(name4096 + "LOG2.TXT", "geen", "[", "]", "2", "P", "D", "AREAS.LST")}},
         .out = invalid + "1",
         .exit = 1},
        {.name = "4096 characters in line 7",
         .args = {"all"},
         .files = {{"marvolen.ctl",
                    ctl("LOG1.TXT", "LOG2.TXT", "[", "]", "2", "P", text4096, "AREAS.LST")},
                   {"AREAS.LST", ""}},
         .out = invalid + "7",
         .exit = 1},
        {.name = "the first offending line is named: line 3 before a long line 6",
         .files = {{"marvolen.ctl",
                    ctl("LOG1.TXT", "LOG2.TXT", "[[", "]", "2", text4096, "D", "AREAS.LST")}},
         .out = invalid + "3",
         .exit = 1},
        {.name = "a long line 2 before a bad line 5",
         .files = {{"marvolen.ctl",
                    ctl("LOG1.TXT", text4096, "[", "]", "4", "P", "D", "AREAS.LST")}},
         .out = invalid + "2",
         .exit = 1},
        {.name = "4095 characters in line 7 leave the area list in place",
         .args = {"all"},
         .files = {{"marvolen.ctl", ctl("LOG1.TXT", "LOG2.TXT", "[", "]", "2", "P",
                                        text4096.substr(1), "AREAS.LST")},
                   {"AREAS.LST", ""}},
         .out = std::string(kBanner) + "Invoegen counters voor: \n" + "\n"},
        {.name = "a last line of 4095 characters without line end fits",
         .args = {"all"},
         .files = {{"marvolen.ctl",
                    dos({"LOG1.TXT", "LOG2.TXT", "[", "]", "2", "P", "D"}) + name4095}},
         .out = std::string(kBanner) + missing_file(name4095),
         .exit = 1},
        {.name = "a last line of 4096 characters without line end does not",
         .args = {"all"},
         .files = {{"marvolen.ctl",
                    dos({"LOG1.TXT", "LOG2.TXT", "[", "]", "2", "P", "D"}) + name4096}},
         .out = invalid + "8",
         .exit = 1},
    });
}

// Only the first argument counts, compared with "all" and "strip" ignoring the case of A-Z.
// Each mode shows itself by what it prints: the log mode looks for its logs, the bulk modes for
// the area list (missing: exit 1), and with an empty area list each prints its own header.
TEST(Startup, ModeSelection) {
    // The log mode is also the fallback: an argument that is neither "all" nor "strip" selects it
    // without any error message.
    enum class Mode { log, all, strip };
    // The near misses add or drop a character or put a blank in front, so a comparison by prefix
    // or after trimming would fail. The rows with two arguments show that the second is ignored,
    // even when it names a mode itself.
    const struct {
        std::vector<std::string> args;
        Mode mode;
    } rows[] = {
        {{}, Mode::log},
        {{""}, Mode::log},
        {{"all2"}, Mode::log},
        {{"--", "-all"}, Mode::log},
        {{"allx"}, Mode::log},
        {{" all"}, Mode::log},
        {{"status"}, Mode::log},
        {{"stri"}, Mode::log},
        {{"strips"}, Mode::log},
        {{"status", "all"}, Mode::log},
        {{"all"}, Mode::all},
        {{"ALL"}, Mode::all},
        {{"All"}, Mode::all},
        {{"aLl"}, Mode::all},
        {{"all", "strip"}, Mode::all},
        {{"strip"}, Mode::strip},
        {{"STRIP"}, Mode::strip},
        {{"Strip"}, Mode::strip},
        {{"Strip", "all"}, Mode::strip},
    };
    std::vector<Case> cases;
    for (const auto& r : rows) {
        // The quotes keep an empty argument and a leading blank visible in the case name. A row
        // without arguments adds nothing here.
        std::string shown;
        for (const auto& a : r.args) shown += "'" + a + "' ";
        // One run cannot tell the three modes apart. Without the area list both bulk modes print
        // the same message and differ only from the log mode; with an empty one their headers tell
        // them from each other. The 19 rows therefore give 38 cases.
        for (bool area_list : {false, true}) {
            Case c;
            c.name = shown + (area_list ? "with an empty area list" : "without area list");
            c.args = r.args;
            c.files = {{"marvolen.ctl", standard_ctl()}};
            // Present but empty: the bulk mode finds its list, prints its header and has no area
            // to work on.
            if (area_list) c.files["AREAS.LST"] = "";
            switch (r.mode) {
            // The log mode does not look at the area list, so both runs of a row expect the same
            // text and exit code.
            case Mode::log:
                c.expected_stdout = kBothLogsMissing;
                break;
            case Mode::all:
            case Mode::strip:
                c.expected_stdout = std::string(kBanner);
                // A missing list ends the run after the banner, before any header. The break
                // leaves the switch, and the case is still added below.
                if (!area_list) {
                    c.expected_stdout += missing_file("AREAS.LST");
                    c.expected_exit = 1;
                    break;
                }
                c.expected_stdout +=
                    r.mode == Mode::all ? messages::kAllHeader : messages::kStripHeader;
                // The empty line that closes a bulk run is printed even when the list names no
                // area.
                c.expected_stdout += "\n";
                break;
            }
            cases.push_back(c);
        }
    }
    expect_cases(cases);
}

// The second log is switched off only by the whole text "geen" in any case.
TEST(Startup, SecondLog) {
    struct Logs {
        std::string name;
        std::string first, second;
        e2e::FileTree logs;
        std::string after_banner;
    };
    const Logs rows[] = {
        {"geen", "LOG1.TXT", "geen", {}, missing_file("LOG1.TXT")},
        {"GEEN", "LOG1.TXT", "GEEN", {}, missing_file("LOG1.TXT")},
        {"Geen", "LOG1.TXT", "Geen", {}, missing_file("LOG1.TXT")},
        {"gEeN", "LOG1.TXT", "gEeN", {}, missing_file("LOG1.TXT")},
        {"geen after a scanned first log", "LOG1.TXT", "geen", {{"LOG1.TXT", ""}},
         empty_scan("LOG1.TXT")},
        {"'geen ' is a file name", "LOG1.TXT", "geen ", {},
         missing_file("LOG1.TXT") + missing_file("geen ")},
        {"'geen ' is scanned when it exists", "LOG1.TXT", "geen ", {{"geen ", ""}},
         missing_file("LOG1.TXT") + empty_scan("geen ")},
        {"' geen' is a file name", "LOG1.TXT", " geen", {},
         missing_file("LOG1.TXT") + missing_file(" geen")},
        {"'geenx' is a file name", "LOG1.TXT", "geenx", {},
         missing_file("LOG1.TXT") + missing_file("geenx")},
        {"an empty second log", "LOG1.TXT", "", {}, missing_file("LOG1.TXT") + missing_file("")},
        {"geen as the first log is a file name", "geen", "LOG2.TXT", {},
         missing_file("geen") + missing_file("LOG2.TXT")},
        {"first log missing, second scanned", "LOG1.TXT", "LOG2.TXT", {{"LOG2.TXT", ""}},
         missing_file("LOG1.TXT") + empty_scan("LOG2.TXT")},
        {"both scanned", "LOG1.TXT", "LOG2.TXT", {{"LOG1.TXT", ""}, {"LOG2.TXT", ""}},
         empty_scan("LOG1.TXT") + empty_scan("LOG2.TXT")},
        {"a log name is not trimmed", "LOG1.TXT ", "\tLOG2.TXT", {{"LOG1.TXT", ""}, {"LOG2.TXT", ""}},
         missing_file("LOG1.TXT ") + missing_file("\tLOG2.TXT")},
        {"logs found ignoring case", "log1.txt", "Log2.Txt", {{"LOG1.TXT", ""}, {"log2.txt", ""}},
         empty_scan("log1.txt") + empty_scan("Log2.Txt")},
    };
    std::vector<Case> cases;
    for (const auto& r : rows) {
        Case c;
        c.name = r.name;
        // This assignment replaces the whole tree, so it has to come before marvolen.ctl is added,
        // or the configuration would be lost.
        c.files = r.logs;
        c.files["marvolen.ctl"] =
            ctl(r.first, r.second, "[", "]", "2", "PATHS.LST", "Geen beschrijving", "AREAS.LST");
        c.expected_stdout = std::string(kBanner) + r.after_banner;
        // Windows drops a blank at the end of a name: such a name finds the file without it.
        c.posix_only = !r.logs.empty() && (r.first.ends_with(' ') || r.second.ends_with(' '));
        cases.push_back(c);
    }
    expect_cases(cases);
}

// A log that is a directory or a FIFO is missing, not an empty log.
TEST(Startup, LogsThatAreNoFiles) {
    // A directory, a link to one and a link to nothing print exactly what absent logs print, and
    // the run still ends with 0. The followed link is reported as LOG1.TXT, the configured name,
    // not by the name of its target.
    expect_rows({
        {.name = "directories",
         .files = {{"marvolen.ctl", standard_ctl()}},
         .dirs = {"LOG1.TXT", "LOG2.TXT"},
         .out = kBothLogsMissing},
        {.name = "a link to a directory and a dangling link",
         .files = {{"marvolen.ctl", standard_ctl()}},
         .dirs = {"LOGS"},
         .links = {{"LOG1.TXT", "@DIR@/LOGS"}, {"LOG2.TXT", "@DIR@/NOWHERE.TXT"}},
         .out = kBothLogsMissing},
        {.name = "a link to a regular log is followed",
         .files = {{"marvolen.ctl", standard_ctl()}, {"LOGS/REAL.LOG", ""}},
         .links = {{"LOG1.TXT", "@DIR@/LOGS/REAL.LOG"}},
         .out = std::string(kBanner) + empty_scan("LOG1.TXT") + missing_file("LOG2.TXT")},
    });
}

// Leaves open the three lines whose paths the mapping rows vary. Rows for the log mode can omit
// the area list, as that mode does not open it.
std::string drive_ctl(std::string_view first, std::string_view second,
                      std::string_view area_list = "AREAS.LST") {
    return ctl(first, second, "[", "]", "2", "PATHS.LST", "Geen beschrijving", area_list);
}

// Pass the capital letter: the note and the variable name use it even when the path was written
// with a small one, as with "e:MAILER.LOG". Each note ends its own line, so notes for several
// drives are joined in the order in which the paths are tried.
std::string unmapped(char letter) {
    return std::string("marvolen: schijf ") + letter + ": is niet gekoppeld (zet MARVOLEN_DRIVE_" +
           letter + ")\n";
}

// Messages show the DOS path as configured; the host path is only used to open the file.
TEST(Startup, DriveMapping) {
    // "c:logs/Board.Log" shows that the backslash after the colon may be absent and that forward
    // slashes work. D: and d: are one drive, hence a single note for two logs. In the row with two
    // unmapped drives both log files lie in the case directory, to which C: is mapped, so falling
    // back to either would find them and fail the row. An unmapped drive counts as a missing file:
    // exit code 0 for logs, 1 for the area list.
    expect_rows({
        {.name = "mapped drive, directory and names in other letters",
         .env = {{"MARVOLEN_DRIVE_C", "@DIR@/board"}},
         .files = {{"marvolen.ctl", drive_ctl("C:\\LOGS\\MAILER.LOG", "c:logs/Board.Log")},
                   {"board/logs/mailer.log", ""},
                   {"board/logs/BOARD.LOG", ""}},
         .out = std::string(kBanner) + empty_scan("C:\\LOGS\\MAILER.LOG") +
                            empty_scan("c:logs/Board.Log")},
        {.name = "mapped drive, missing log",
         .env = {{"MARVOLEN_DRIVE_C", "@DIR@/board"}},
         .files = {{"marvolen.ctl", drive_ctl("C:\\LOGS\\MAILER.LOG", "geen")},
                   {"board/logs/other.log", ""}},
         .out = std::string(kBanner) + missing_file("C:\\LOGS\\MAILER.LOG")},
        {.name = "unmapped drive noted once",
         .files = {{"marvolen.ctl", drive_ctl("D:\\LOGS\\MAILER.LOG", "d:\\LOGS\\BOARD.LOG")}},
         .out = std::string(kBanner) + missing_file("D:\\LOGS\\MAILER.LOG") +
                            missing_file("d:\\LOGS\\BOARD.LOG"),
         .err = unmapped('D')},
        {.name = "two unmapped drives, never the current directory",
         .env = {{"MARVOLEN_DRIVE_C", "@DIR@"}},
         .files = {{"marvolen.ctl", drive_ctl("e:MAILER.LOG", "D:\\BOARD.LOG")},
                   {"MAILER.LOG", ""},
                   {"BOARD.LOG", ""}},
         .out =
             std::string(kBanner) + missing_file("e:MAILER.LOG") + missing_file("D:\\BOARD.LOG"),
         .err = unmapped('E') + unmapped('D')},
        {.name = "the variable is named with the capital letter",
         .env = {{"MARVOLEN_DRIVE_c", "@DIR@"}},
         .files = {{"marvolen.ctl", drive_ctl("c:\\MAILER.LOG", "geen")}, {"MAILER.LOG", ""}},
         .out = std::string(kBanner) + missing_file("c:\\MAILER.LOG"),
         .err = unmapped('C')},
        {.name = "area list on a mapped drive",
         .args = {"ALL"},
         .env = {{"MARVOLEN_DRIVE_C", "@DIR@/board"}},
         .files = {{"marvolen.ctl", drive_ctl("LOG1.TXT", "geen", "C:\\BBS\\AREAS.LST")},
                   {"board/Bbs/Areas.Lst", ""}},
         .out = std::string(kBanner) + "Invoegen counters voor: \n" + "\n"},
        {.name = "area list on an unmapped drive",
         .args = {"strip"},
         .files = {{"marvolen.ctl", drive_ctl("LOG1.TXT", "geen", "Q:\\BBS\\AREAS.LST")}},
         .out = std::string(kBanner) + missing_file("Q:\\BBS\\AREAS.LST"),
         .err = unmapped('Q'),
         .exit = 1},
    });
}

}  // namespace
