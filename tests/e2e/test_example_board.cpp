// The example board that the README's demo runs on: every log format, the request-path search
// and the case-insensitive list name, counted end to end; then all and strip on it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "harness.h"

namespace fs = std::filesystem;

namespace {

// Reads the board from disk anew on each call and returns it by value, so a test may alter its
// copy without touching another's. The keys are paths relative to the board's root.
e2e::FileTree example_board() {
    e2e::FileTree tree;
    fs::path root = MARVOLEN_EXAMPLE_BOARD;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // The recursive walk yields directories too; only files go into the tree, so an empty
        // directory leaves no trace in it.
        if (!entry.is_regular_file()) continue;
        // Binary mode keeps CR LF line ends and code page bytes as they are, which matters because
        // the lists are compared with the output of dos().
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        // generic_string() writes forward slashes on every platform, so the keys match names such
        // as "FILES/GAMES/FILES.BBS" in the expectations below.
        tree[fs::relative(entry.path(), root).generic_string()] = bytes.str();
    }
    return tree;
}

e2e::Case board_case(std::string name) {
    e2e::Case c;
    c.name = std::move(name);
    c.files = example_board();
    // Drive C is the board's root itself, so C:\FILES\TOOLS\FILES.BBS is the tree's
    // FILES/TOOLS/FILES.BBS. With args left empty the case runs in the log mode.
    c.env = {{"MARVOLEN_DRIVE_C", "@DIR@"}};
    return c;
}

TEST(ExampleBoard, LogModeCountsEveryFormat) {
    e2e::Case c = board_case("example board, log mode");
    // Lines come in the order of the logs, not of the lists. Each shows the count after its
    // download: DOOM.ZIP goes from 12 to 13, and PKZIP.EXE from 99 round to 00, as two digits hold
    // no more.
    c.expected_stdout = std::string(e2e::kBanner) +
                        "Lezen van : LOGS\\MAILER.LOG\n\n"
                        "PKZIP.EXE    [00] Inpakker, versie 2.04g\n"
                        "TETRIS.ZIP   [08] Blokjes vallen, regels verdwijnen\n"
                        "CHESS.ARJ    [01] Schaakprogramma met opening-bibliotheek\n"
                        "NIEUW.TXT    [01] Lijst van de nieuwste bestanden\n"
                        "\n\n"
                        "Lezen van : LOGS\\BOARD.LOG\n\n"
                        "DOOM.ZIP     [13] De eerste episode van een bekende schietgame\n"
                        "LIST.COM     [01] Tekstbestanden bekijken\n"
                        "SOKOBAN.LZH  [01] Geen beschrijving\n"
                        "\n\n";
    // PKZIP.EXE stood at 99.
    c.expected_stderr = "marvolen: C:\\FILES\\TOOLS\\FILES.BBS: de teller van PKZIP.EXE is over 99 "
                        "heen en begint weer bij 00; zet regel 5 van marvolen.ctl op 3 en draai "
                        "marvolen --from [00] all om tot 999 te tellen\n";
    // Both logs add to the same lists: GAMES gets TETRIS.ZIP and CHESS.ARJ from the first,
    // DOOM.ZIP and SOKOBAN.LZH from the second. Whole files are given, so continuation lines, the
    // empty line and entries without a download must come through unchanged. The key files.bbs is
    // spelled as on disk.
    c.changed = {
        {"FILES/GAMES/FILES.BBS",
         e2e::dos({"DOOM.ZIP     [13] De eerste episode van een bekende schietgame",
                   "             voor 386 en hoger",
                   "TETRIS.ZIP   [08] Blokjes vallen, regels verdwijnen",
                   "CHESS.ARJ    [01] Schaakprogramma met opening-bibliotheek",
                   "SOKOBAN.LZH  [01] Geen beschrijving"})},
        {"FILES/TOOLS/FILES.BBS",
         e2e::dos({"PKZIP.EXE    [00] Inpakker, versie 2.04g",
                   "ARJ.EXE      [03] Archiver met multi-volume archieven",
                   "LIST.COM     [01] Tekstbestanden bekijken", "",
                   "QEDIT.ZIP    [00] Snelle teksteditor"})},
        {"FILES/UPLOAD/files.bbs", e2e::dos({"NIEUW.TXT    [01] Lijst van de nieuwste bestanden"})},
    };
    e2e::expect_case(c);
}

