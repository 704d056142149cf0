// A run killed at any moment leaves every FILES.BBS in place and whole: the old list or the new
// one, never a mix, a torn copy or no list at all. A board large enough to take a while is
// rewritten, and the run is killed with SIGKILL at moments spread over its length.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "harness.h"
#include "killed_runs.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

using e2e::full_run;
using e2e::read_tree;
using e2e::run_and_kill;
using e2e::RunEnd;
using e2e::write_tree;

// Bounds for each of the two tests: kills, and time from the test's start.
constexpr int kKillsPerMode = 20;
constexpr auto kTimeBudget = std::chrono::seconds(25);

bool over_budget(Clock::time_point started) { return Clock::now() - started > kTimeBudget; }

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::string join_lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

std::string entry_name(int index) {
    std::string digits = std::to_string(index);
    return "E" + std::string(digits.size() < 5 ? 5 - digits.size() : 0, '0') + digits + ".ZIP";
}

// An entry line: the name padded to its 13-character column, then the description.
std::string entry_line(int list, int index) {
    std::string line = entry_name(index);
    line.resize(13, ' ');
    return line + "Entry " + std::to_string(index) + " of list " + std::to_string(list) +
           ", a program for the board";
}

std::string with_field(const std::string& line, const std::string& field) {
    return line.substr(0, 13) + field + line.substr(13);
}

std::string settings() {
    return e2e::ctl("LOG.TXT", "geen", "[", "]", "2", "PATHS.LST", "Geen beschrijving",
                    "AREAS.LST");
}

std::string list_path(int list) { return "FILES/L" + std::to_string(list) + "/FILES.BBS"; }

// Checks the tree a killed run left: every list whole and one of its versions; a copy may
// remain beside it, nothing else may appear. Tells how many copies remained.
int expect_lists_whole(const e2e::FileTree& before, const e2e::FileTree& after, int lists,
                       const std::function<bool(int, const std::string&)>& is_version,
                       const std::string& when) {
    for (int list = 0; list < lists; ++list) {
        auto it = after.find(list_path(list));
        if (it == after.end()) {
            ADD_FAILURE() << when << ": " << list_path(list) << " is missing";
            continue;
        }
        EXPECT_TRUE(is_version(list, it->second))
            << when << ": " << list_path(list) << " is neither a version before nor after ("
            << it->second.size() << " bytes)";
    }
    int copies = 0;
    for (const auto& [path, bytes] : after) {
        if (path.size() > 9 && path.substr(path.size() - 9) == "FILES.BAK") {
            ++copies;
            continue;
        }
        if (path.size() > 9 && path.substr(path.size() - 9) == "FILES.BBS") continue;
        auto was = before.find(path);
        if (was == before.end())
            ADD_FAILURE() << when << ": unexpected file " << path;
        else
            EXPECT_EQ(bytes, was->second) << when << ": " << path << " changed";
    }
    return copies;
}

std::chrono::microseconds kill_moment(std::chrono::microseconds full, int kill) {
    return full * (2 * kill + 1) / (2 * kKillsPerMode);
}

void report(const std::string& mode, int kills, int landed, int torn_copies,
            std::chrono::microseconds full) {
    ::testing::Test::RecordProperty("kills", std::to_string(kills));
    ::testing::Test::RecordProperty("kills_during_run", std::to_string(landed));
    std::printf("[ crash ] %s: %d kills survived, %d of them while the run was working, %d left "
                "a copy behind (a whole run takes %lld ms)\n",
                mode.c_str(), kills, landed, torn_copies,
                static_cast<long long>(full.count() / 1000));
}

constexpr int kBulkLists = 8;

// A bulk run over `before`, killed at moments spread over its length: every list is its old or
// its new version afterwards, and the run again finishes the job.
void expect_bulk_run_survives_kills(const std::string& mode, const std::vector<std::string>& args,
                                    const e2e::FileTree& before,
                                    const std::vector<std::string>& old_lists,
                                    const std::vector<std::string>& new_lists,
                                    Clock::time_point started) {
    constexpr int kLists = kBulkLists;

    // One complete run on a copy: the new version of every list, and how long a run takes.
    std::chrono::microseconds full;
    {
        e2e::ScratchDir dir("marvolen-crash");
        write_tree(dir.path(), before);
        full = full_run(dir.path(), args);
        e2e::FileTree done = read_tree(dir.path());
        for (int list = 0; list < kLists; ++list)
            ASSERT_EQ(done[list_path(list)], new_lists[list])
                << "complete run, " << list_path(list);
    }

    auto is_version = [&](int list, const std::string& bytes) {
        return bytes == old_lists[list] || bytes == new_lists[list];
    };
    int kills = 0, landed = 0, copies_left = 0;
    for (int kill = 0; kill < kKillsPerMode && !over_budget(started); ++kill) {
        e2e::ScratchDir dir("marvolen-crash");
        write_tree(dir.path(), before);
        RunEnd end = run_and_kill(dir.path(), args, kill_moment(full, kill));
        ++kills;
        if (end == RunEnd::killed) ++landed;
        std::string when = "kill " + std::to_string(kill) + " after " +
                           std::to_string(kill_moment(full, kill).count()) + " us";
        e2e::FileTree after = read_tree(dir.path());
        if (expect_lists_whole(before, after, kLists, is_version, when) > 0) ++copies_left;

        // Running again finishes the job, whatever the kill left behind.
        full_run(dir.path(), args);
        e2e::FileTree again = read_tree(dir.path());
        for (int list = 0; list < kLists; ++list)
            EXPECT_EQ(again[list_path(list)], new_lists[list]) << when << ", run again";
        for (const auto& [path, bytes] : again)
            EXPECT_EQ(path.find("FILES.BAK"), std::string::npos) << when << ", run again: " << path;
    }
    report(mode, kills, landed, copies_left, full);
    EXPECT_GT(landed, 0) << "no kill met a running program";
}

