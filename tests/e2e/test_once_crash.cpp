// --once under SIGKILL and overlap: runs killed at random moments over logs with many downloads,
// then run again to the end, skip no download and count at most the one in flight twice per
// kill; runs started at the same time count every line once.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "harness.h"
#include "killed_runs.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kLists = 2;
constexpr int kEntries = 150;          // per list
constexpr int kFirstCount = 100;       // of the entries with a field
constexpr int kWithoutField = 15;      // every 15th entry has none: its first count inserts it

std::string entry_name(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "E%05d.ZIP", index);
    return name;
}

std::string list_path(int list) { return "FILES/L" + std::to_string(list) + "/FILES.BBS"; }

std::string entry_line(int list, int index) {
    std::string line = entry_name(index);
    line.resize(13, ' ');
    if (index % kWithoutField != 0) line += "[" + std::to_string(kFirstCount) + "] ";
    return line + "Programma " + std::to_string(index) + " van lijst " + std::to_string(list);
}

struct Download {
    int list;
    int index;
};

// A log line for the download in one of the formats the scanner knows, and now and then a line
// that names none.
std::string log_line(const Download& d, int n) {
    const std::string path =
        "C:\\FILES\\L" + std::to_string(d.list) + "\\" + entry_name(d.index);
    switch (n % 3) {
    case 0: return "12:00:01 Sent " + path + "\r\n";
    case 1: return "+ 12:00 Download-Z " + path + "\r\n";
    default: return "12:00:02 sent " + path + " 1234 cps\r\n";
    }
}

struct Board {
    e2e::FileTree tree;
    std::map<std::string, int> expected;  // list path and name -> downloads in the logs
};

std::string key(int list, int index) { return list_path(list) + " " + entry_name(index); }

// Two logs of `lines1` and `lines2` lines over the lists, the downloads drawn with `seed`.
Board make_board(int lines1, int lines2, unsigned seed) {
    Board board;
    board.tree["marvolen.ctl"] = e2e::ctl("LOG1.TXT", "LOG2.TXT", "[", "]", "3", "PATHS.LST",
                                          "Geen beschrijving", "AREAS.LST");
    for (int list = 0; list < kLists; ++list) {
        std::string text;
        for (int i = 0; i < kEntries; ++i) text += entry_line(list, i) + "\r\n";
        board.tree[list_path(list)] = text;
    }
    std::mt19937 draw(seed);
    auto log = [&](int lines) {
        std::string text;
        for (int n = 0; n < lines; ++n) {
            if (n % 9 == 4) text += "12:00:03 Verbinding met 2:280/1 verbroken\r\n";
            Download d{static_cast<int>(draw() % kLists), static_cast<int>(draw() % kEntries)};
            ++board.expected[key(d.list, d.index)];
            text += log_line(d, n);
        }
        return text;
    };
    board.tree["LOG1.TXT"] = log(lines1);
    board.tree["LOG2.TXT"] = log(lines2);
    return board;
}

struct Tally {
    int skipped = 0;       // downloads never counted
    int counted_twice = 0;
    int torn_lines = 0;    // lines that are no version of their entry
};

// Every entry's counter against the downloads its logs hold.
Tally tally(const Board& board, const e2e::FileTree& after) {
    Tally t;
    for (int list = 0; list < kLists; ++list) {
        auto found = after.find(list_path(list));
        if (found == after.end()) {
            t.torn_lines += kEntries;
            continue;
        }
        const std::string& text = found->second;
        std::size_t at = 0;
        for (int i = 0; i < kEntries; ++i) {
            std::size_t end = text.find("\r\n", at);
            if (end == std::string::npos) {
                t.torn_lines += kEntries - i;
                break;
            }
            std::string line = text.substr(at, end - at);
            at = end + 2;
            const std::string before = entry_line(list, i);
            // The field behind the name column: "[ddd] ", inserted or raised.
            int count = 0;
            bool whole = line.size() > 19 && line[13] == '[' && line[17] == ']';
            if (whole) {
                count = std::stoi(line.substr(14, 3));
                std::string without = line.substr(0, 13) + line.substr(19);
                std::string before_without =
                    i % kWithoutField != 0 ? before.substr(0, 13) + before.substr(19) : before;
                whole = without == before_without;
            } else {
                whole = line == before && i % kWithoutField == 0;
            }
            if (!whole) {
                ++t.torn_lines;
                continue;
            }
            const int first = i % kWithoutField != 0 ? kFirstCount : 0;
            auto expected = board.expected.find(key(list, i));
            const int want = expected == board.expected.end() ? 0 : expected->second;
            const int got = count - first;
            if (got < want) t.skipped += want - got;
            if (got > want) t.counted_twice += got - want;
        }
        if (at != text.size()) ++t.torn_lines;
    }
    return t;
}

