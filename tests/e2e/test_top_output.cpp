// Where marvolen-top's report goes: a file replaced whole (written beside it, synced, renamed
// over it), never anything that is not a regular file; standard output, whose failure is an
// error. Every file operation of a run is made to fail in turn: the old report stays or the new
// one is there whole, no copy is left behind, and no list changes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "harness.h"
#include "scratch_dir.h"
#include "top/top_messages.h"
#include "top_board.h"

namespace fs = std::filesystem;

namespace {

using e2e::Case;
using e2e::dos;
using top_board::top_case;
namespace top_messages = marvolen::top_messages;

const std::string kOldReport = dos({"Het bulletin van gisteren"});
const std::string kReport = dos({"De 2 meest gedownloade bestanden", " 1. DOOM.ZIP     12  Schieten",
                                 " 2. TETRIS.ZIP    7  Blokjes"});

Case board(std::string name, std::vector<std::string> args) {
    Case c = top_case(std::move(name), std::move(args));
    c.files["AREAS.LST"] = dos({"C:\\GAMES\\", "C:\\TOOLS\\"});
    c.files["GAMES/FILES.BBS"] = dos({"DOOM.ZIP     [12] Schieten", "NUL.ZIP      [00] niets"});
    c.files["TOOLS/FILES.BBS"] = dos({"TETRIS.ZIP   [07] Blokjes"});
    return c;
}

TEST(TopOutput, TheReportReplacesItsFileWhole) {
    Case fresh = board("a new file", {"-o", "TOP.ASC"});
    fresh.changed = {{"TOP.ASC", kReport}};
    e2e::expect_case(fresh);

    Case below = board("a new file in a folder", {"--output=BULLETIN/TOP.ASC"});
    below.dirs = {"BULLETIN"};
    below.changed = {{"BULLETIN/TOP.ASC", kReport}};
    e2e::expect_case(below);

    Case old = board("an old file", {"-o", "TOP.ASC"});
    old.files["TOP.ASC"] = kOldReport;
    old.changed = {{"TOP.ASC", kReport}};
    e2e::expect_case(old);

    Case dash = board("a dash is standard output", {"-o", "-"});
    dash.expected_stdout = kReport;
    e2e::expect_case(dash);
}

TEST(TopOutput, TheNewFileKeepsTheOldOnesBitsAndLink) {
    Case bits = board("permission bits", {"-o", "TOP.ASC"});
    bits.files["TOP.ASC"] = kOldReport;
    bits.modes = {{"TOP.ASC", 0640}};
    bits.changed = {{"TOP.ASC", kReport}};
    bits.expected_modes = {{"TOP.ASC", 0640}};
    e2e::expect_case(bits);

    Case link = board("through a link", {"-o", "TOP.ASC"});
    link.files["WEB/top.asc"] = kOldReport;
    link.links = {{"TOP.ASC", "@DIR@/WEB/top.asc"}};
    link.changed = {{"WEB/top.asc", kReport}};
    link.posix_only = true;  // a symbolic link
    e2e::expect_case(link);
}

// What is not a regular file is never replaced, and what cannot be made is said; the old
// report, if any, stays.
TEST(TopOutput, NothingButAFileIsReplaced) {
    Case directory = board("a directory", {"-o", "TOP.ASC"});
    directory.dirs = {"TOP.ASC"};
    directory.expected_stderr = top_messages::output_not_a_file("TOP.ASC");
    directory.expected_exit = 1;
    e2e::expect_case(directory);

    Case dangling = board("a link to nothing", {"-o", "TOP.ASC"});
    dangling.links = {{"TOP.ASC", "@DIR@/WEG/top.asc"}};
    dangling.expected_stderr = top_messages::output_not_a_file("TOP.ASC");
    dangling.expected_exit = 1;
    dangling.posix_only = true;  // a symbolic link
    e2e::expect_case(dangling);

    Case below_file = board("below a regular file", {"-o", "LEEG/TOP.ASC"});
    below_file.files["LEEG"] = "geen map\r\n";
    below_file.expected_stderr = top_messages::output_not_created("LEEG/TOP.ASC");
    below_file.expected_exit = 1;
    e2e::expect_case(below_file);
}

TEST(TopOutput, ADeviceIsNeverReplaced) {
    if (e2e::posix_only_test()) GTEST_SKIP() << "POSIX host only: /dev/null";
    Case c = board("a device", {"-o", "/dev/null"});
    c.expected_stderr = top_messages::output_not_a_file("/dev/null");
    c.expected_exit = 1;
    e2e::expect_case(c);
    struct stat st;
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << "/dev/null is no longer a device";
}

// A standard output that takes nothing (a full disk) is an error: said on standard error, exit
// 1. The harness gives a pipe, so these runs go through the shell.
TEST(TopOutput, AFullStandardOutputIsAnError) {
    if (e2e::posix_only_test()) GTEST_SKIP() << "POSIX host only: /dev/full";
    e2e::ScratchDir scratch("marvolen-top-full");
    const Case c = board("standard output full", {});
    for (const auto& [path, bytes] : c.files) {
        fs::create_directories((scratch.path() / path).parent_path());
        std::ofstream(scratch.path() / path, std::ios::binary) << bytes;
    }
    for (std::string args : {"", "-f html", "--help", "--version"}) {
        const fs::path err = scratch.path() / "err.txt";
        std::string command = "cd " + scratch.string() + " && MARVOLEN_DRIVE_C=" +
                              scratch.string() + " " +
                              e2e::binary_path(e2e::Program::top, false) + " " + args +
                              " >/dev/full 2>" + err.string();
        int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << args;
        EXPECT_EQ(WEXITSTATUS(status), 1) << args;
        std::ifstream in(err, std::ios::binary);
        std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(said, top_messages::kStdoutFailed) << args;
    }
}

constexpr const char* kKinds[] = {"open", "read", "write", "flush", "sync",
                                  "close", "tell", "seek", "rename"};

std::map<std::string, long> calls_made(Case c) {
    const fs::path report = fs::temp_directory_path() /
                            ("marvolen-top-fault-report-" + std::to_string(::getpid()) + ".txt");
    c.env["MARVOLEN_FAULT_REPORT"] = report.string();
    e2e::Outcome got = e2e::run_case(c);
    EXPECT_EQ(got.exit_code, 0) << got.err;
    std::map<std::string, long> calls;
    std::ifstream in(report);
    std::string kind;
    long count = 0;
    while (in >> kind >> count) calls[kind] = count;
    fs::remove(report);
    return calls;
}

// Judges one run with a fault; true when it ended with the output's own complaint.
bool judge_fault(const Case& c, const std::string& fault, const std::string& target,
                 const std::string& old_report) {
    Case faulty = c;
    faulty.env["MARVOLEN_FAULT"] = fault;
    e2e::Outcome got = e2e::run_case(faulty);
    SCOPED_TRACE("fault " + fault + ", exit " + std::to_string(got.exit_code) + ", said: " +
                 got.err);
    EXPECT_TRUE(got.exit_code == 0 || got.exit_code == 1);
    // The lists and everything else stay; no copy is left behind.
    e2e::FileTree others = got.after;
    others.erase(target);
    e2e::FileTree before = c.files;
    before.erase(target);
    EXPECT_EQ(others.size(), before.size()) << "a file appeared or went";
    for (const auto& [path, bytes] : before) EXPECT_EQ(others[path], bytes) << path;

    const auto report = got.after.find(target);
    const std::string written = report == got.after.end() ? "" : report->second;
    const std::string wanted = target == "TOP.ASC" ? kReport : "";
    for (std::size_t at = 0; at < got.err.size(); at = got.err.find('\n', at) + 1)
        EXPECT_EQ(got.err.compare(at, 14, "marvolen-top: "), 0) << "one line per complaint";
    if (got.exit_code == 1) {
        EXPECT_NE(got.err, "");
        EXPECT_EQ(written, old_report) << "a failed run leaves the old report";
        EXPECT_EQ(got.out, "");
        return got.err == top_messages::output_not_created(target) ||
               got.err == top_messages::output_not_written(target) ||
               got.err == top_messages::output_not_renamed(target) ||
               got.err == top_messages::kStdoutFailed;
    }
    const std::string& report_text = target == "TOP.ASC" ? written : got.out;
    if (got.err.empty()) {
        EXPECT_EQ(report_text, kReport) << "a run without complaint writes the whole report";
    } else {
        // A list that could not be read is left out; the report is whole all the same.
        EXPECT_NE(report_text.substr(0, report_text.find('\r')).find("gedownloade bestand"),
                  std::string::npos)
            << report_text;
        EXPECT_EQ(report_text.substr(report_text.size() - 2), "\r\n");
    }
    return false;
}

void sweep(const Case& c, const std::string& target, const std::string& old_report) {
    const std::map<std::string, long> calls = calls_made(c);
    ASSERT_FALSE(calls.empty()) << "the fault report was not written";
    long points = 0;
    std::map<std::string, long> output_failures;
    for (const char* kind : kKinds) {
        const auto it = calls.find(kind);
        const long count = it == calls.end() ? 0 : it->second;
        for (long n = 1; n <= count; ++n, ++points)
            if (judge_fault(c, std::string(kind) + ":" + std::to_string(n), target, old_report))
                ++output_failures[kind];
    }
    std::printf("[ fault sweep ] %s: %ld fault points\n", c.name.c_str(), points);
    // The output's own steps are reached, and each failure of them is said.
    EXPECT_GT(output_failures["write"], 0);
    if (target == "TOP.ASC") {
        for (const char* kind : {"open", "sync", "close", "rename"})
            EXPECT_GT(output_failures[kind], 0) << kind;
    }
}

TEST(TopOutput, EveryFileOperationFailingInTurn) {
    Case file = board("fault sweep, -o", {"-o", "TOP.ASC"});
    file.files["TOP.ASC"] = kOldReport;
    file.faulty = true;
    sweep(file, "TOP.ASC", kOldReport);

    Case out = board("fault sweep, standard output", {});
    out.faulty = true;
    sweep(out, "", "");
}

}  // namespace
