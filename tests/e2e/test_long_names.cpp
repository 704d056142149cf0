// Names and paths as long as the host makes them: a log line's path ends where its format ends
// it, across the 79-character pieces if need be, and its name is taken whole; the request-path
// list and the area list are read by whole lines. Every expected line is derived by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "text/messages.h"

namespace {

using e2e::Case;
using e2e::dos;
using e2e::FileTree;

const std::string kList = "C/FILES/FILES.BBS";  // C:\FILES\FILES.BBS
const std::vector<std::string_view> kLines = {
    "document.htm [04] Acht plus drie",  // 0
    "document.html [02] Lange naam",     // 1
    "verylong.zip [07] Kort",            // 2
    "verylongname.zip [01] Lang",        // 3
    "DOOM.ZIP     [11] Doom",            // 4
};

std::string list_with(std::size_t index, std::string_view line) {
    std::string text;
    for (std::size_t i = 0; i < kLines.size(); ++i)
        text += std::string(i == index ? line : kLines[i]) + "\r\n";
    return text;
}

const std::string kDoom = "DOOM.ZIP     [12] Doom";
const FileTree kDoomCounted = {{kList, list_with(4, kDoom)}};

struct Row {
    std::string name;
    std::string log;      // the log's bytes
    std::string printed;  // between the scan's header and its end
    FileTree changed;
    FileTree extra = {};  // more files of the board
    std::vector<std::string> args = {};
    std::string err = {};
};

Case row_case(const Row& row) {
    Case c;
    c.name = row.name;
    c.args = row.args;
    c.env = {{"MARVOLEN_DRIVE_C", "@DIR@/C"}};
    c.files = {
        {"marvolen.ctl", e2e::ctl("LOG.TXT", "geen", "[", "]", "2", "PATHS.LST",
                                  "Geen beschrijving", "AREAS.LST")},
        {"PATHS.LST", dos({"Request path      : C:\\FILES\\"})},
        {"LOG.TXT", row.log},
        {kList, list_with(kLines.size(), "")},
    };
    for (const auto& [path, bytes] : row.extra) c.files[path] = bytes;
    c.expected_stdout = e2e::kBanner + marvolen::messages::reading_log("LOG.TXT") + row.printed +
                        "\n\n";
    c.expected_stderr = row.err;
    c.changed = row.changed;
    return c;
}

void expect_rows(const std::vector<Row>& rows) {
    for (const Row& row : rows) e2e::expect_case(row_case(row));
}

TEST(LongNames, EachNameOnItsOwnEntryBesideItsDosCut) {
    expect_rows({
        {"document.html", dos({"Sent C:\\FILES\\document.html"}),
         "document.html [03] Lange naam\n",
         {{kList, list_with(1, "document.html [03] Lange naam")}}},
        {"document.htm", dos({"Sent C:\\FILES\\document.htm"}),
         "document.htm [05] Acht plus drie\n",
         {{kList, list_with(0, "document.htm [05] Acht plus drie")}}},
        {"verylongname.zip", dos({"Sent C:\\FILES\\verylongname.zip"}),
         "verylongname.zip [02] Lang\n",
         {{kList, list_with(3, "verylongname.zip [02] Lang")}}},
        {"verylong.zip", dos({"Sent C:\\FILES\\verylong.zip"}), "verylong.zip [08] Kort\n",
         {{kList, list_with(2, "verylong.zip [08] Kort")}}},
        {"only the long entry in its list: a first counter",
         dos({"Sent C:\\ONLY\\verylongname.zip"}), "verylongname.zip [01] Lang\n",
         {{"C/ONLY/FILES.BBS", dos({"verylongname.zip [01] Lang"})}},
         {{"C/ONLY/FILES.BBS", dos({"verylongname.zip Lang"})}}},
    });
}

// Sizes, speeds, versions and addresses behind the name are no part of it, in every format.
TEST(LongNames, TextBehindTheNameInEveryFormat) {
    expect_rows({
        {"bracket: a pair of blanks ends the path",
         dos({"Download [Z] C:\\FILES\\DOOM.ZIP  1.2 MB (v1.9) van 2:280/1"}), kDoom + "\n",
         kDoomCounted},
        {"bracket: a single blank ends the name, not the path",
         dos({"Download [Z] C:\\FILES\\DOOM.ZIP 1.2 MB"}), kDoom + "\n", kDoomCounted},
        {"bracket: without a pair the last separator may lie behind the name",
         dos({"Download [Z] C:\\FILES\\DOOM.ZIP 12/05"}), "", {}},
        {"bracket: a pair behind one inside the brackets",
         dos({"Download [Z  M] C:\\FILES\\DOOM.ZIP  2:280/1"}), kDoom + "\n", kDoomCounted},
        {"dash", dos({"Download-Z C:\\FILES\\DOOM.ZIP 1.2 MB"}), kDoom + "\n", kDoomCounted},
        {"lower-case sent", dos({"File sent C:\\FILES\\DOOM.ZIP (v1.9)"}), kDoom + "\n",
         kDoomCounted},
        {"capital Sent, a size", dos({"Sent C:\\FILES\\DOOM.ZIP 1.2 MB"}), kDoom + "\n",
         kDoomCounted},
        {"capital Sent, a version", dos({"Sent C:\\FILES\\DOOM.ZIP (v1.9)"}), kDoom + "\n",
         kDoomCounted},
        {"capital Sent, an address", dos({"Sent C:\\FILES\\DOOM.ZIP van 2:280/1"}), kDoom + "\n",
         kDoomCounted},
        {"capital Sent, a tab", dos({"Sent C:\\FILES\\DOOM.ZIP\t1.2 MB"}), kDoom + "\n",
         kDoomCounted},
        {"J/32", dos({"Sent-J/32 C:\\FILES\\DOOM.ZIP 1.2/s"}), kDoom + "\n", kDoomCounted},
        {"DL", dos({"= DL-Z C:\\FILES\\DOOM.ZIP 1.2 MB"}), kDoom + "\n", kDoomCounted},
        {"Z-SEND", dos({"Z-SEND/32: DOOM.ZIP 1.2 KB/s"}), kDoom + "\n", kDoomCounted},
        // A blank ends a path in every format but the bracket line.
        {"a blank inside a path ends it", dos({"Sent C:\\File Areas\\X.ZIP"}), "", {},
         {{"C/File Areas/FILES.BBS", dos({"X.ZIP        [01] Met spatie"})}}},
        {"the bracket line keeps it", dos({"Download [Z] C:\\File Areas\\X.ZIP  12 cps"}),
         "X.ZIP        [02] Met spatie\n",
         {{"C/File Areas/FILES.BBS", dos({"X.ZIP        [02] Met spatie"})}},
         {{"C/File Areas/FILES.BBS", dos({"X.ZIP        [01] Met spatie"})}}},
    });
}

// A path that reaches the end of a 79-character piece goes on in the next ones; those are still
// pieces of their own for the markers.
TEST(LongNames, PathsAcrossPieces) {
    const std::string j32 =
        "+ 24 Dec 02:10:15 [12345] Sent-J/32 C:\\BBS\\FILES\\UTILITIES\\ARCHIVERS\\PKZ204G.EXE";
    ASSERT_EQ(j32.size(), 80u);
    const std::string archivers = "C/BBS/FILES/UTILITIES/ARCHIVERS/FILES.BBS";

    // Over columns 79 and 158: the path runs from column 76 to column 193.
    const std::string deep(100, 'D');
    const std::string across = std::string(70, '-') + "Sent C:\\LONG\\" + deep + "\\DOOM.ZIP";
    ASSERT_GT(across.size(), 158u);
    const std::string deep_list = "C/LONG/" + deep + "/FILES.BBS";

    // The bracket line's pair of blanks in columns 79 and 80.
    const std::string bracket = "Download [Z] C:\\FILES\\DOOM.ZIP";
    const std::string pair_across = std::string(78 - bracket.size(), '-') + bracket + "  2:280/1";
    ASSERT_EQ(pair_across.substr(78, 2), "  ");

    // "DL-" ends the first piece: both characters it passes over are in the second.
    const std::string dl = std::string(76, '=') + "DL-Z C:\\FILES\\DOOM.ZIP";

    // A Z-SEND name whose dot lies in the second piece: the filter sees it there.
    const std::string zsend_dot = std::string(65, '-') + "Z-SEND/32: TETRISSPEL.ZIP";
    ASSERT_GT(zsend_dot.find('.'), 78u);
    // And one whose ".SA" begins in the first piece and ends in the second.
    const std::string zsend_sa = std::string(58, '-') + "Z-SEND/32: 0001ABCD.SA0";
    ASSERT_EQ(zsend_sa.substr(79, 2), "A0");
    expect_rows({
        {"a J/32 line of 80 characters", dos({j32}), "PKZ204G.EXE  [04] Pkzip\n",
         {{archivers, dos({"PKZ204G.EXE  [04] Pkzip"})}},
         {{archivers, dos({"PKZ204G.EXE  [03] Pkzip"})}}},
        {"a path over columns 79 and 158", dos({across}), "DOOM.ZIP     [02] Diep\n",
         {{deep_list, dos({"DOOM.ZIP     [02] Diep"})}},
         {{deep_list, dos({"DOOM.ZIP     [01] Diep"})}}},
        {"a bracket pair over columns 79 and 80", dos({pair_across}), kDoom + "\n",
         kDoomCounted},
        {"a bracket path to a line end in the second piece",
         dos({std::string(60, '-') + bracket + " 1.2 MB (v1.9)"}), kDoom + "\n", kDoomCounted},
        {"DL: the characters passed over in the next piece", dos({dl}), kDoom + "\n",
         kDoomCounted},
        {"Z-SEND: a name over column 79, its dot behind it", dos({zsend_dot}),
         "TETRISSPEL.ZIP [03] Blokjes\n",
         {{kList, list_with(kLines.size(), "") + dos({"TETRISSPEL.ZIP [03] Blokjes"})}},
         {{kList, list_with(kLines.size(), "") + dos({"TETRISSPEL.ZIP [02] Blokjes"})}}},
        {"Z-SEND: .SA over column 79 excludes", dos({zsend_sa}), "", {},
         {{kList, list_with(kLines.size(), "") + dos({"0001ABCD.SA0 [02] Pakket"})}}},
        // Two downloads: the one of the first piece over column 79, the one of the second.
        {"the next piece is scanned for its own markers",
         dos({std::string(70, '-') + "Sent C:\\FILES\\DOOM.ZIP Sent C:\\FILES\\verylong.zip"}),
         kDoom + "\nverylong.zip [08] Kort\n",
         {{kList, list_with(4, kDoom).replace(list_with(4, kDoom).find("verylong.zip [07]"), 17,
                                              "verylong.zip [08]")}}},
    });
}

// The directory of a request path is its whole line from the 20th character on.
TEST(LongNames, ARequestPathOf40Characters) {
    const std::string directory = "C:\\FIDO\\FILEECHO\\NODEDIFF\\WEEKLY\\ARCHIV\\";
    ASSERT_EQ(directory.size(), 40u);
    const std::string list = "C/FIDO/FILEECHO/NODEDIFF/WEEKLY/ARCHIV/FILES.BBS";
    Row row{"a request path of 40 characters", dos({"Z-SEND/32: NODEDIFF.Z12 3021 bps"}),
            "NODEDIFF.Z12 [06] Nodelijst\n",
            {{list, dos({"NODEDIFF.Z12 [06] Nodelijst"})}},
            {{list, dos({"NODEDIFF.Z12 [05] Nodelijst"})}}};
    Case c = row_case(row);
    c.files["PATHS.LST"] = dos({"Request path      : " + directory});
    e2e::expect_case(c);
}

// An area line is its whole line: a directory of more than 99 characters is the area's.
TEST(LongNames, AnAreaLineOf120Characters) {
    const std::string directory = "C:\\FILES\\" + std::string(83, 'G') + "\\SPELLEN\\";
    const std::string line = directory + " Spellen in een map";
    ASSERT_EQ(line.size(), 120u);
    const std::string host_list = "C/FILES/" + std::string(83, 'G') + "/SPELLEN/FILES.BBS";
    Case c;
    c.name = "an area line longer than 99 characters";
    c.args = {"all"};
    c.env = {{"MARVOLEN_DRIVE_C", "@DIR@/C"}};
    c.files = {
        {"marvolen.ctl", e2e::ctl("LOG.TXT", "geen", "[", "]", "2", "PATHS.LST",
                                  "Geen beschrijving", "AREAS.LST")},
        {"AREAS.LST", dos({line, "C:\\FILES\\"})},
        {host_list, dos({"TETRIS.ZIP   Blokjes"})},
        {kList, dos({"DOOM.ZIP     Doom"})},
    };
    c.expected_stdout = e2e::kBanner + "Invoegen counters voor: \n\n" + directory +
                        "FILES.BBS\nC:\\FILES\\FILES.BBS\n";
    c.changed = {{host_list, dos({"TETRIS.ZIP   [00] Blokjes"})},
                 {kList, dos({"DOOM.ZIP     [00] Doom"})}};
    e2e::expect_case(c);
}

// A path longer than a path of 260 characters is no trouble; one longer than the host takes is
// not counted, and --verbose says why. One longer than any host takes is not held whole.
TEST(LongNames, PathsLongerThanTheHostTakes) {
    std::string deep;
    for (int i = 0; i < 5; ++i) deep += std::string(60, 'B') + "\\";
    const std::string deep_host = [&] {
        std::string host = deep;
        for (char& c : host)
            if (c == '\\') c = '/';
        return "C/" + host + "FILES.BBS";
    }();
    std::string too_deep;
    for (int i = 0; i < 200; ++i) too_deep += std::string(200, 'T') + "\\";
    const std::string too_long_path = "C:\\" + too_deep + "X.ZIP";
    const std::string held_no_more = "C:\\" + std::string(140000, 'H') + "\\X.ZIP";
    const std::string reason = ": pad te lang voor dit systeem\n";
    expect_rows({
        {"a path of more than 260 characters", dos({"Sent C:\\" + deep + "LONG.ZIP"}),
         "LONG.ZIP     [02] Diep\n",
         {{deep_host, dos({"LONG.ZIP     [02] Diep"})}},
         {{deep_host, dos({"LONG.ZIP     [01] Diep"})}}},
        {"a path of 40,205 characters", dos({"Sent " + too_long_path}), "", {}, {},
         {"--verbose"},
         "marvolen: niet geteld: " + too_long_path + reason +
             "marvolen: herkend 1, ter plekke geteld 0, geteld door invoegen 0, niet geteld 1\n"},
        {"a path of 140,009 characters", dos({"Download [Z] " + held_no_more}), "", {}, {},
         {"--verbose"},
         "marvolen: niet geteld: " + held_no_more.substr(0, 64) + "..." + reason +
             "marvolen: herkend 1, ter plekke geteld 0, geteld door invoegen 0, niet geteld 1\n"},
    });
}

// With --once a last line without line end waits for its end, however long it is: its path may
// not be whole yet.
TEST(LongNames, AnUnfinishedLongLastLineWaits) {
    Row row{"an unfinished last line of 92 characters",
            dos({"Sent C:\\FILES\\DOOM.ZIP"}) + std::string(70, '-') + "Sent C:\\FILES\\DOOM.ZIP",
            kDoom + "\n", kDoomCounted, {}, {"--once"}};
    Case c = row_case(row);
    c.any_bytes = {"marvolen.pos"};
    e2e::expect_case(c);
}

}  // namespace

