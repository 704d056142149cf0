// The log lines that report a file sent: where each format hands the file's name on, the
// bracket line's cut, the Z-SEND filter, and what the 79-character pieces do to a name. Every
// case is seen in the file lists: what was counted, where, and what was left alone.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "harness.h"
#include "text/messages.h"

namespace {

using e2e::Case;
using e2e::FileTree;

const std::string kList = "C/FILES/FILES.BBS";  // C:\FILES\FILES.BBS
// The current directory's list: an empty key would be looked for here. Its first line begins
// with a CR, a name of no characters, which an empty key would match should one get through.
const std::string kHereList = "FILES.BBS";
// What a path taken from the wrong "32 " would reach if it ran on past its blank: the directory
// "Sent-J/32 C:\FILES\". It ends at the blank, so this list stays as it is.
const std::string kOddList = "Sent-J/32 C:/FILES/FILES.BBS";

const std::vector<std::string> kBaseList = {
    "FOO.ZIP      [07] Foo",          // 0
    "BAR.ZIP      [03] Bar",          // 1
    "NEW.ZIP      Nieuw",             // 2
    "README",                         // 3
    "READ.ME      [02] Lees mij",     // 4
    "INDEX.TXT    [01] Zie READ.ME",  // 5
    "FOO.SAV      [05] Spelstand",    // 6
    "GAME.sav     [02] Spelstand",    // 7
    "FOO.SAM.ZIP  [06] Twee punten",  // 8
};

std::string crlf_lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

// The base list with some of its lines replaced.
std::string list_with(const std::map<std::size_t, std::string>& changes) {
    std::vector<std::string> lines = kBaseList;
    for (const auto& [index, line] : changes) lines[index] = line;
    return crlf_lines(lines);
}

const std::string kFoo8 = "FOO.ZIP      [08] Foo";
const std::string kBar4 = "BAR.ZIP      [04] Bar";

Case log_case(const std::string& name, const std::string& log, const std::string& printed,
              const FileTree& changed) {
    Case c;
    c.name = name;
    c.env = {{"MARVOLEN_DRIVE_C", "@DIR@/C"}};
    c.files = {
        {"marvolen.ctl", e2e::ctl("LOG.TXT", "geen", "[", "]", "2", "PATHS.LST",
                                  "Geen beschrijving", "AREAS.LST")},
        {"PATHS.LST", e2e::dos({"Request path      : C:\\FILES\\"})},
        {"LOG.TXT", log},
        {kList, list_with({})},
        {kHereList, e2e::dos({"\r[03] Geen naam", "FOO.ZIP      [07] Foo   "})},
        {kOddList, e2e::dos({"FOO.ZIP      [02] Elders"})},
    };
    c.expected_stdout =
        e2e::kBanner + marvolen::messages::reading_log("LOG.TXT") + printed + "\n\n";
    c.changed = changed;
    return c;
}

struct LogRow {
    std::string name;
    std::string log;
    std::string printed;  // what the counting prints, between the scan's header and its end
    FileTree changed;
};

void expect_rows(const std::vector<LogRow>& rows) {
    for (const auto& row : rows)
        e2e::expect_case(log_case(row.name, row.log, row.printed, row.changed));
}

TEST(LogFormats, EachFormatHandsOnTheNameWhereItBegins) {
    const FileTree foo_counted = {{kList, list_with({{0, kFoo8}})}};
    expect_rows({
        {"bracket: the name follows the first '] ' behind the marker",
         "[1] Download [ZM] C:\\FILES\\FOO.ZIP\r\n", kFoo8 + "\n", foo_counted},
        {"dash: the name follows the first blank behind the marker",
         "12:00 Download-Z C:\\FILES\\FOO.ZIP\r\n", kFoo8 + "\n", foo_counted},
        {"lower-case sent", "File sent C:\\FILES\\FOO.ZIP\r\n", kFoo8 + "\n", foo_counted},
        {"lower-case sent at the end of a longer word", "Consent C:\\FILES\\FOO.ZIP\r\n",
         kFoo8 + "\n", foo_counted},
        {"capital Sent", "* Sent C:\\FILES\\FOO.ZIP\r\n", kFoo8 + "\n", foo_counted},
        {"J/32 sent line", "Sent-J/32 C:\\FILES\\FOO.ZIP\r\n", kFoo8 + "\n", foo_counted},
        // The path then is "Sent-J/32", up to its blank: no list of this board.
        {"J/32: an earlier '32 ' in the piece starts the name",
         "12:32 Sent-J/32 C:\\FILES\\FOO.ZIP\r\n", "", {}},
        {"DL: the two characters behind 'DL-' are passed over", "= DL-Z C:\\FILES\\FOO.ZIP\r\n",
         kFoo8 + "\n", foo_counted},
        {"DL: the '=' may stand behind 'DL-'", "DL-Z C:\\FILES\\FOO.ZIP =\r\n", kFoo8 + "\n",
         foo_counted},
        {"DL: without '=' no DL line", "DL-Z C:\\FILES\\FOO.ZIP\r\n", "", {}},
        {"Z-SEND: the name's own first character is handed over", "Z-SEND/32: FOO.ZIP\r\n",
         kFoo8 + "\n", foo_counted},
    });
}

TEST(LogFormats, BracketLineCut) {
    const FileTree foo_counted = {{kList, list_with({{0, kFoo8}})}};
    const std::string readme_counted = "README       [01] Geen beschrijving";
    expect_rows({
        {"two blanks behind the name end it", "Download [ZM] C:\\FILES\\FOO.ZIP  12.5 KB/s\r\n",
         kFoo8 + "\n", foo_counted},
        {"without two blanks the name runs to the end, line end included",
         "Download [ZM] C:\\FILES\\README\r\n", readme_counted + "\n",
         {{kList, list_with({{3, readme_counted}})}}},
        {"without two blanks single-blank text stays in the name",
         "Download [ZM] C:\\FILES\\FOO.ZIP 1.5 KB/s\r\n", "", {}},
        {"two blanks inside the brackets cut nothing", "Download [Z  M] C:\\FILES\\FOO.ZIP\r\n",
         kFoo8 + "\n", foo_counted},
        // The appended line end makes a second one behind the name; the key ends at the first.
        {"two blanks inside the brackets add a second line end",
         "Download [Z  M] C:\\FILES\\README\r\n", readme_counted + "\n",
         {{kList, list_with({{3, readme_counted}})}}},
        {"a second blank after '] ' leaves an empty name", "Download [ZM]  C:\\FILES\\FOO.ZIP\r\n",
         "", {}},
        {"the cut removes a sent line behind the name",
         "Download [ZM] C:\\FILES\\FOO.ZIP  sent C:\\FILES\\BAR.ZIP\r\n", kFoo8 + "\n",
         foo_counted},
    });
}

TEST(LogFormats, APieceOfTwoFormatsIsCountedTwice) {
    expect_rows({
        {"dash and capital Sent", "Download-Sent C:\\FILES\\FOO.ZIP\r\n",
         kFoo8 + "\nFOO.ZIP      [09] Foo\n", {{kList, list_with({{0, "FOO.ZIP      [09] Foo"}})}}},
        // The first count inserts the field; the second finds it on disk and raises it.
        {"an entry without counter: inserted, then raised", "Download-Sent C:\\FILES\\NEW.ZIP\r\n",
         "NEW.ZIP      [01] Nieuw\nNEW.ZIP      [02] Nieuw\n",
         {{kList, list_with({{2, "NEW.ZIP      [02] Nieuw"}})}}},
    });
}

TEST(LogFormats, ZSendFilter) {
    expect_rows({
        {".SA at the start of a longer extension excludes", "Z-SEND/32: FOO.SAV\r\n", "", {}},
        {"the same letters in lower case do not", "Z-SEND/32: GAME.sav\r\n",
         "GAME.sav     [03] Spelstand\n",
         {{kList, list_with({{7, "GAME.sav     [03] Spelstand"}})}}},
        {".SA inside the name excludes, whatever the extension", "Z-SEND/32: FOO.SAM.ZIP\r\n", "",
         {}},
        {".SA ahead of the marker does not", "NODE.SA Z-SEND/32: FOO.ZIP\r\n", kFoo8 + "\n",
         {{kList, list_with({{0, kFoo8}})}}},
        {"no dot behind the marker excludes", "v1.0 Z-SEND/32: README\r\n", "", {}},
    });
}

// A name ends where a blank or the line end follows it; one that reaches the end of a piece
// goes on in the next, which is still a piece of its own for the markers.
TEST(LogFormats, PiecesOf79CharactersAndTheLineEndBehindTheName) {
    const std::string readme_counted = "READ.ME      [03] Lees mij";
    expect_rows({
        {"a name crossing the 79th character goes on; the rest is a piece of its own",
         std::string(59, '-') + "Sent C:\\FILES\\FOO.ZIP Sent C:\\FILES\\BAR.ZIP\r\n",
         kFoo8 + "\n" + kBar4 + "\n", {{kList, list_with({{0, kFoo8}, {1, kBar4}})}}},
        {"a marker at the very end of a piece: the path is the next piece's",
         std::string(74, '-') + "Sent C:\\FILES\\FOO.ZIP\r\n", kFoo8 + "\n",
         {{kList, list_with({{0, kFoo8}})}}},
        {"a line of exactly 79 characters gives a name without line end",
         std::string(58, '-') + "Sent C:\\FILES\\READ.ME\r\n", readme_counted + "\n",
         {{kList, list_with({{4, readme_counted}})}}},
        // The line end behind a short extension is no part of the name; READ.ME at the end of
        // the later description of INDEX.TXT is no entry.
        {"a shorter line ends the name at its line end", "Sent C:\\FILES\\READ.ME\r\n",
         readme_counted + "\n", {{kList, list_with({{4, readme_counted}})}}},
    });
}

TEST(LogFormats, EmptyOrBlankNamesCountNothing) {
    expect_rows({
        {"Sent followed by the line end", "Sent \r\n", "", {}},
        {"Sent followed by blanks", "Sent    \r\n", "", {}},
        {"one character behind DL-", "=DL-Z\r\n", "", {}},
        {"DL- at the line end", "=DL-\r\n", "", {}},
        {"a marker at the very end of a line", std::string(74, '-') + "Sent \r\n", "", {}},
    });
}

}  // namespace
