// Z-SEND names without a directory: the request-path list's directories tried in order, the
// directory text cut from its line, the name restored after a miss, and the two ends of the
// search that the log mode cannot ride out: a missing list and a path that no longer fits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "text/messages.h"

namespace {

namespace messages = marvolen::messages;

using e2e::Case;
using e2e::FileTree;

const std::string kArea1 = "C/AREA1/FILES.BBS";
const std::string kArea2 = "C/AREA2/FILES.BBS";
const std::string kDriveRoot = "C/FILES.BBS";
const std::string kHere = "FILES.BBS";
const std::string kZsendDir = "C/AREA1/Z-SEND/FILES.BBS";

// A "Request path" line: its directory text begins at the 20th character.
std::string request_path(const std::string& directory) {
    return "Request path      : " + directory;
}

std::string crlf_lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

std::string standard_ctl(const std::string& second_log = "geen") {
    return e2e::ctl("LOG.TXT", second_log, "[", "]", "2", "PATHS.LST", "Geen beschrijving",
                    "AREAS.LST");
}

FileTree areas() {
    return {
        {kArea1, e2e::dos({"FOO.ZIP      [07] Foo", "READ.ME      [02] Lees"})},
        {kArea2, e2e::dos({"FOO.ZIP      [02] Foo twee", "BAR.ZIP      [03] Bar",
                           "READ.ME      [05] Lees twee"})},
        {kDriveRoot, e2e::dos({"AREA1FOO.ZIP [04] Samengeplakt"})},
        {kHere, e2e::dos({"FOO.ZIP      [11] Foo hier"})},
        {kZsendDir, e2e::dos({"32:          [01] Elders"})},
    };
}

std::string scan_output(const std::string& printed) {
    return e2e::kBanner + messages::reading_log("LOG.TXT") + printed + "\n\n";
}

struct SearchRow {
    std::string name;
    std::vector<std::string> paths;  // the request-path list's lines
    std::string log;
    std::string printed;
    FileTree changed;
};

TEST(RequestPaths, SearchTable) {
    const SearchRow rows[] = {
        {"the first list that holds the name counts it",
         {"; aanvraagpaden van de mailer", request_path("C:\\AREA1\\"),
          request_path("C:\\AREA2\\")},
         "Z-SEND/32: FOO.ZIP\r\n",
         "FOO.ZIP      [08] Foo\n",
         {{kArea1, e2e::dos({"FOO.ZIP      [08] Foo", "READ.ME      [02] Lees"})}}},
        // After each miss the name is restored, so the third directory still sees BAR.ZIP.
        {"a missing list and a list without the name are passed over",
         {request_path("C:\\NONE\\"), request_path("C:\\AREA1\\"), request_path("C:\\AREA2\\")},
         "Z-SEND/32: BAR.ZIP\r\n",
         "BAR.ZIP      [04] Bar\n",
         {{kArea2, e2e::dos({"FOO.ZIP      [02] Foo twee", "BAR.ZIP      [04] Bar",
                             "READ.ME      [05] Lees twee"})}}},
        {"a list without Request path lines counts nothing",
         {"; leeg", "request path      : C:\\AREA1\\"},
         "Z-SEND/32: FOO.ZIP\r\n",
         "",
         {}},
        {"an empty directory text searches the current directory",
         {"Request path"},
         "Z-SEND/32: FOO.ZIP\r\n",
         "FOO.ZIP      [12] Foo hier\n",
         {{kHere, e2e::dos({"FOO.ZIP      [12] Foo hier"})}}},
        // C:\AREA1 and FOO.ZIP run together: the list of C:\ is searched for AREA1FOO.ZIP.
        {"a directory without its final backslash runs into the name",
         {request_path("C:\\AREA1")},
         "Z-SEND/32: FOO.ZIP\r\n",
         "AREA1FOO.ZIP [05] Samengeplakt\n",
         {{kDriveRoot, e2e::dos({"AREA1FOO.ZIP [05] Samengeplakt"})}}},
        // The first directory gets the name with its line end, which ends the name there.
        {"a name with a short extension is found in the first directory",
         {request_path("C:\\AREA1\\"), request_path("C:\\AREA2\\")},
         "Z-SEND/32: READ.ME\r\n",
         "READ.ME      [03] Lees\n",
         {{kArea1, e2e::dos({"FOO.ZIP      [07] Foo", "READ.ME      [03] Lees"})}}},
        {"Request path behind other text still loses exactly 19 characters",
         {"[mail] Request path C:\\AREA2\\"},
         "Z-SEND/32: FOO.ZIP\r\n",
         "FOO.ZIP      [03] Foo twee\n",
         {{kArea2, e2e::dos({"FOO.ZIP      [03] Foo twee", "BAR.ZIP      [03] Bar",
                             "READ.ME      [05] Lees twee"})}}},
        // The name text "Z-SEND/32: FOO.ZIP" names the directory Z-SEND/ and, cut at its
        // blank, the name "32:".
        {"an earlier '32: ' in the piece starts the name",
         {request_path("C:\\AREA1\\")},
         "Port 32: Z-SEND/32: FOO.ZIP\r\n",
         "32:          [02] Elders\n",
         {{kZsendDir, e2e::dos({"32:          [02] Elders"})}}},
    };
    for (const auto& row : rows) {
        Case c;
        c.name = row.name;
        c.env = {{"MARVOLEN_DRIVE_C", "@DIR@/C"}};
        c.files = areas();
        c.files["marvolen.ctl"] = standard_ctl();
        c.files["PATHS.LST"] = crlf_lines(row.paths);
        c.files["LOG.TXT"] = row.log;
        c.expected_stdout = scan_output(row.printed);
        c.changed = row.changed;
        e2e::expect_case(c);
    }
}

// Without its list the search cannot go on: the program ends in the middle of the first log,
// after the downloads before the Z-SEND line and before everything behind it. A Z-SEND line
// that the filter drops does not need the list.
TEST(RequestPaths, MissingListEndsTheRunMidLog) {
    Case c;
    c.name = "request-path list missing";
    c.env = {{"MARVOLEN_DRIVE_C", "@DIR@/C"}};
    c.files = areas();
    c.files["marvolen.ctl"] = standard_ctl("LOG2.TXT");
    c.files["LOG.TXT"] = e2e::dos({"Sent C:\\AREA1\\FOO.ZIP", "Z-SEND/32: 00010002.PKT",
                                   "Z-SEND/32: BAR.ZIP", "Sent C:\\AREA2\\BAR.ZIP"});
    c.files["LOG2.TXT"] = e2e::dos({"Sent C:\\AREA2\\FOO.ZIP"});
    c.expected_stdout = std::string(e2e::kBanner) + "Lezen van : LOG.TXT\n\n" +
                        "FOO.ZIP      [08] Foo\n" + "\n >> Kan PATHS.LST niet vinden \n";
    c.expected_exit = 1;
    c.changed = {{kArea1, e2e::dos({"FOO.ZIP      [08] Foo", "READ.ME      [02] Lees"})}};
    e2e::expect_case(c);
}

// An entry found but not counted leaves its candidate path as the name, and every later
// directory is put in front of it. Here each attempt finds FOO.ZIP in the current directory
// (".\" twenty characters long, over and over), and fails to insert a counter because FILES.BAK
// is a directory; the name grows by 20 characters an attempt. The 25th attempt would pass the
// piece's 511 characters and is passed over, and so is every directory after it, the one that
// would count the file included.
TEST(RequestPaths, APathThatWouldNotFitIsPassedOver) {
    const std::string grow = "./././././././././.\\";  // 20 characters
    ASSERT_EQ(grow.size(), 20u);
    std::vector<std::string> paths(30, "Request path      :" + grow);
    paths.push_back("Request path      :C:\\BBS\\FILES\\GAMES2\\");  // 20 characters too

    // The message names FILES.BAK in the candidate's directory, whole. What stands in front of
    // the name (11 characters), the directories and the name (7) fit 511 characters 24 times.
    std::string printed;
    for (int attempt = 1; attempt <= 24; ++attempt) {
        std::string directory;
        for (int i = 0; i < attempt; ++i) directory += grow;
        printed += messages::cannot_open(directory + "FILES.BAK", true);
    }

    Case c;
    c.name = "candidate path over the piece's size";
    c.env = {{"MARVOLEN_DRIVE_C", "@DIR@/C"}};
    c.files = {
        {"marvolen.ctl", standard_ctl()},
        {"PATHS.LST", crlf_lines(paths)},
        {"LOG.TXT", e2e::dos({"Z-SEND/32: FOO.ZIP  12345"})},
        {kHere, e2e::dos({"FOO.ZIP      Foo"})},
        {"C/BBS/FILES/GAMES2/FILES.BBS", e2e::dos({"FOO.ZIP      [07] Foo"})},
    };
    c.dirs = {"FILES.BAK"};
    c.expected_stdout = scan_output(printed);
    e2e::expect_case(c);
}

}  // namespace