void expect_no_leftovers(const e2e::FileTree& after, const std::string& when) {
    for (const auto& [path, bytes] : after) {
        EXPECT_EQ(path.find("FILES.BAK"), std::string::npos) << when << ": " << path;
        EXPECT_NE(path, "marvolen.pos.tmp") << when;
    }
    EXPECT_EQ(after.count("marvolen.pos"), 1u) << when;
}

TEST(OnceCrash, KilledAtRandomMomentsSkipsNoneAndCountsAtMostOneTwicePerKill) {
    if (e2e::posix_only_test()) GTEST_SKIP() << "runs the POSIX binary itself";
    constexpr int kCycles = 20;
    constexpr int kKillsPerCycle = 3;
    constexpr auto kBudget = std::chrono::seconds(10);
    const auto started = Clock::now();
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 moments(seed);
    const Board board = make_board(4000, 2000, seed);

    std::chrono::microseconds full;
    {
        e2e::ScratchDir dir("marvolen-once-crash");
        e2e::write_tree(dir.path(), board.tree);
        full = e2e::full_run(dir.path(), {"--once"});
        e2e::FileTree done = e2e::read_tree(dir.path());
        Tally t = tally(board, done);
        ASSERT_EQ(t.skipped, 0) << "complete run";
        ASSERT_EQ(t.counted_twice, 0) << "complete run";
        ASSERT_EQ(t.torn_lines, 0) << "complete run";
    }

    int kills = 0, landed = 0, skipped = 0, twice = 0;
    for (int cycle = 0; cycle < kCycles && Clock::now() - started < kBudget; ++cycle) {
        e2e::ScratchDir dir("marvolen-once-crash");
        e2e::write_tree(dir.path(), board.tree);
        int landed_here = 0;
        std::string when = "cycle " + std::to_string(cycle) + ", kills after";
        for (int k = 0; k < kKillsPerCycle; ++k) {
            // Now and then at the very start, while the state file is opened and locked.
            auto delay = std::chrono::microseconds(
                k == 0 && cycle % 4 == 0 ? moments() % 3000 : moments() % (full.count() + 1));
            when += " " + std::to_string(delay.count()) + " us";
            ++kills;
            if (e2e::run_and_kill(dir.path(), {"--once"}, delay) == e2e::RunEnd::killed)
                ++landed_here;
        }
        landed += landed_here;
        e2e::full_run(dir.path(), {"--once"});
        e2e::FileTree after = e2e::read_tree(dir.path());
        Tally t = tally(board, after);
        EXPECT_EQ(t.skipped, 0) << when;
        EXPECT_EQ(t.torn_lines, 0) << when;
        EXPECT_LE(t.counted_twice, landed_here) << when;
        expect_no_leftovers(after, when);
        skipped += t.skipped;
        twice += t.counted_twice;

        // Once done, another run counts nothing more.
        e2e::full_run(dir.path(), {"--once"});
        EXPECT_EQ(e2e::read_tree(dir.path()), after) << when << ", run again";
    }
    ::testing::Test::RecordProperty("kills", std::to_string(kills));
    ::testing::Test::RecordProperty("skipped", std::to_string(skipped));
    ::testing::Test::RecordProperty("counted_twice", std::to_string(twice));
    std::printf("[ crash ] --once: %d kills, %d while the run was working; %d downloads skipped, "
                "%d counted twice (a whole run takes %lld ms, seed %u)\n",
                kills, landed, skipped, twice, static_cast<long long>(full.count() / 1000), seed);
    EXPECT_GT(landed, 0) << "no kill met a running program";
}