namespace {

// Lines longer than any path: only their start is held. An area line whose directory lies in
// it still names its area; one whose directory reaches beyond it is passed over with a note.
// A request path with nothing but blanks behind the part held is still a directory.
TEST(LongNames, LinesLongerThanAnyPath) {
    std::string beyond = "C:\\";
    while (beyond.size() < 200000) beyond += std::string(99, 'a') + "\\";
    Case areas;
    areas.name = "area lines of 200,000 characters";
    areas.args = {"all"};
    areas.env = {{"MARVOLEN_DRIVE_C", "@DIR@/C"}};
    areas.files = {
        {"marvolen.ctl", e2e::ctl("LOG.TXT", "geen", "[", "]", "2", "PATHS.LST",
                                  "Geen beschrijving", "AREAS.LST")},
        {"AREAS.LST", dos({beyond, "C:\\FILES\\ " + std::string(200000, 'd'), "C:\\GAMES\\"})},
        {kList, dos({"DOOM.ZIP     Doom"})},
        {"C/GAMES/FILES.BBS", dos({"TETRIS.ZIP   Blokjes"})},
    };
    areas.expected_stdout = e2e::kBanner + "Invoegen counters voor: \n" +
                            "\nC:\\FILES\\FILES.BBS\nC:\\GAMES\\FILES.BBS\n";
    areas.expected_stderr =
        "marvolen: regel 1 van AREAS.LST is langer dan 131072 tekens en wordt overgeslagen\n";
    areas.changed = {{kList, dos({"DOOM.ZIP     [00] Doom"})},
                     {"C/GAMES/FILES.BBS", dos({"TETRIS.ZIP   [00] Blokjes"})}};
    e2e::expect_case(areas);

    Row row{"a request path with 200,000 blanks behind it", dos({"Z-SEND/32: DOOM.ZIP"}),
            kDoom + "\n", kDoomCounted};
    Case paths = row_case(row);
    paths.files["PATHS.LST"] =
        dos({"Request path      : C:\\GAMES\\" + std::string(200000, 'p'),
             "Request path      : C:\\FILES\\" + std::string(200000, ' ')});
    e2e::expect_case(paths);
}

}  // namespace
