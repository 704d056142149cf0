// Lists as boards have them, through `all`, `all` again, `strip` and `strip` again: `strip`
// gives back every line byte for byte but those that `all` completed with the default
// description, and a second run of either mode changes nothing.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "harness.h"
#include "text/messages.h"

namespace {

using e2e::Case;
using e2e::dos;
using e2e::unix_lines;
using marvolen::messages::kAllHeader;
using marvolen::messages::kStripHeader;

// The settings both tests write as marvolen.ctl. The brackets and the text `Geen beschrijving`
// chosen here recur literally in kCounted, kStripped and the expected output, so a change to one
// of them has to be made there as well.
std::string board_ctl() {
    return e2e::ctl("LOG.TXT", "geen", "[", "]", "2", "PATHS.LST", "Geen beschrijving",
                    "AREAS.LST");
}

// One state of the three lists taken together. The constants below fill it by position, so the
// order of the members matters: three strings in the wrong order would still compile.
struct Board {
    std::string games, archive, tools;
};

// The 13-column layout, with headings, continuation lines, names that end other names, a
// description that begins with a word in brackets and a name longer than the column.
const std::string kGames = dos({
    "===========================================================",
    " Spellen voor DOS",
    "===========================================================",
    "DOOM19S.ZIP  Doom 1.9 shareware, de eerste episode",
    "             Vereist een 386 en 4 MB",
    "TETRIS.ZIP   [Nieuw] Blokjes vallen",
    "BASIC.doc    Microsoft BASIC, handleiding",
    "C.doc        De taal C, zie ook BASIC.doc",
    "OBJECTV.doc  Objecten in C++",
    "TV.doc       Televisie",
    "SOKOBAN.LZH",
    "WOLFENSTEIN.ZIP Wolfenstein 3D",
    "",
    "gl_keys.zip  Sleutels voor GL",
    "keys.zip     Toetsenbordhulp",
});

// A collection's listing: two blanks behind each name, LF line ends, a name in the DOS code
// page.
const std::string kArchive = unix_lines({
    "rcd30.zip  12/15/2010 08:24 PM",
    "bjralarm.zip  12/15/2010 08:30 PM",
    "m.zip  12/16/2010 09:01 AM",
    "4file318.zip  01/02/2011 10:00 AM",
    "DNS  03/04/2011 11:11 AM",
    "caf\x82.zip  05/06/2011 01:02 PM",
    "verylongname.zip  07/08/2011 03:04 PM",
});

// Tabs behind the names, a name alone, and an old tail behind a Ctrl-Z.
const std::string kTail = "\x1a" "oude lijst\r\nARJ.EXE\tOud\r\n";
// kTail carries its own line ends and is added behind dos(). It holds a line that looks like an
// entry for ARJ.EXE, and the expected texts keep it without a field: what stands behind the Ctrl-Z
// is not treated as part of the list.
const std::string kTools = dos({"ARJ.EXE\tArchiver", "ZIP.EXE\t\tInpakker", "LHA.EXE"}) + kTail;

// Copies the three strings above when the program starts. Objects in one source file are
// initialised from top to bottom, so this has to stay below them.
const Board kOriginal = {kGames, kArchive, kTools};

// What `all` leaves. A line that begins with a blank, or is empty, gets no field, while the rulers
// of `=` count as names and are completed like an entry without a description. A bare name is
// filled up to 13 characters first: `LHA.EXE` is 7 long, gets 6 blanks and then `[00]`. Where tabs
// follow the name, the field goes behind them and the tabs stay.
const Board kCounted = {
    dos({
        "=========================================================== [00] Geen beschrijving",
        " Spellen voor DOS",
        "=========================================================== [00] Geen beschrijving",
        "DOOM19S.ZIP  [00] Doom 1.9 shareware, de eerste episode",
        "             Vereist een 386 en 4 MB",
        "TETRIS.ZIP   [00] [Nieuw] Blokjes vallen",
        "BASIC.doc    [00] Microsoft BASIC, handleiding",
        "C.doc        [00] De taal C, zie ook BASIC.doc",
        "OBJECTV.doc  [00] Objecten in C++",
        "TV.doc       [00] Televisie",
        "SOKOBAN.LZH  [00] Geen beschrijving",
        "WOLFENSTEIN.ZIP [00] Wolfenstein 3D",
        "",
        "gl_keys.zip  [00] Sleutels voor GL",
        "keys.zip     [00] Toetsenbordhulp",
    }),
    // A name of 12 fills the name column with its first blank: the field goes to column 14.
    unix_lines({
        "rcd30.zip  [00] 12/15/2010 08:24 PM",
        "bjralarm.zip [00]  12/15/2010 08:30 PM",
        "m.zip  [00] 12/16/2010 09:01 AM",
        "4file318.zip [00]  01/02/2011 10:00 AM",
        "DNS  [00] 03/04/2011 11:11 AM",
        "caf\x82.zip  [00] 05/06/2011 01:02 PM",
        "verylongname.zip  [00] 07/08/2011 03:04 PM",
    }),
    dos({"ARJ.EXE\t[00] Archiver", "ZIP.EXE\t\t[00] Inpakker",
         "LHA.EXE      [00] Geen beschrijving"}) +
        kTail,
};

// The original, but for the lines that had nothing behind their name.
const Board kStripped = {
    dos({
        "=========================================================== Geen beschrijving",
        " Spellen voor DOS",
        "=========================================================== Geen beschrijving",
        "DOOM19S.ZIP  Doom 1.9 shareware, de eerste episode",
        "             Vereist een 386 en 4 MB",
        "TETRIS.ZIP   [Nieuw] Blokjes vallen",
        "BASIC.doc    Microsoft BASIC, handleiding",
        "C.doc        De taal C, zie ook BASIC.doc",
        "OBJECTV.doc  Objecten in C++",
        "TV.doc       Televisie",
        "SOKOBAN.LZH  Geen beschrijving",
        "WOLFENSTEIN.ZIP Wolfenstein 3D",
        "",
        "gl_keys.zip  Sleutels voor GL",
        "keys.zip     Toetsenbordhulp",
    }),
    kArchive,
    dos({"ARJ.EXE\tArchiver", "ZIP.EXE\t\tInpakker", "LHA.EXE      Geen beschrijving"}) + kTail,
};

// Checks four runs, each started from a stored state and not from what the run before it left, so
// a failure in one step does not spoil the input of the next. kStripped differs from kOriginal in
// the two rulers, SOKOBAN.LZH and LHA.EXE, which keep the default description. The word `[Nieuw]`
// must survive `strip`, although it stands in the same brackets as a counter.
TEST(RealLists, AllThenStripGivesBackTheList) {
    // The third area has no description behind its path, and its list is expected to be walked
    // like the other two.
    const std::string areas =
        dos({"C:\\FILES\\GAMES\\ Spellen", "C:\\ARCHIEF\\ Uit een collectie", "C:\\TOOLS\\"});
    // The paths in the order of AREAS.LST. Every path has its line break in front of it, so the
    // expected output below adds one more at the end.
    const std::string paths =
        "\nC:\\FILES\\GAMES\\FILES.BBS\nC:\\ARCHIEF\\FILES.BBS\nC:\\TOOLS\\FILES.BBS";
    struct Step {
        std::string name, mode;
        const Board* before;
        const Board* after;
    };
    // The `again` steps name the same state as before and after: a second `all` must not put a
    // second field behind the first, and a second `strip` must find nothing more to take away.
    const Step steps[] = {
        {"all", "all", &kOriginal, &kCounted},
        {"all again", "all", &kCounted, &kCounted},
        {"strip after all", "strip", &kCounted, &kStripped},
        {"strip again", "strip", &kStripped, &kStripped},
    };
    for (const Step& step : steps) {
        Case c;
        c.name = "real lists: " + step.name;
        c.args = {step.mode};
        // Ties the DOS paths to the test's own directory: `C:\TOOLS\FILES.BBS` is the file given
        // below as TOOLS/FILES.BBS.
        c.env = {{"MARVOLEN_DRIVE_C", "@DIR@"}};
        c.files = {{"marvolen.ctl", board_ctl()},
                   {"AREAS.LST", areas},
                   {"FILES/GAMES/FILES.BBS", step.before->games},
                   {"ARCHIEF/FILES.BBS", step.before->archive},
                   {"TOOLS/FILES.BBS", step.before->tools}};
        // The mode picks the header; the paths behind it are the same for `all` and `strip`, also
        // when the run has nothing to change.
        c.expected_stdout = e2e::kBanner +
                            std::string(step.mode == "all" ? kAllHeader : kStripHeader) + paths +
                            "\n";
        c.changed = {{"FILES/GAMES/FILES.BBS", step.after->games},
                     {"ARCHIEF/FILES.BBS", step.after->archive},
                     {"TOOLS/FILES.BBS", step.after->tools}};
        // No backup may be left beside a list, neither by a run that changed it nor by one that
        // found nothing to do.
        c.gone = {"FILES/GAMES/FILES.BAK", "ARCHIEF/FILES.BAK", "TOOLS/FILES.BAK"};
        e2e::expect_case(c);
    }
}

// Downloads into the same lists: each is counted on its own line, at its field place, and the
// lines around it stay as they were.
TEST(RealLists, DownloadsLandOnTheirOwnLines) {
    // No arguments are set, which makes this a run over the log. No AREAS.LST is supplied either:
    // the log lines carry the full path of the file sent.
    Case c;
    c.name = "real lists: downloads of names that end other names";
    c.env = {{"MARVOLEN_DRIVE_C", "@DIR@"}};
    // The names are picked so that a search for the bare text would hit a wrong line first:
    // `TV.DOC` also ends OBJECTV.doc, `KEYS.ZIP` ends gl_keys.zip and `M.ZIP` ends bjralarm.zip,
    // all of which stand higher in their lists. The log's upper case must match names written in
    // lower case. C.doc comes twice with other downloads in between, so its second count has to
    // build on the first.
    c.files = {{"marvolen.ctl", board_ctl()},
               {"LOG.TXT", dos({"12:00 Sent C:\\FILES\\GAMES\\C.doc",
                                "12:01 Sent C:\\FILES\\GAMES\\TV.DOC",
                                "12:02 Sent C:\\FILES\\GAMES\\KEYS.ZIP",
                                "12:03 Sent C:\\ARCHIEF\\M.ZIP",
                                "12:04 Sent C:\\ARCHIEF\\4FILE318.ZIP",
                                "12:05 Sent C:\\ARCHIEF\\DNS",
                                "12:06 Sent C:\\FILES\\GAMES\\C.doc"})},
               {"FILES/GAMES/FILES.BBS", kGames},
               {"ARCHIEF/FILES.BBS", kArchive}};
    // The entry lines come in the order of the log, not of the lists, and show the count as it was
    // at that moment: C.doc appears with `[01]` and at the end with `[02]`. They end in LF, also
    // those from the list with DOS line ends.
    c.expected_stdout = e2e::kBanner + marvolen::messages::reading_log("LOG.TXT") +
                        "C.doc        [01] De taal C, zie ook BASIC.doc\n"
                        "TV.doc       [01] Televisie\n"
                        "keys.zip     [01] Toetsenbordhulp\n"
                        "m.zip  [01] 12/16/2010 09:01 AM\n"
                        "4file318.zip [01]  01/02/2011 10:00 AM\n"
                        "DNS  [01] 03/04/2011 11:11 AM\n"
                        "C.doc        [02] De taal C, zie ook BASIC.doc\n"
                        "\n\n";
    // The lists hold the final counts, so C.doc has `[02]` alone. Unlike `all`, a run over the log
    // leaves entries without a download as they were: SOKOBAN.LZH gets neither a field nor the
    // default description, and the rulers stay bare.
    c.changed = {
        {"FILES/GAMES/FILES.BBS",
         dos({
             "===========================================================",
             " Spellen voor DOS",
             "===========================================================",
             "DOOM19S.ZIP  Doom 1.9 shareware, de eerste episode",
             "             Vereist een 386 en 4 MB",
             "TETRIS.ZIP   [Nieuw] Blokjes vallen",
             "BASIC.doc    Microsoft BASIC, handleiding",
             "C.doc        [02] De taal C, zie ook BASIC.doc",
             "OBJECTV.doc  Objecten in C++",
             "TV.doc       [01] Televisie",
             "SOKOBAN.LZH",
             "WOLFENSTEIN.ZIP Wolfenstein 3D",
             "",
             "gl_keys.zip  Sleutels voor GL",
             "keys.zip     [01] Toetsenbordhulp",
         })},
        {"ARCHIEF/FILES.BBS", unix_lines({
                                  "rcd30.zip  12/15/2010 08:24 PM",
                                  "bjralarm.zip  12/15/2010 08:30 PM",
                                  "m.zip  [01] 12/16/2010 09:01 AM",
                                  "4file318.zip [01]  01/02/2011 10:00 AM",
                                  "DNS  [01] 03/04/2011 11:11 AM",
                                  "caf\x82.zip  05/06/2011 01:02 PM",
                                  "verylongname.zip  07/08/2011 03:04 PM",
                              })},
    };
    c.gone = {"FILES/GAMES/FILES.BAK", "ARCHIEF/FILES.BAK"};
    e2e::expect_case(c);
}

}  // namespace