// Eight areas of 12,000 lines each, with fields of `old_field` in every seventh entry: the new
// versions have `kept` there and `zero` in every other entry.
void bulk_board(const std::string& ctl, const std::string& old_field, const std::string& kept,
                const std::string& zero, e2e::FileTree& before, std::vector<std::string>& old_lists,
                std::vector<std::string>& new_lists) {
    constexpr int kEntries = 12000;
    before = {{"marvolen.ctl", ctl}};
    std::string areas;
    for (int list = 0; list < kBulkLists; ++list) {
        std::vector<std::string> old_lines, new_lines;
        for (int i = 0; i < kEntries; ++i) {
            std::string line = entry_line(list, i);
            if (i % 7 == 0) {
                old_lines.push_back(with_field(line, old_field));
                new_lines.push_back(with_field(line, kept));
            } else {
                old_lines.push_back(line);
                new_lines.push_back(with_field(line, zero));
            }
            if (i % 5 == 0) {
                old_lines.push_back("             more about entry " + std::to_string(i));
                new_lines.push_back(old_lines.back());
            }
        }
        old_lists.push_back(join_lines(old_lines));
        new_lists.push_back(join_lines(new_lines));
        before[list_path(list)] = old_lists.back();
        areas += "C:\\FILES\\L" + std::to_string(list) + "\\ area " + std::to_string(list) + "\r\n";
    }
    before["AREAS.LST"] = areas;
}

// `all`: the counted entries are left as they are.
TEST(CrashSafety, AllKilledAtAnyMoment) {
    if (e2e::posix_only_test()) GTEST_SKIP() << "runs the POSIX binary itself";
    const auto started = Clock::now();
    e2e::FileTree before;
    std::vector<std::string> old_lists, new_lists;
    bulk_board(settings(), "[07] ", "[07] ", "[00] ", before, old_lists, new_lists);
    expect_bulk_run_survives_kills("all", {"all"}, before, old_lists, new_lists, started);
}

// `all --from (00)` under three digits: the old fields are converted as the others get theirs.
TEST(CrashSafety, ConversionKilledAtAnyMoment) {
    if (e2e::posix_only_test()) GTEST_SKIP() << "runs the POSIX binary itself";
    const auto started = Clock::now();
    e2e::FileTree before;
    std::vector<std::string> old_lists, new_lists;
    bulk_board(e2e::ctl("LOG.TXT", "geen", "[", "]", "3", "PATHS.LST", "Geen beschrijving",
                        "AREAS.LST"),
               "(07) ", "[007] ", "[000] ", before, old_lists, new_lists);
    expect_bulk_run_survives_kills("all --from (00)", {"--from", "(00)", "all"}, before,
                                   old_lists, new_lists, started);
}