// Existing counts survive `all`, so PKZIP.EXE stays at 99 and nothing wraps; strip then removes
// every field, whether `all` put it there or not.
TEST(ExampleBoard, AllThenStripOnTheBoard) {
    e2e::Case all = board_case("example board, all");
    all.args = {"all"};
    all.expected_stdout = std::string(e2e::kBanner) +
                          "Invoegen counters voor: \n"
                          "\nC:\\FILES\\GAMES\\FILES.BBS"
                          "\nC:\\FILES\\TOOLS\\FILES.BBS"
                          "\nC:\\FILES\\UPLOAD\\FILES.BBS"
                          "\n";
    all.changed = {
        {"FILES/GAMES/FILES.BBS",
         e2e::dos({"DOOM.ZIP     [12] De eerste episode van een bekende schietgame",
                   "             voor 386 en hoger",
                   "TETRIS.ZIP   [07] Blokjes vallen, regels verdwijnen",
                   "CHESS.ARJ    [00] Schaakprogramma met opening-bibliotheek",
                   "SOKOBAN.LZH  [00] Geen beschrijving"})},
        {"FILES/TOOLS/FILES.BBS",
         e2e::dos({"PKZIP.EXE    [99] Inpakker, versie 2.04g",
                   "ARJ.EXE      [03] Archiver met multi-volume archieven",
                   "LIST.COM     [00] Tekstbestanden bekijken", "",
                   "QEDIT.ZIP    [00] Snelle teksteditor"})},
        {"FILES/UPLOAD/files.bbs", e2e::dos({"NIEUW.TXT    [00] Lijst van de nieuwste bestanden"})},
    };
    e2e::expect_case(all);

    e2e::Case strip = board_case("example board, strip after all");
    // Upper case on purpose: the mode word is accepted in either case.
    strip.args = {"STRIP"};
    // Built from the expectations of the first case, not from what its run left, so all.changed
    // must be filled in before this line.
    strip.files = e2e::expected_tree(all);
    strip.expected_stdout = std::string(e2e::kBanner) +
                            "Verwijderen counters voor: \n"
                            "\nC:\\FILES\\GAMES\\FILES.BBS"
                            "\nC:\\FILES\\TOOLS\\FILES.BBS"
                            "\nC:\\FILES\\UPLOAD\\FILES.BBS"
                            "\n";
    e2e::FileTree original = example_board();
    // Changes are relative to the tree after `all`, so files.bbs is listed although it returns to
    // its original bytes: it had no counter before. The other two lists lose older counts too,
    // such as the 12 of DOOM.ZIP, and so differ from the example board.
    strip.changed = {
        {"FILES/GAMES/FILES.BBS",
         e2e::dos({"DOOM.ZIP     De eerste episode van een bekende schietgame",
                   "             voor 386 en hoger", "TETRIS.ZIP   Blokjes vallen, regels verdwijnen",
                   "CHESS.ARJ    Schaakprogramma met opening-bibliotheek",
                   "SOKOBAN.LZH  Geen beschrijving"})},
        {"FILES/TOOLS/FILES.BBS",
         e2e::dos({"PKZIP.EXE    Inpakker, versie 2.04g", "ARJ.EXE      Archiver met multi-volume archieven",
                   "LIST.COM     Tekstbestanden bekijken", "", "QEDIT.ZIP    Snelle teksteditor"})},
        {"FILES/UPLOAD/files.bbs", original["FILES/UPLOAD/files.bbs"]},
    };
    e2e::expect_case(strip);
}

}  // namespace