// Runs with --once that overlap take turns on the state file: whatever the order, each line
// is counted once.
TEST(OnceCrash, OverlappingRunsCountEachLineOnce) {
    if (e2e::posix_only_test()) GTEST_SKIP() << "runs the POSIX binary itself";
    constexpr int kRuns = 4;
    const Board first = make_board(600, 300, 7);
    e2e::ScratchDir dir("marvolen-once-overlap");
    e2e::write_tree(dir.path(), first.tree);
    auto overlap = [&] {
        std::vector<pid_t> runs;
        for (int r = 0; r < kRuns; ++r) runs.push_back(e2e::start_run(dir.path(), {"--once"}));
        for (pid_t pid : runs) EXPECT_EQ(e2e::wait_run(pid), e2e::RunEnd::finished);
    };
    overlap();
    Tally t = tally(first, e2e::read_tree(dir.path()));
    EXPECT_EQ(t.skipped, 0);
    EXPECT_EQ(t.counted_twice, 0);
    EXPECT_EQ(t.torn_lines, 0);

    // The logs grow (their first lines as they were), and four runs meet again.
    Board grown = make_board(600, 300, 7);
    const Board more = make_board(400, 200, 8);
    grown.tree["LOG1.TXT"] += more.tree.at("LOG1.TXT");
    grown.tree["LOG2.TXT"] += more.tree.at("LOG2.TXT");
    for (const auto& [entry, count] : more.expected) grown.expected[entry] += count;
    e2e::write_tree(dir.path(), {{"LOG1.TXT", grown.tree["LOG1.TXT"]},
                                 {"LOG2.TXT", grown.tree["LOG2.TXT"]}});
    overlap();
    e2e::FileTree after = e2e::read_tree(dir.path());
    t = tally(grown, after);
    EXPECT_EQ(t.skipped, 0);
    EXPECT_EQ(t.counted_twice, 0);
    EXPECT_EQ(t.torn_lines, 0);
    expect_no_leftovers(after, "after the second overlap");
}

// A log rotated between runs that come and go, now and then killed: the old file's rest is
// counted before the new log, so that over all the runs every line is counted, and at most the
// one in flight twice per kill. (A log rotated twice with no run that got as far as its state
// between loses the middle file: the rotation waits for a run that finished.)
TEST(OnceCrash, ALogRotatedWhileRunsComeAndGoSkipsNone) {
    if (e2e::posix_only_test()) GTEST_SKIP() << "runs the POSIX binary itself";
    constexpr int kSteps = 12;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 draw(seed);
    const Board board = make_board(1200, 300, seed);
    std::vector<std::string> lines;
    const std::string& whole = board.tree.at("LOG1.TXT");
    for (std::size_t at = 0; at < whole.size();) {
        const std::size_t end = whole.find("\r\n", at) + 2;
        lines.push_back(whole.substr(at, end - at));
        at = end;
    }
    e2e::ScratchDir dir("marvolen-once-rotate");
    e2e::FileTree start = board.tree;
    start["LOG1.TXT"] = "";
    e2e::write_tree(dir.path(), start);
    const auto full = e2e::full_run(dir.path(), {"--once"});

    int landed = 0, rotations = 0;
    bool last_finished = true;
    std::string when;
    for (int step = 0; step < kSteps; ++step) {
        if (last_finished && draw() % 3 == 0) {
            fs::rename(dir.path() / "LOG1.TXT", dir.path() / ("LOG1." + std::to_string(step)));
            e2e::write_file(dir.path() / "LOG1.TXT", "");
            ++rotations;
            when += " rotated";
        }
        std::string chunk;
        for (std::size_t i = lines.size() * step / kSteps; i < lines.size() * (step + 1) / kSteps; ++i)
            chunk += lines[i];
        {
            std::FILE* log = std::fopen((dir.path() / "LOG1.TXT").c_str(), "ab");
            ASSERT_NE(log, nullptr);
            ASSERT_EQ(std::fwrite(chunk.data(), 1, chunk.size(), log), chunk.size());
            std::fclose(log);
        }
        const auto delay =
            std::chrono::microseconds(draw() % 3 == 0 ? -1 : draw() % (full.count() + 1));
        when += " run " + std::to_string(delay.count());
        last_finished = e2e::run_and_kill(dir.path(), {"--once"}, delay) == e2e::RunEnd::finished;
        if (!last_finished) ++landed;
    }
    e2e::full_run(dir.path(), {"--once"});
    const e2e::FileTree after = e2e::read_tree(dir.path());
    const Tally t = tally(board, after);
    EXPECT_EQ(t.skipped, 0) << when;
    EXPECT_EQ(t.torn_lines, 0) << when;
    EXPECT_LE(t.counted_twice, landed) << when;
    expect_no_leftovers(after, when);
    std::printf("[ crash ] --once with rotation: %d rotations, %d kills that landed; %d skipped, "
                "%d counted twice (seed %u)\n",
                rotations, landed, t.skipped, t.counted_twice, seed);
}

}  // namespace