// The log mode inserting a first counter, one whole rewrite per download: four lists of
// 3,000 entries, 50 downloads in each, taken in turns.
TEST(CrashSafety, LogModeInsertionsKilledAtAnyMoment) {
    if (e2e::posix_only_test()) GTEST_SKIP() << "runs the POSIX binary itself";
    const auto started = Clock::now();
    constexpr int kLists = 4;
    constexpr int kEntries = 3000;
    constexpr int kDownloads = 50;
    constexpr int kStride = 29;
    e2e::FileTree before{{"marvolen.ctl", settings()}};
    std::vector<std::vector<std::string>> old_lines(kLists);
    for (int list = 0; list < kLists; ++list) {
        for (int i = 0; i < kEntries; ++i) old_lines[list].push_back(entry_line(list, i));
        before[list_path(list)] = join_lines(old_lines[list]);
    }
    std::string log;
    for (int k = 0; k < kDownloads; ++k)
        for (int list = 0; list < kLists; ++list)
            log += "12:00 Sent C:\\FILES\\L" + std::to_string(list) + "\\" +
                   entry_name(k * kStride + 3) + "\r\n";
    before["LOG.TXT"] = log;

    // After its first k downloads a list holds a counter in exactly those k entries.
    auto downloads_in = [&](int list, const std::string& bytes) -> int {
        std::vector<std::string> lines = split_lines(bytes);
        if (lines.size() != old_lines[list].size()) return -1;
        int counted = 0;
        for (int i = 0; i < kEntries; ++i) {
            bool downloaded = i % kStride == 3 && i / kStride < kDownloads;
            if (lines[i] == old_lines[list][i]) continue;
            if (!downloaded || lines[i] != with_field(old_lines[list][i], "[01] ")) return -1;
            if (i / kStride != counted) return -1;  // not the first k downloads
            ++counted;
        }
        return join_lines(lines) == bytes ? counted : -1;
    };
    auto is_version = [&](int list, const std::string& bytes) {
        return downloads_in(list, bytes) >= 0;
    };

    std::chrono::microseconds full;
    {
        e2e::ScratchDir dir("marvolen-crash");
        write_tree(dir.path(), before);
        full = full_run(dir.path(), {});
        e2e::FileTree done = read_tree(dir.path());
        for (int list = 0; list < kLists; ++list)
            ASSERT_EQ(downloads_in(list, done[list_path(list)]), kDownloads) << "complete run";
    }

    int kills = 0, landed = 0, copies_left = 0;
    for (int kill = 0; kill < kKillsPerMode && !over_budget(started); ++kill) {
        e2e::ScratchDir dir("marvolen-crash");
        write_tree(dir.path(), before);
        RunEnd end = run_and_kill(dir.path(), {}, kill_moment(full, kill));
        ++kills;
        if (end == RunEnd::killed) ++landed;
        std::string when = "kill " + std::to_string(kill) + " after " +
                           std::to_string(kill_moment(full, kill).count()) + " us";
        e2e::FileTree after = read_tree(dir.path());
        if (expect_lists_whole(before, after, kLists, is_version, when) > 0) ++copies_left;
        // The downloads are taken in turns, so the lists stand at most one download apart.
        std::set<int> counts;
        for (int list = 0; list < kLists; ++list)
            counts.insert(downloads_in(list, after[list_path(list)]));
        EXPECT_LE(*counts.rbegin() - *counts.begin(), 1) << when;
    }
    report("log mode, insertions", kills, landed, copies_left, full);
    EXPECT_GT(landed, 0) << "no kill met a running program";
}

// A dry run killed at any moment has changed no file of the board: its private copies are all
// in the temporary directory (where a kill leaves them; TMPDIR, where the boards are laid out
// too, is the test's own here). The
// board of the insertions above, each download a whole copy of its list.
TEST(CrashSafety, DryRunKilledAtAnyMomentChangesNothing) {
    if (e2e::posix_only_test()) GTEST_SKIP() << "runs the POSIX binary itself";
    const auto started = Clock::now();
    constexpr int kLists = 4;
    constexpr int kEntries = 3000;
    constexpr int kDownloads = 40;
    e2e::FileTree before{{"marvolen.ctl", settings()}};
    for (int list = 0; list < kLists; ++list) {
        std::vector<std::string> lines;
        for (int i = 0; i < kEntries; ++i)
            lines.push_back(i % 3 == 0 ? with_field(entry_line(list, i), "[07] ") : entry_line(list, i));
        before[list_path(list)] = join_lines(lines);
    }
    std::string log;
    for (int k = 0; k < kDownloads; ++k)
        for (int list = 0; list < kLists; ++list)
            log += "12:00 Sent C:\\FILES\\L" + std::to_string(list) + "\\" +
                   entry_name(k * 71 + list) + "\r\n";
    before["LOG.TXT"] = log;

    e2e::ScratchDir tmp("marvolen-crash-tmp");
    const char* was = std::getenv("TMPDIR");
    const std::string old_tmpdir = was != nullptr ? was : "";
    ::setenv("TMPDIR", tmp.string().c_str(), 1);
    struct PutBack {
        const char* was;
        std::string value;
        ~PutBack() {
            if (was != nullptr) ::setenv("TMPDIR", value.c_str(), 1);
            else ::unsetenv("TMPDIR");
        }
    } put_back{was, old_tmpdir};

    std::chrono::microseconds full;
    {
        e2e::ScratchDir dir("marvolen-crash");
        write_tree(dir.path(), before);
        full = full_run(dir.path(), {"--dry-run"});
        ASSERT_EQ(read_tree(dir.path()), before) << "complete dry run";
    }
    for (const auto& entry : fs::directory_iterator(tmp.path()))
        ASSERT_EQ(entry.path().filename().string().find("marvolen-proef-"), std::string::npos)
            << "a complete dry run left its copies behind";
    int kills = 0, landed = 0;
    for (int kill = 0; kill < kKillsPerMode && !over_budget(started); ++kill) {
        e2e::ScratchDir dir("marvolen-crash");
        write_tree(dir.path(), before);
        RunEnd end = run_and_kill(dir.path(), {"--dry-run"}, kill_moment(full, kill));
        ++kills;
        if (end == RunEnd::killed) ++landed;
        EXPECT_EQ(read_tree(dir.path()), before)
            << "kill " << kill << " after " << kill_moment(full, kill).count() << " us";
    }
    report("dry run, insertions", kills, landed, 0, full);
    EXPECT_GT(landed, 0) << "no kill met a running program";
}

}  // namespace
