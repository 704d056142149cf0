// The command line: options and the mode word in any order, the usage errors that come before
// anything is read, --help and --version, and each option of a run alone and combined.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "harness.h"
#include "text/messages.h"

namespace {

namespace messages = marvolen::messages;
using e2e::Case;
using e2e::dos;

const std::string kList = "C/FILES/FILES.BBS";

// One list, a log that counts in place, inserts and misses once, and an area list for the
// bulk modes.
e2e::FileTree board() {
    return {
        {"marvolen.ctl", e2e::ctl("LOG.TXT", "geen", "[", "]", "2", "PATHS.LST",
                                  "Geen beschrijving", "AREAS.LST")},
        {"AREAS.LST", dos({"C:\\FILES\\ Alles"})},
        {"LOG.TXT", dos({"Sent C:\\FILES\\FOO.ZIP", "Sent C:\\FILES\\BAR.ZIP",
                         "Sent C:\\FILES\\NONE.ZIP"})},
        {kList, dos({"FOO.ZIP      [07] Foo", "BAR.ZIP      Bar"})},
    };
}

const std::string kLogOutput = e2e::kBanner + messages::reading_log("LOG.TXT") +
                               "FOO.ZIP      [08] Foo\nBAR.ZIP      [01] Bar\n\n\n";
const std::string kLogList = dos({"FOO.ZIP      [08] Foo", "BAR.ZIP      [01] Bar"});
const std::string kVerbose = "marvolen: niet geteld: C:\\FILES\\NONE.ZIP: niet in de lijst\n"
                             "marvolen: herkend 3, ter plekke geteld 1, geteld door invoegen 1, "
                             "niet geteld 1\n";
const std::string kLogDry = messages::would_change("C:\\FILES\\FILES.BBS", 2) +
                            messages::would_change_total(1, 2);

const std::string kAllOutput =
    e2e::kBanner + std::string(messages::kAllHeader) + "\nC:\\FILES\\FILES.BBS\n";
const std::string kAllList = dos({"FOO.ZIP      [07] Foo", "BAR.ZIP      [00] Bar"});
const std::string kStripOutput =
    e2e::kBanner + std::string(messages::kStripHeader) + "\nC:\\FILES\\FILES.BBS\n";
const std::string kStripList = dos({"FOO.ZIP      Foo", "BAR.ZIP      Bar"});
const std::string kOneLineDry = messages::would_change("C:\\FILES\\FILES.BBS", 1) +
                                messages::would_change_total(1, 1);

std::string usage_error(const std::string& what) {
    return "marvolen: " + what + "\n" + std::string(messages::kTryHelp);
}

// The tree is the same afterwards, file for file.
void expect_nothing_changed(const e2e::Outcome& got) {
    EXPECT_EQ(got.after.size(), got.before.size());
    for (const auto& [path, bytes] : got.before) {
        auto it = got.after.find(path);
        if (it == got.after.end()) ADD_FAILURE() << path << " is gone";
        else EXPECT_EQ(e2e::visible(it->second), e2e::visible(bytes)) << path;
    }
}

// A directory in place of marvolen.ctl shows that it is not even opened; the whole board that
// nothing of it is read or written.
std::vector<Case> layouts(const std::string& name, const std::vector<std::string>& args) {
    Case bare;
    bare.name = name + ", marvolen.ctl a directory";
    bare.args = args;
    bare.dirs = {"marvolen.ctl"};
    Case full;
    full.name = name + ", a whole board";
    full.args = args;
    full.env = {{"MARVOLEN_DRIVE_C", "@DIR@/C"}};
    full.files = board();
    return {bare, full};
}

TEST(Options, HelpAndVersionReadNothing) {
    const std::vector<std::vector<std::string>> help = {
        {"--help"}, {"-h"}, {"-?"}, {"all", "-h"}, {"-nh"}, {"-v", "--help", "strip"}};
    const std::vector<std::vector<std::string>> version = {{"--version"}, {"-V"}, {"-nV"}};
    for (const auto& args : help) {
        for (const Case& c : layouts("help " + args.back(), args)) {
            SCOPED_TRACE(c.name);
            e2e::Outcome got = e2e::run_case(c);
            EXPECT_EQ(got.exit_code, 0);
            EXPECT_EQ(got.err, "");
            EXPECT_EQ(got.out.substr(0, got.out.find('\n') + 1),
                      "Gebruik: marvolen [OPTIE]... [all | strip]\n");
            for (const char* named : {"--dry-run", "--once", "--verbose", "--help", "--version",
                                      "-n,", "-v,", "-h,", "-V,", "marvolen.ctl", "man marvolen"})
                EXPECT_NE(got.out.find(named), std::string::npos) << named << " not in the help";
            EXPECT_EQ(got.out.find("Marvolen: Universele"), std::string::npos) << "a banner";
            expect_nothing_changed(got);
        }
    }
    for (const auto& args : version) {
        for (const Case& c : layouts("version " + args.back(), args)) {
            SCOPED_TRACE(c.name);
            e2e::Outcome got = e2e::run_case(c);
            EXPECT_EQ(got.exit_code, 0);
            EXPECT_EQ(got.err, "");
            EXPECT_EQ(got.out.substr(0, 14), "marvolen 1.00\n");
            // The version line, and one line saying what the program is.
            EXPECT_EQ(std::count(got.out.begin(), got.out.end(), '\n'), 2) << got.out;
            EXPECT_GT(got.out.size(), 20u);
            EXPECT_EQ(got.out.back(), '\n');
            expect_nothing_changed(got);
        }
    }
}

TEST(Options, UsageErrorsComeBeforeAnythingIsRead) {
    struct Row {
        std::vector<std::string> args;
        std::string error;
    };
    const Row rows[] = {
        {{"--x"}, "onbekende optie --x"},
        {{"-x"}, "onbekende optie -x"},
        {{"-nx"}, "onbekende optie -x"},  // joined short options: the unknown one is named
        {{"-o"}, "onbekende optie -o"},   // --once has no short form
        {{"--ONCE"}, "onbekende optie --ONCE"},
        {{"--dry-run=ja"}, "onbekende optie --dry-run=ja"},
        {{"all", "--bogus"}, "onbekende optie --bogus"},
        {{"--bogus", "--help"}, "onbekende optie --bogus"},
        {{"--once", "all"}, "--once hoort bij het tellen uit de logs, niet bij all of strip"},
        {{"STRIP", "--once"}, "--once hoort bij het tellen uit de logs, niet bij all of strip"},
        {{"-v", "--once", "-n", "All"},
         "--once hoort bij het tellen uit de logs, niet bij all of strip"},
    };
    for (const Row& row : rows) {
        for (Case c : layouts("usage error " + row.error, row.args)) {
            c.expected_stderr = usage_error(row.error);
            c.expected_exit = 2;
            e2e::expect_case(c);
        }
    }
}

// Every option of a run alone and with the others, before and after the mode word; what each
// prints on standard output is the plain run's transcript.
TEST(Options, EachAloneAndCombined) {
    struct Row {
        std::vector<std::string> args;
        std::string out;
        std::string err;
        std::string list_after;  // empty: the list is unchanged
        bool positions = false;  // marvolen.pos made
    };
    const Row rows[] = {
        {{}, kLogOutput, "", kLogList},
        {{"-v"}, kLogOutput, kVerbose, kLogList},
        {{"--verbose"}, kLogOutput, kVerbose, kLogList},
        {{"-n"}, kLogOutput, kLogDry, ""},
        {{"--dry-run"}, kLogOutput, kLogDry, ""},
        {{"--once"}, kLogOutput, "", kLogList, true},
        {{"-nv"}, kLogOutput, kVerbose + kLogDry, ""},
        {{"-vn"}, kLogOutput, kVerbose + kLogDry, ""},
        {{"-n", "-v", "-n"}, kLogOutput, kVerbose + kLogDry, ""},
        {{"--dry-run", "--once"}, kLogOutput, kLogDry, ""},
        {{"--once", "--verbose"}, kLogOutput, kVerbose, kLogList, true},
        {{"--once", "-nv"}, kLogOutput, kVerbose + kLogDry, ""},
        {{"all", "-n"}, kAllOutput, kOneLineDry, ""},
        {{"-n", "ALL"}, kAllOutput, kOneLineDry, ""},
        {{"all", "-v"}, kAllOutput, "", kAllList},
        {{"all", "strip", "--dry-run"}, kAllOutput, kOneLineDry, ""},
        {{"strip", "--dry-run"}, kStripOutput, kOneLineDry, ""},
        {{"-n", "--", "all"}, kAllOutput, kOneLineDry, ""},
        // Behind "--", or on its own, a dash is a word: the mode stays the log mode.
        {{"--", "-n"}, kLogOutput, "", kLogList},
        {{"-"}, kLogOutput, "", kLogList},
        {{"--", "--once", "all"}, kLogOutput, "", kLogList},
    };
    for (const Row& row : rows) {
        Case c;
        c.name = "arguments:";
        for (const auto& a : row.args) c.name += " '" + a + "'";
        c.args = row.args;
        c.env = {{"MARVOLEN_DRIVE_C", "@DIR@/C"}};
        c.files = board();
        c.expected_stdout = row.out;
        c.expected_stderr = row.err;
        if (!row.list_after.empty()) c.changed[kList] = row.list_after;
        if (row.positions) c.any_bytes = {"marvolen.pos"};
        e2e::expect_case(c);
    }
}

}  // namespace
