// The bulk modes: the walk over the area list and the line rules of `all` and `strip`, run on
// whole boards.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "harness.h"
#include "text/messages.h"

namespace {

using e2e::Case;
using e2e::dos;
using marvolen::messages::kAllHeader;
using marvolen::messages::kStripHeader;

// With the defaults a zero field is "[00] ", one opener, two digits, one closer and a blank. "Geen
// beschrijving" is the text that `all` puts behind an entry with no description, so the expected
// lists below repeat it literally.
std::string board_ctl(std::string_view open = "[", std::string_view close = "]",
                      std::string_view digits = "2") {
    return e2e::ctl("LOG1.TXT", "geen", open, close, digits, "PATHS.LST", "Geen beschrijving",
                    "AREAS.LST");
}

// What a bulk run prints that reaches the end of its walk: the banner, the header, what the
// walk printed per area, and the line end the program adds at the end.
std::string walk_output(std::string_view header, std::string_view areas) {
    // Each path in `areas` brings its own line end in front and none behind, so the last path is
    // still open when the walk stops. The closing "\n" therefore belongs here and not in the area
    // strings.
    return std::string(e2e::kBanner) + std::string(header) + std::string(areas) + "\n";
}

// Drive C is mapped onto the case's own directory, which is why an area "C:\A\" in a test pairs
// with the file key "A/FILES.BBS". The control file set here is a default; a test that needs other
// settings assigns the same key again before it runs the case.
Case board_case(std::string name, std::string mode) {
    Case c;
    c.name = std::move(name);
    c.args = {std::move(mode)};
    c.env = {{"MARVOLEN_DRIVE_C", "@DIR@"}};
    c.files = {{"marvolen.ctl", board_ctl()}};
    return c;
}

// The list's path is the area line up to its last separator or drive colon, with FILES.BBS put
// behind it. So "C:\FILES\UPLOAD" without a closing backslash names the list in C:\FILES, and text
// after the last backslash drops out as a remark.
TEST(BulkAreas, EachAreaLineNamesItsList) {
    Case c = board_case("area lines of every form", "all");
    // Drive D gets a directory below that of drive C, so a "D:" line resolved against the wrong
    // drive would miss DRIVED/FILES.BBS.
    c.env["MARVOLEN_DRIVE_D"] = "@DIR@/DRIVED";
    // The lines cover a remark, a missing closing separator, a bare drive, a relative path,
    // forward slashes and a tab inside a directory name. The ";commentaar" line has no separator
    // or colon and ends the walk, so the area after it must not be reached.
    c.files["AREAS.LST"] = dos({
        "C:\\FILES\\UPLOAD\\ Uploads van bellers",
        "C:\\FILES\\UPLOAD",
        "D:",
        "UPLOAD\\",
        "C:/BBS/UPLOAD/",
        "C:\\FILES\\OUD\tNIEUW\\ Oud en nieuw",
        ";commentaar",
        "C:\\FILES\\NA\\",
    });
    c.files["FILES/UPLOAD/FILES.BBS"] = dos({"UP.ZIP       Upload"});
    c.files["FILES/FILES.BBS"] = dos({"PARENT.ZIP   Ouder"});
    c.files["DRIVED/FILES.BBS"] = dos({"DRIVE.ZIP    Schijf D"});
    c.files["UPLOAD/FILES.BBS"] = dos({"REL.ZIP      Relatief"});
    c.files["BBS/UPLOAD/FILES.BBS"] = dos({"SLASH.ZIP    Schuine strepen"});
    c.files["FILES/OUD\tNIEUW/FILES.BBS"] = dos({"TAB.ZIP      Tab in de naam"});
    // This list exists and has an entry without a counter, so a walk that went on past the
    // ";commentaar" line would show up both in the output and in the file.
    c.files["FILES/NA/FILES.BBS"] = dos({"NA.ZIP       Na het einde"});
    c.expected_stdout = walk_output(kAllHeader,
                                    "\nC:\\FILES\\UPLOAD\\FILES.BBS"
                                    "\nC:\\FILES\\FILES.BBS"
                                    "\nD:FILES.BBS"
                                    "\nUPLOAD\\FILES.BBS"
                                    "\nC:/BBS/UPLOAD/FILES.BBS"
                                    "\nC:\\FILES\\OUD\tNIEUW\\FILES.BBS");
    c.changed = {
        {"FILES/UPLOAD/FILES.BBS", dos({"UP.ZIP       [00] Upload"})},
        {"FILES/FILES.BBS", dos({"PARENT.ZIP   [00] Ouder"})},
        {"DRIVED/FILES.BBS", dos({"DRIVE.ZIP    [00] Schijf D"})},
        {"UPLOAD/FILES.BBS", dos({"REL.ZIP      [00] Relatief"})},
        {"BBS/UPLOAD/FILES.BBS", dos({"SLASH.ZIP    [00] Schuine strepen"})},
        {"FILES/OUD\tNIEUW/FILES.BBS", dos({"TAB.ZIP      [00] Tab in de naam"})},
    };
    e2e::expect_case(c);
}

TEST(BulkAreas, BlankLineEndsTheWalk) {
    for (std::string mode : {"all", "strip"}) {
        Case c = board_case("blank third area line, " + mode, mode);
        c.files["AREAS.LST"] = dos({"C:\\A\\", "C:\\B\\", "   ", "C:\\C\\"});
        // Every list pairs an entry without a counter with one that has a counter. That way each
        // mode has one line to change and one to leave alone: `all` must keep [04], and `strip`
        // must keep "Een" untouched.
        c.files["A/FILES.BBS"] = dos({"A1.ZIP       Een", "A2.ZIP       [04] Twee"});
        c.files["B/FILES.BBS"] = dos({"B1.ZIP       Drie", "B2.ZIP       [05] Vier"});
        c.files["C/FILES.BBS"] = dos({"C1.ZIP       Vijf", "C2.ZIP       [06] Zes"});
        c.expected_stdout = walk_output(mode == "all" ? kAllHeader : kStripHeader,
                                        "\nC:\\A\\FILES.BBS\nC:\\B\\FILES.BBS");
        if (mode == "all")
            c.changed = {{"A/FILES.BBS", dos({"A1.ZIP       [00] Een", "A2.ZIP       [04] Twee"})},
                         {"B/FILES.BBS", dos({"B1.ZIP       [00] Drie", "B2.ZIP       [05] Vier"})}};
        else
            c.changed = {{"A/FILES.BBS", dos({"A1.ZIP       Een", "A2.ZIP       Twee"})},
                         {"B/FILES.BBS", dos({"B1.ZIP       Drie", "B2.ZIP       Vier"})}};
        e2e::expect_case(c);
    }
}

// A list that cannot be opened is passed over with its note behind the path; an empty list
// stays an empty file.
TEST(BulkAreas, ListsThatCannotBeOpenedArePassedOver) {
    struct Row {
        std::string mode;
        std::string_view header;
        std::string a_before, a_after, b_before, b_after;
    };
    // The mode "Strip" with its capital also checks that the case of the argument does not matter.
    // In the `all` row B.ZIP is a bare name: its 5 characters are padded with 8 blanks to 13, then
    // come the field and the default description.
    const Row rows[] = {
        {"all", kAllHeader, dos({"A.ZIP        Een"}), dos({"A.ZIP        [00] Een"}),
         dos({"B.ZIP"}), dos({"B.ZIP        [00] Geen beschrijving"})},
        {"Strip", kStripHeader, dos({"A.ZIP        [12] Een"}), dos({"A.ZIP        Een"}),
         dos({"B.ZIP        [99] Twee"}), dos({"B.ZIP        Twee"})},
    };
    for (const Row& row : rows) {
        Case c = board_case("missing lists, " + row.mode, row.mode);
        // The good areas stand first and last, with the three odd ones between them. B can only
        // change if the walk goes on after a missing list, a list that cannot be opened and an
        // empty one.
        c.files["AREAS.LST"] = dos({"C:\\A\\", "C:\\WEG\\", "C:\\MAP\\", "C:\\LEEG\\", "C:\\B\\"});
        c.files["A/FILES.BBS"] = row.a_before;
        c.files["LEEG/FILES.BBS"] = "";
        c.files["B/FILES.BBS"] = row.b_before;
        // A directory takes the place of the list here, so the path exists but cannot be read as a
        // file. It must give the same note as a path that does not exist.
        c.dirs = {"MAP/FILES.BBS"};
        c.expected_stdout = walk_output(row.header,
                                        "\nC:\\A\\FILES.BBS"
                                        "\nC:\\WEG\\FILES.BBS >> Niet gevonden!"
                                        "\nC:\\MAP\\FILES.BBS >> Niet gevonden!"
                                        "\nC:\\LEEG\\FILES.BBS"
                                        "\nC:\\B\\FILES.BBS");
        c.changed = {{"A/FILES.BBS", row.a_after}, {"B/FILES.BBS", row.b_after}};
        // No backup may be left behind, not even for the empty list, and the failed open of WEG
        // must not have created a file.
        c.gone = {"A/FILES.BAK", "LEEG/FILES.BAK", "B/FILES.BAK", "WEG/FILES.BBS"};
        e2e::expect_case(c);
    }
}

TEST(BulkAreas, MissingAreaListEndsTheProgram) {
    for (std::string mode : {"all", "STRIP"}) {
        Case c = board_case("missing area list, " + mode, mode);
        // The control file names GEBIED.LST while an AREAS.LST does exist. A program that fell
        // back on the usual name would find it and walk, so the test also shows that the
        // configured name is the one used.
        c.files["marvolen.ctl"] = e2e::ctl("LOG1.TXT", "geen", "[", "]", "2", "PATHS.LST",
                                           "Geen beschrijving", "GEBIED.LST");
        c.files["AREAS.LST"] = dos({"C:\\A\\"});
        c.files["A/FILES.BBS"] = dos({"A.ZIP        [01] Een"});
        // The message comes directly behind the banner, without the header of the mode, and brings
        // its own line end. That is why walk_output() is not used. No changed files are given
        // either: the counter [01] must survive even in the STRIP run.
        c.expected_stdout = std::string(e2e::kBanner) + "\n >> Kan GEBIED.LST niet vinden \n";
        c.expected_exit = 1;
        e2e::expect_case(c);
    }
}

// An area line of 99 characters fills one read and its line end comes alone; a longer line
// is one area, and what did not fit is no area of its own.
TEST(BulkAreas, AreaLinesLongerThanARead) {
    Case c = board_case("area lines of 99 characters and more", "all");
    std::string exactly_99 = "C:\\A\\ " + std::string(93, 'a');
    std::string over_99 = "C:\\B\\ " + std::string(93, 'b') + "C:\\C\\ rest";
    // The test depends on this exact length; if someone edits the path or the padding, it should
    // stop here and not go on testing an ordinary line.
    ASSERT_EQ(exactly_99.size(), 99u);
    c.files["AREAS.LST"] = dos({exactly_99, over_99, "C:\\D\\"});
    c.files["A/FILES.BBS"] = dos({"A.ZIP        Een"});
    c.files["B/FILES.BBS"] = dos({"B.ZIP        Twee"});
    c.files["C/FILES.BBS"] = dos({"C.ZIP        Drie"});
    c.files["D/FILES.BBS"] = dos({"D.ZIP        Vier"});
    c.expected_stdout =
        walk_output(kAllHeader, "\nC:\\A\\FILES.BBS\nC:\\B\\FILES.BBS\nC:\\D\\FILES.BBS");
    c.changed = {{"A/FILES.BBS", dos({"A.ZIP        [00] Een"})},
                 {"B/FILES.BBS", dos({"B.ZIP        [00] Twee"})},
                 {"D/FILES.BBS", dos({"D.ZIP        [00] Vier"})}};
    e2e::expect_case(c);
}

// Every line that begins with a name gets a field behind it unless one stands there; a
// heading is such a line too. A line that begins with a blank or a tab continues the entry
// above it.
TEST(BulkRules, AllInsertsZeroCounters) {
    // The field goes behind the first word and the blanks that follow it, not at a fixed column:
    // "=== Spellen ===" gets it at offset 4, while "BAR.ZIP" with its 6 blanks gets it at 13. An
    // opener counts as a field only with digits behind it, so "=== [Nieuw] ===" still gets a
    // counter.
    Case c = board_case("all, every kind of line", "all");
    c.files["AREAS.LST"] = dos({"C:\\A\\", "C:\\B\\", "C:\\C\\", "C:\\D\\"});
    // FOOBAR12.ZIP and FOOBAR13.ZIP differ by one blank at the end. The first is a bare name of 12
    // characters, so it gets one blank of padding, the field and the default description. The
    // second already has its blank and gets only the field, with an empty description behind it.
    c.files["A/FILES.BBS"] = dos({
        " Vervolg zonder teller",
        "",
        "FOO.ZIP      [07] Spel",
        "BAR.ZIP      Een spel",
        "BAZ.ZIP",
        "FOOBAR12.ZIP",
        "FOOBAR13.ZIP ",
        "QUX.ZIP      Zie [1]",
        "\tTAB.ZIP     Tekst",
        "=== [Nieuw] ===",
        "=== Spellen ===",
    });
    // Last lines without a line end, short and long, and a list that ends in a Ctrl-Z.
    c.files["B/FILES.BBS"] = dos({"ONE.ZIP      Eerste"}) + "END.ZIP";
    c.files["C/FILES.BBS"] = dos({"ONE.ZIP      Eerste"}) + "END.ZIP      Laatste";
    c.files["D/FILES.BBS"] = dos({"CTZ.ZIP      Tekst"}) + "\x1a";
    c.expected_stdout = walk_output(
        kAllHeader, "\nC:\\A\\FILES.BBS\nC:\\B\\FILES.BBS\nC:\\C\\FILES.BBS\nC:\\D\\FILES.BBS");
    // The last line of B was a bare name and comes back with a line end, because the whole rest of
    // the line is written for it. The last line of C only gets a field inserted and stays without
    // one. The Ctrl-Z at the end of D is not copied.
    c.changed = {
        {"A/FILES.BBS", dos({
                            " Vervolg zonder teller",
                            "",
                            "FOO.ZIP      [07] Spel",
                            "BAR.ZIP      [00] Een spel",
                            "BAZ.ZIP      [00] Geen beschrijving",
                            "FOOBAR12.ZIP [00] Geen beschrijving",
                            "FOOBAR13.ZIP [00] ",
                            "QUX.ZIP      [00] Zie [1]",
                            "\tTAB.ZIP     Tekst",
                            "=== [00] [Nieuw] ===",
                            "=== [00] Spellen ===",
                        })},
        {"B/FILES.BBS", dos({"ONE.ZIP      [00] Eerste", "END.ZIP      [00] Geen beschrijving"})},
        {"C/FILES.BBS", dos({"ONE.ZIP      [00] Eerste"}) + "END.ZIP      [00] Laatste"},
        {"D/FILES.BBS", dos({"CTZ.ZIP      [00] Tekst"})},
    };
    e2e::expect_case(c);
}

// Only a field at its place goes, and only when it stands whole before the line end: the
// opener in a description or heading, letters behind the opener, a continuation line and a
// field cut short stay as they are.
TEST(BulkRules, StripRemovesRealCounterFields) {
    Case c = board_case("strip, every kind of line", "strip");
    c.files["AREAS.LST"] = dos({"C:\\A\\", "C:\\B\\"});
    // A field is 5 characters here, the blank behind the closer included. "KORT.ZIP     [07]" has
    // only 4 before the line end and stays, while "PRECIES.ZIP  [07] " has exactly 5 and loses
    // them all, which leaves the name and its two blanks.
    c.files["A/FILES.BBS"] = dos({
        " Zie ook     [07] x",
        "",
        "FOO.ZIP      [07] Spel",
        "BAR.ZIP      Een spel",
        "=== [Nieuw] ===",
        "QUX.ZIP      Zie [1]",
        "KORT.ZIP     [0",
        "KORT.ZIP     [07]",
        "PRECIES.ZIP  [07] ",
        "\tTAB.ZIP     [00] Tekst",
        "WAARDE.ZIP   [x9] Tekst",
        "BAZ.ZIP      [00] Geen beschrijving",
    });
    // The last entry has no line end, and the expected list has none either: removing the field
    // must not add one.
    c.files["B/FILES.BBS"] = dos({"ONE.ZIP      [01] Eerste"}) + "END.ZIP      [07] Laatste";
    c.expected_stdout = walk_output(kStripHeader, "\nC:\\A\\FILES.BBS\nC:\\B\\FILES.BBS");
    c.changed = {
        {"A/FILES.BBS", dos({
                            " Zie ook     [07] x",
                            "",
                            "FOO.ZIP      Spel",
                            "BAR.ZIP      Een spel",
                            "=== [Nieuw] ===",
                            "QUX.ZIP      Zie [1]",
                            "KORT.ZIP     [0",
                            "KORT.ZIP     [07]",
                            "PRECIES.ZIP  ",
                            "\tTAB.ZIP     [00] Tekst",
                            "WAARDE.ZIP   [x9] Tekst",
                            "BAZ.ZIP      Geen beschrijving",
                        })},
        {"B/FILES.BBS", dos({"ONE.ZIP      Eerste"}) + "END.ZIP      Laatste"},
    };
    e2e::expect_case(c);
}

// Other delimiters and widths: the field is always as wide as the zero counter, so without a
// closer the description keeps its first character.
TEST(BulkRules, DelimitersAndDigits) {
    struct Row {
        std::string_view name, open, close, digits, mode, before, after;
    };
    // The width is opener, digits, closer and one blank: "[000] " takes 6 characters, "[00 " takes
    // 4 and "[000 " takes 5. Cutting 5 from "[07 Spel" would leave "pel". With parentheses set,
    // "[07]" is plain description, so `all` puts "(00) " in front of it and `strip` leaves it.
    const Row rows[] = {
        {"three digits, all", "[", "]", "3", "all",
         "FOO.ZIP      Spel\r\nBAZ.ZIP\r\nOUD.ZIP      [042] Al geteld\r\n",
         "FOO.ZIP      [000] Spel\r\nBAZ.ZIP      [000] Geen beschrijving\r\n"
         "OUD.ZIP      [042] Al geteld\r\n"},
        {"three digits, strip", "[", "]", "3", "strip",
         "FOO.ZIP      [042] Spel\r\nKORT.ZIP     [042]\r\nBAR.ZIP      Tekst\r\n",
         "FOO.ZIP      Spel\r\nKORT.ZIP     [042]\r\nBAR.ZIP      Tekst\r\n"},
        {"no closer, all", "[", "", "2", "all", "FOO.ZIP      Spel\r\nBAZ.ZIP\r\n",
         "FOO.ZIP      [00 Spel\r\nBAZ.ZIP      [00 Geen beschrijving\r\n"},
        {"no closer, strip", "[", "", "2", "strip",
         "FOO.ZIP      [07 Spel\r\nPRECIES.ZIP  [07 \r\nKORT.ZIP     [07\r\n",
         "FOO.ZIP      Spel\r\nPRECIES.ZIP  \r\nKORT.ZIP     [07\r\n"},
        {"no closer, three digits, strip", "[", "", "3", "strip", "FOO.ZIP      [042 Spel\r\n",
         "FOO.ZIP      Spel\r\n"},
        {"parentheses, all", "(", ")", "2", "all", "FOO.ZIP      [07] Spel\r\nBAR.ZIP      (03) Tekst\r\n",
         "FOO.ZIP      (00) [07] Spel\r\nBAR.ZIP      (03) Tekst\r\n"},
        {"parentheses, strip", "(", ")", "2", "strip",
         "FOO.ZIP      [07] Spel\r\nBAR.ZIP      (03) Tekst\r\n",
         "FOO.ZIP      [07] Spel\r\nBAR.ZIP      Tekst\r\n"},
    };
    for (const Row& row : rows) {
        // A std::string_view does not convert to std::string by itself, so the fields of the row
        // are copied explicitly here and below.
        Case c = board_case(std::string(row.name), std::string(row.mode));
        c.files["marvolen.ctl"] = board_ctl(row.open, row.close, row.digits);
        c.files["AREAS.LST"] = dos({"C:\\A\\"});
        c.files["A/FILES.BBS"] = std::string(row.before);
        c.expected_stdout =
            walk_output(row.mode == "all" ? kAllHeader : kStripHeader, "\nC:\\A\\FILES.BBS");
        c.changed = {{"A/FILES.BBS", std::string(row.after)}};
        e2e::expect_case(c);
    }
}

// One board through `all`, `all` again, `strip` and `strip` again: each state is written out.
TEST(BulkRules, AllThenStripRoundTrip) {
    const std::string areas = dos({"C:\\FILES\\A\\ Spellen", "C:\\FILES\\B\\ Hulpmiddelen"});
    const std::string paths = "\nC:\\FILES\\A\\FILES.BBS\nC:\\FILES\\B\\FILES.BBS";
    struct Board {
        std::string a, b;
    };
    // The two lists together hold a heading, a full entry, a continuation line, an empty line,
    // bare names and a last line without a line end, so that each of these goes through both
    // modes.
    const Board original = {
        dos({"=== Spellen ===", "DOOM.ZIP     Schietspel in 3D", " Versie 1.9, shareware", "",
             "TETRIS.ZIP"}),
        dos({"ARJ.EXE      Archiver", "ZIP.EXE"}) + "PKZ.EXE      Inpakker",
    };
    const Board counted = {
        dos({"=== [00] Spellen ===", "DOOM.ZIP     [00] Schietspel in 3D",
             " Versie 1.9, shareware", "", "TETRIS.ZIP   [00] Geen beschrijving"}),
        dos({"ARJ.EXE      [00] Archiver", "ZIP.EXE      [00] Geen beschrijving"}) +
            "PKZ.EXE      [00] Inpakker",
    };
    // Back as before, the heading too, but for the short entries, which keep their padding and
    // description.
    const Board stripped = {
        dos({"=== Spellen ===", "DOOM.ZIP     Schietspel in 3D", " Versie 1.9, shareware", "",
             "TETRIS.ZIP   Geen beschrijving"}),
        dos({"ARJ.EXE      Archiver", "ZIP.EXE      Geen beschrijving"}) + "PKZ.EXE      Inpakker",
    };
    struct Step {
        std::string name, mode;
        const Board* before;
        const Board* after;
    };
    // Every step starts from a board written out above, not from what the previous run produced,
    // so a failure in one step does not spread to the next. The "again" steps have the same board
    // before and after: a second run must neither add a second field nor take away more text.
    const Step steps[] = {
        {"all", "all", &original, &counted},
        {"all again", "all", &counted, &counted},
        {"strip after all", "strip", &counted, &stripped},
        {"strip again", "strip", &stripped, &stripped},
    };
    for (const Step& step : steps) {
        Case c = board_case("round trip: " + step.name, step.mode);
        c.files["AREAS.LST"] = areas;
        c.files["FILES/A/FILES.BBS"] = step.before->a;
        c.files["FILES/B/FILES.BBS"] = step.before->b;
        c.expected_stdout = walk_output(step.mode == "all" ? kAllHeader : kStripHeader, paths);
        c.changed = {{"FILES/A/FILES.BBS", step.after->a}, {"FILES/B/FILES.BBS", step.after->b}};
        c.gone = {"FILES/A/FILES.BAK", "FILES/B/FILES.BAK"};
        e2e::expect_case(c);
    }
}

// A list with bits of its own (not those a new file gets) keeps them through the copy that
// replaces it.
TEST(BulkFiles, ListKeepsItsPermissionBits) {
    // Both modes get a list they have to change, with the two texts swapped between them, so the
    // list is really rewritten in each run.
    struct Step {
        std::string mode, before, after;
    };
    const std::string plain = dos({"FOO.ZIP      Spel"});
    const std::string counted = dos({"FOO.ZIP      [00] Spel"});
    for (const Step& step : {Step{"all", plain, counted}, Step{"strip", counted, plain}}) {
        Case c = board_case("list with bits 0604: " + step.mode, step.mode);
        c.posix_only = true;
        c.files["AREAS.LST"] = dos({"C:\\A\\"});
        c.files["A/FILES.BBS"] = step.before;
        // Octal 0604 lets the owner read and write, gives the group nothing and lets others read.
        // The expected bits are copied from these, so the two cannot drift apart.
        c.modes = {{"A/FILES.BBS", 0604}};
        c.expected_modes = c.modes;
        c.expected_stdout =
            walk_output(step.mode == "all" ? kAllHeader : kStripHeader, "\nC:\\A\\FILES.BBS");
        c.changed = {{"A/FILES.BBS", step.after}};
        c.gone = {"A/FILES.BAK"};
        e2e::expect_case(c);
    }
}

}  // namespace
