// Which line of a list is a file's entry, and where its counter field stands. The entry is the
// first line that begins with the file's name, letters compared without regard to case; the
// field stands at column 14 behind a name padded to it, else right behind the name and its
// blanks. The lists are shaped like those boards have: the 13-column layout, names padded with
// two blanks, tabs, long names, LF line ends and the bytes of a DOS code page.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "harness.h"
#include "text/messages.h"

namespace {

namespace messages = marvolen::messages;
using namespace std::string_literals;
using e2e::Case;
using e2e::dos;
using e2e::unix_lines;
using marvolen::messages::kAllHeader;
using marvolen::messages::kStripHeader;

const std::string kList = "C/FILES/FILES.BBS";  // C:\FILES\FILES.BBS
const std::string kBackup = "C/FILES/FILES.BAK";

std::string board_ctl(std::string_view digits = "2") {
    return e2e::ctl("LOG.TXT", "geen", "[", "]", digits, "PATHS.LST", "Geen beschrijving",
                    "AREAS.LST");
}

// A log of Sent lines, each ending right behind its name.
std::string sent(const std::vector<std::string>& names) {
    std::string log;
    for (const auto& name : names) log += "Sent C:\\FILES\\" + name + "\r\n";
    return log;
}

std::string scan_output(const std::string& printed) {
    return e2e::kBanner + messages::reading_log("LOG.TXT") + printed + "\n\n";
}

std::string walk_output(std::string_view header) {
    return e2e::kBanner + std::string(header) + "\nC:\\FILES\\FILES.BBS\n";
}

// One list before and after a run: the log mode when `mode` is empty, else `all` or `strip`.
struct ListRow {
    std::string name;
    std::string mode;
    std::string log;
    std::string before;
    std::string printed;  // by the log mode, between the scan's header and its end
    std::string after;
    std::string digits = "2";
};

Case list_case(const ListRow& row) {
    Case c;
    c.name = row.name;
    if (!row.mode.empty()) c.args = {row.mode};
    c.env = {{"MARVOLEN_DRIVE_C", "@DIR@/C"}};
    c.files = {{"marvolen.ctl", board_ctl(row.digits)},
               {"AREAS.LST", dos({"C:\\FILES\\"})},
               {"LOG.TXT", row.log},
               {kList, row.before}};
    if (row.mode.empty())
        c.expected_stdout = scan_output(row.printed);
    else
        c.expected_stdout = walk_output(row.mode == "all" ? kAllHeader : kStripHeader);
    if (row.after != row.before) c.changed = {{kList, row.after}};
    c.gone = {kBackup};
    return c;
}

void expect_rows(const std::vector<ListRow>& rows) {
    for (const auto& row : rows) e2e::expect_case(list_case(row));
}

// A download in the log mode.
ListRow download(std::string name, std::string log, std::string before, std::string printed,
                 std::string after) {
    return {std::move(name), "", std::move(log), std::move(before), std::move(printed),
            std::move(after)};
}

// A name that ends another name, or stands in its description, is not that entry's name.
TEST(Entries, OnlyALineThatBeginsWithTheNameIsTheEntry) {
    const std::string long_line =
        "LIJST.TXT    " + std::string(498, '-') + "FOO.ZIP      [03] Staart";
    expect_rows({
        download("C.doc after BASIC.doc, which ends in it", sent({"C.doc"}),
                 dos({"BASIC.doc    [03] Microsoft BASIC, zie ook C.doc",
                      "C.doc        Kernighan en Ritchie"}),
                 "C.doc        [01] Kernighan en Ritchie\n",
                 dos({"BASIC.doc    [03] Microsoft BASIC, zie ook C.doc",
                      "C.doc        [01] Kernighan en Ritchie"})),
        download("m.zip after bjralarm.zip, two blanks behind each name", sent({"m.zip"}),
                 dos({"bjralarm.zip  12/15/2010 08:24 PM", "m.zip  12/16/2010 09:01 AM"}),
                 "m.zip  [01] 12/16/2010 09:01 AM\n",
                 dos({"bjralarm.zip  12/15/2010 08:24 PM", "m.zip  [01] 12/16/2010 09:01 AM"})),
        download("keys.zip after gl_keys.zip, a tab behind each name", sent({"keys.zip"}),
                 dos({"gl_keys.zip\tSleutels voor GL", "keys.zip\tToetsenbordhulp"}),
                 "keys.zip\t[01] Toetsenbordhulp\n",
                 dos({"gl_keys.zip\tSleutels voor GL", "keys.zip\t[01] Toetsenbordhulp"})),
        download("TV.doc after OBJECTV.doc, in an LF list with bytes over 127", sent({"TV.doc"}),
                 unix_lines({"OBJECTV.doc  Objecten in C++ \x82\x8a",
                             "TV.doc       Televisie en radio \xe1"}),
                 "TV.doc       [01] Televisie en radio \xe1\n",
                 unix_lines({"OBJECTV.doc  Objecten in C++ \x82\x8a",
                             "TV.doc       [01] Televisie en radio \xe1"})),
        download("the name in an earlier description and behind a blank or tab", sent({"FOO.ZIP"}),
                 dos({"ARJ.EXE      Pakt FOO.ZIP uit", " FOO.ZIP      hoort erbij",
                      "\tFOO.ZIP      ook", "FOO.ZIP      Foo"}),
                 "FOO.ZIP      [01] Foo\n",
                 dos({"ARJ.EXE      Pakt FOO.ZIP uit", " FOO.ZIP      hoort erbij",
                      "\tFOO.ZIP      ook", "FOO.ZIP      [01] Foo"})),
        download("the name beginning the rest of a line longer than one read", sent({"FOO.ZIP"}),
                 dos({long_line, "FOO.ZIP      [07] Foo"}), "FOO.ZIP      [08] Foo\n",
                 dos({long_line, "FOO.ZIP      [08] Foo"})),
        // Only A to Z are letters: 0x84 and 0x8E are two bytes, whatever a code page makes of
        // them.
        download("bytes over 127 are compared as they are",
                 sent({"\x84" "lbum.zip", "\x8e" "lbum.zip"}),
                 dos({"\x8e" "LBUM.ZIP    [02] Foto's"}), "\x8e" "LBUM.ZIP    [03] Foto's\n",
                 dos({"\x8e" "LBUM.ZIP    [03] Foto's"})),
        download("upper and lower case in both", sent({"Foo.Zip", "fOO.zIP"}),
                 dos({"foo.ZIP      [07] Foo"}), "foo.ZIP      [08] Foo\nfoo.ZIP      [09] Foo\n",
                 dos({"foo.ZIP      [09] Foo"})),
        // The log's name is taken whole, not cut to the eight characters of DOS.
        download("a name of 13 characters is its own, not its 8.3 cut", sent({"ABCDEFGHI.ZIP"}),
                 dos({"ABCDEFGHI.ZIP Dertien tekens", "ABCDEFGH.ZIP [04] Twaalf tekens"}),
                 "ABCDEFGHI.ZIP [01] Dertien tekens\n",
                 dos({"ABCDEFGHI.ZIP [01] Dertien tekens", "ABCDEFGH.ZIP [04] Twaalf tekens"})),
    });
}

// Where a log line ends right behind the name, or a blank follows it, the name ends there.
TEST(Entries, NamesWithoutExtensionAreCounted) {
    const std::string before = dos({
        "DNS          [02] Naamdienst",
        "FIDO.ZIP     [04] Het net, ingepakt",
        "FIDO         Het net",
        "TCPBOOK      [10] Boek over TCP/IP",
        "GO.C         C-bron",
    });
    const std::string after = dos({
        "DNS          [03] Naamdienst",
        "FIDO.ZIP     [04] Het net, ingepakt",
        "FIDO         [02] Het net",
        "TCPBOOK      [11] Boek over TCP/IP",
        "GO.C         [01] C-bron",
    });
    expect_rows({
        download("DNS, FIDO, TCPBOOK and GO.C at the ends of their log lines",
                 sent({"DNS", "FIDO", "TCPBOOK", "GO.C", "FIDO 1200 cps"}), before,
                 "DNS          [03] Naamdienst\n"
                 "FIDO         [01] Het net\n"
                 "TCPBOOK      [11] Boek over TCP/IP\n"
                 "GO.C         [01] C-bron\n"
                 "FIDO         [02] Het net\n",
                 after),
        download("a bracket line whose name is followed by two blanks",
                 "[1] Download [ZM] C:\\FILES\\FIDO  1200 cps\r\n", before,
                 "FIDO         [01] Het net\n",
                 dos({"DNS          [02] Naamdienst", "FIDO.ZIP     [04] Het net, ingepakt",
                      "FIDO         [01] Het net", "TCPBOOK      [10] Boek over TCP/IP",
                      "GO.C         C-bron"})),
    });
}

// A field is the opener and then digits or blanks, one digit at least; only that is raised.
// Everything else at the field's place is description, and the download puts a new field in
// front of it; a second download raises that one.
TEST(Entries, DownloadsCountAtTheFieldPlace) {
    const std::string long_text(600, 'x');
    const std::string long_entry = "LANG.TXT\t" + long_text;
    // The first piece of the line is 511 characters; it is printed and written back alone.
    const std::string long_counted = "LANG.TXT\t[01] " + long_text;
    const std::string long_raised = "LANG.TXT\t[02] " + long_text;
    expect_rows({
        download("two blanks behind the name", sent({"rcd30.zip", "RCD30.ZIP"}),
                 dos({"rcd30.zip  12/15/2010 08:24 PM"}),
                 "rcd30.zip  [01] 12/15/2010 08:24 PM\nrcd30.zip  [02] 12/15/2010 08:24 PM\n",
                 dos({"rcd30.zip  [02] 12/15/2010 08:24 PM"})),
        download("a tab behind the name", sent({"keys.zip", "keys.zip"}),
                 dos({"keys.zip\tToetsen"}), "keys.zip\t[01] Toetsen\nkeys.zip\t[02] Toetsen\n",
                 dos({"keys.zip\t[02] Toetsen"})),
        download("a name of 12 and one blank", sent({"ABCDEFGH.ZIP", "ABCDEFGH.ZIP"}),
                 dos({"ABCDEFGH.ZIP Twaalf"}),
                 "ABCDEFGH.ZIP [01] Twaalf\nABCDEFGH.ZIP [02] Twaalf\n",
                 dos({"ABCDEFGH.ZIP [02] Twaalf"})),
        download("a blank-padded count behind a tab", sent({"FOO.ZIP"}),
                 dos({"FOO.ZIP\t[ 7] Spel"}), "FOO.ZIP\t[08] Spel\n", dos({"FOO.ZIP\t[08] Spel"})),
        download("a count in the two-blank layout", sent({"rcd30.zip"}),
                 dos({"rcd30.zip  [09] 12/15/2010"}), "rcd30.zip  [10] 12/15/2010\n",
                 dos({"rcd30.zip  [10] 12/15/2010"})),
        download("a description beginning with the opener, in the two-blank layout",
                 sent({"rcd31.zip"}), dos({"rcd31.zip  [Nieuw] 12/15/2010"}),
                 "rcd31.zip  [01] [Nieuw] 12/15/2010\n",
                 dos({"rcd31.zip  [01] [Nieuw] 12/15/2010"})),
        download("the name alone, a last line without line end", sent({"FOO.ZIP"}),
                 dos({"BAR.ZIP      [03] Bar"}) + "FOO.ZIP",
                 "FOO.ZIP      [01] Geen beschrijving\n",
                 dos({"BAR.ZIP      [03] Bar", "FOO.ZIP      [01] Geen beschrijving"})),
        download("the name and a tab alone", sent({"FOO.ZIP"}), dos({"FOO.ZIP\t"}),
                 "FOO.ZIP\t[01] Geen beschrijving\n", dos({"FOO.ZIP\t[01] Geen beschrijving"})),
        download("the first piece of a long entry gets the field and nothing else",
                 sent({"LANG.TXT", "LANG.TXT"}), dos({long_entry, "KORT.TXT     Kort"}),
                 long_counted.substr(0, 516) + long_raised.substr(0, 511),
                 dos({long_raised, "KORT.TXT     Kort"})),
    });
}

// Each line through `all`, the result through `strip` and through `all` once more, which
// leaves it alone.
struct PlaceRow {
    std::string name;
    std::string before;
    std::string counted;   // after `all`
    std::string stripped = {};  // after `strip` of that; empty: the line as before
    std::string digits = "2";
};

void expect_places(const std::vector<PlaceRow>& rows) {
    for (const PlaceRow& row : rows) {
        const std::string& stripped = row.stripped.empty() ? row.before : row.stripped;
        expect_rows({
            {row.name + ": all", "all", "", row.before, "", row.counted, row.digits},
            {row.name + ": strip after all", "strip", "", row.counted, "", stripped, row.digits},
            {row.name + ": all again", "all", "", row.counted, "", row.counted, row.digits},
        });
    }
}

TEST(FieldPlace, LayoutsOfTheNameColumn) {
    expect_places({
        {"13 columns", dos({"FOO.ZIP      Spel"}), dos({"FOO.ZIP      [00] Spel"})},
        {"two blanks", dos({"rcd30.zip  12/15/2010 08:24 PM"}),
         dos({"rcd30.zip  [00] 12/15/2010 08:24 PM"})},
        // A name of 12 and a blank fill the name column: the field goes to column 14.
        {"two blanks behind a name of 12", dos({"bjralarm.zip  12/15/2010 08:24 PM"}),
         dos({"bjralarm.zip [00]  12/15/2010 08:24 PM"})},
        {"two blanks behind a name of 11", dos({"rcd300a.zip  12/15/2010"}),
         dos({"rcd300a.zip  [00] 12/15/2010"})},
        {"one blank", dos({"FOO.ZIP Spel"}), dos({"FOO.ZIP [00] Spel"})},
        {"blanks past the column", dos({"FOO.ZIP          Spel"}),
         dos({"FOO.ZIP      [00]     Spel"})},
        {"a tab", dos({"keys.zip\tToetsenbordhulp"}), dos({"keys.zip\t[00] Toetsenbordhulp"})},
        {"two tabs", dos({"keys.zip\t\tToetsen"}), dos({"keys.zip\t\t[00] Toetsen"})},
        {"a blank and a tab", dos({"FOO.ZIP \tSpel"}), dos({"FOO.ZIP \t[00] Spel"})},
        {"a tab ending the name column", dos({"FOO.ZIP     \tSpel"}),
         dos({"FOO.ZIP     \t[00] Spel"})},
        {"a CR before the line end", dos({"FOO.ZIP      Spel\r"}),
         dos({"FOO.ZIP      [00] Spel\r"})},
    });
}

TEST(FieldPlace, LongAndShortNames) {
    expect_places({
        {"a name of 16", dos({"verylongname.zip A long name"}),
         dos({"verylongname.zip [00] A long name"})},
        {"a name of 13", dos({"ABCDEFGHI.ZIP Dertien tekens"}),
         dos({"ABCDEFGHI.ZIP [00] Dertien tekens"})},
        {"a name of 12", dos({"ABCDEFGH.ZIP Twaalf tekens"}),
         dos({"ABCDEFGH.ZIP [00] Twaalf tekens"})},
        // Lines that all completes keep their new description.
        {"a name of 16 alone", dos({"LONGFILENAME.TXT"}),
         dos({"LONGFILENAME.TXT [00] Geen beschrijving"}),
         dos({"LONGFILENAME.TXT Geen beschrijving"})},
        {"a name of 16 and blanks", dos({"LONGFILENAME.TXT   "}),
         dos({"LONGFILENAME.TXT   [00] Geen beschrijving"}),
         dos({"LONGFILENAME.TXT   Geen beschrijving"})},
        {"a name of 13 and a blank", dos({"ABCDEFGHI.ZIP "}),
         dos({"ABCDEFGHI.ZIP [00] Geen beschrijving"}), dos({"ABCDEFGHI.ZIP Geen beschrijving"})},
        {"a name of 12 alone", dos({"FOOBAR12.ZIP"}), dos({"FOOBAR12.ZIP [00] Geen beschrijving"}),
         dos({"FOOBAR12.ZIP Geen beschrijving"})},
        {"a name of 12 and a blank", dos({"FOOBAR12.ZIP "}), dos({"FOOBAR12.ZIP [00] "})},
        {"a name and blanks short of the column", dos({"FOO.ZIP   "}),
         dos({"FOO.ZIP      [00] Geen beschrijving"}), dos({"FOO.ZIP      Geen beschrijving"})},
        {"a name and a CR", dos({"BAZ.ZIP\r"}), dos({"BAZ.ZIP\r[00] Geen beschrijving"}),
         dos({"BAZ.ZIP\rGeen beschrijving"})},
        {"a name alone as the last line", "FOO.ZIP", dos({"FOO.ZIP      [00] Geen beschrijving"}),
         dos({"FOO.ZIP      Geen beschrijving"})},
        {"a name of 16 alone as the last line", "LONGFILENAME.TXT",
         dos({"LONGFILENAME.TXT [00] Geen beschrijving"}),
         dos({"LONGFILENAME.TXT Geen beschrijving"})},
        {"two blanks, the last line", "rcd30.zip  12/15/2010", "rcd30.zip  [00] 12/15/2010"},
    });
}

// A field must stand whole in the first read of its line (511 characters): where it would not,
// the line gets none, so that a second run finds nothing to add and strip nothing to take.
TEST(FieldPlace, NoFieldWhereTheFirstReadWouldCutIt) {
    const std::string fits = "FOO.ZIP\t" + std::string(498, ' ');  // the field at 506..510
    const std::string cut = "FOO.ZIP\t" + std::string(499, ' ');   // it would end at 511
    expect_places({
        {"the field ends with the first read", dos({fits + "Spel"}),
         dos({fits + "[00] Spel"})},
        {"the field would cross it", dos({cut + "Spel"}), dos({cut + "Spel"})},
        {"a heading of 509 signs", dos({std::string(509, '=')}), dos({std::string(509, '=')})},
    });
}

TEST(FieldPlace, WhatStandsAtThePlace) {
    expect_places({
        {"a description beginning with a word in brackets", dos({"NEW.ZIP      [Nieuw] Spel"}),
         dos({"NEW.ZIP      [00] [Nieuw] Spel"})},
        {"a digit and the closer", dos({"TWO.ZIP      [1] Een"}),
         dos({"TWO.ZIP      [00] [1] Een"})},
        {"a sign", dos({"MIN.ZIP      [-5] Min"}), dos({"MIN.ZIP      [00] [-5] Min"})},
        {"a tab among the digits", dos({"TAB.ZIP      [\t7] Tab"}),
         dos({"TAB.ZIP      [00] [\t7] Tab"})},
        {"blanks only", dos({"LEEG.ZIP     [  ] Leeg"}), dos({"LEEG.ZIP     [00] [  ] Leeg"})},
        {"a word in brackets behind two blanks", dos({"rcd31.zip  [Nieuw] x"}),
         dos({"rcd31.zip  [00] [Nieuw] x"})},
        // Fields written by other tools, and fields in other layouts, stay; strip takes them out.
        {"a blank-padded count", dos({"OLD.ZIP      [ 7] Old"}), dos({"OLD.ZIP      [ 7] Old"}),
         dos({"OLD.ZIP      Old"})},
        {"a count padded behind", dos({"OLD.ZIP      [7 ] Old"}), dos({"OLD.ZIP      [7 ] Old"}),
         dos({"OLD.ZIP      Old"})},
        {"a field behind two blanks", dos({"rcd30.zip  [04] 12/15/2010"}),
         dos({"rcd30.zip  [04] 12/15/2010"}), dos({"rcd30.zip  12/15/2010"})},
        {"a field behind a tab", dos({"keys.zip\t[12] Toetsen"}), dos({"keys.zip\t[12] Toetsen"}),
         dos({"keys.zip\tToetsen"})},
        {"a field behind a long name", dos({"verylongname.zip [ 3] A long name"}),
         dos({"verylongname.zip [ 3] A long name"}), dos({"verylongname.zip A long name"})},
        // Three digits: a field of two is text.
        {"two digits where three are wanted", dos({"FOO.ZIP      [07] Spel"}),
         dos({"FOO.ZIP      [000] [07] Spel"}), "", "3"},
        {"three digits, two of them blanks", dos({"FOO.ZIP      [  7] Spel"}),
         dos({"FOO.ZIP      [  7] Spel"}), dos({"FOO.ZIP      Spel"}), "3"},
        {"three digits behind two blanks", dos({"rcd30.zip  12/15/2010"}),
         dos({"rcd30.zip  [000] 12/15/2010"}), "", "3"},
    });
}

// Every line that does not begin with a blank or a tab has a name, a heading too; its first
// word is the name.
TEST(FieldPlace, HeadingsAndContinuations) {
    expect_places({
        {"a heading", dos({"=== Spellen ==="}), dos({"=== [00] Spellen ==="})},
        {"a heading of one word", dos({"--------------------"}),
         dos({"-------------------- [00] Geen beschrijving"}),
         dos({"-------------------- Geen beschrijving"})},
        {"a continuation behind a tab", dos({"\t[07] Vervolg"}), dos({"\t[07] Vervolg"})},
        {"a continuation behind blanks", dos({"             [07] Vervolg"}),
         dos({"             [07] Vervolg"})},
    });
}

// Worked examples of the rules, with two digits, [ and ] and the description "Geen beschrijving".
TEST(FieldPlace, Examples) {
    expect_rows({
        {"rcd30.zip in the two-blank layout", "all", "", dos({"rcd30.zip  12/15/2010 08:24 PM"}),
         "", dos({"rcd30.zip  [00] 12/15/2010 08:24 PM"})},
        {"a name of 16 and a description", "all", "", dos({"verylongname.zip A long name"}), "",
         dos({"verylongname.zip [00] A long name"})},
        {"a name of 16 alone", "all", "", dos({"LONGFILENAME.TXT"}), "",
         dos({"LONGFILENAME.TXT [00] Geen beschrijving"})},
        download("a description that begins with the opener", sent({"NEW.ZIP"}),
                 dos({"NEW.ZIP      [Nieuw] Spel"}), "NEW.ZIP      [01] [Nieuw] Spel\n",
                 dos({"NEW.ZIP      [01] [Nieuw] Spel"})),
        download("a blank-padded count", sent({"OLD.ZIP"}), dos({"OLD.ZIP      [ 7] Old"}),
                 "OLD.ZIP      [08] Old\n", dos({"OLD.ZIP      [08] Old"})),
        download("upper case in the log, lower case in the list", sent({"4FILE318.ZIP"}),
                 dos({"4file318.zip [05] x"}), "4file318.zip [06] x\n",
                 dos({"4file318.zip [06] x"})),
        download("the name in an earlier description", sent({"C.DOC"}),
                 dos({"BASIC.DOC    [03] see C.DOC", "C.DOC        [00] C"}),
                 "C.DOC        [01] C\n",
                 dos({"BASIC.DOC    [03] see C.DOC", "C.DOC        [01] C"})),
    });
}

}  // namespace
