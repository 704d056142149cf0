// Runs that overlap: several log-mode runs over one board, `all` and `strip` on one list, a run
// that meets a list another run holds. Whatever the interleaving, the board ends as some
// order of the same runs one after another leaves it: no count lost, no line lost or doubled.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "board.h"
#include "file_tree.h"
#include "harness.h"
#include "process.h"
#include "scratch_dir.h"
#include "text/messages.h"

namespace fs = std::filesystem;
namespace board = e2e::board;
namespace messages = marvolen::messages;

namespace {

constexpr int kLists = 4;
constexpr int kEntries = 300;
constexpr int kDigits = 3;  // no count of these tests wraps at 999
constexpr int kDownloads = 600;

// 600 downloads taken in turns over the lists: every other one of one entry of its list (a
// new upload everyone wants), the others of 50 entries; behind every tenth a download of a
// name that no list holds.
std::string busy_log() {
    std::string log;
    for (int k = 0; k < kDownloads; ++k) {
        const int list = k % kLists;
        const int entry = k / kLists % 2 == 0 ? 7 : (k / kLists) % 50 * 5 + 9;
        const std::string path = board::dos_dir(list) + board::entry_name(entry);
        if (k % 3 == 0) log += "12:00 Sent " + path + "\r\n";
        if (k % 3 == 1) log += "02:11:02 File sent " + path + "\r\n";
        if (k % 3 == 2) log += "20:09 Download-Z " + path + "\r\n";
        if (k % 10 == 9) log += "12:01 Sent " + board::dos_dir(list) + "MISSING.ZIP\r\n";
    }
    return log;
}

e2e::FileTree busy_board(bool with_fields) {
    e2e::FileTree tree{{"marvolen.ctl", board::settings("3")}, {"LOG.TXT", busy_log()}};
    for (int list = 0; list < kLists; ++list)
        tree[board::list_path(list)] = board::list_text(list, kEntries, with_fields ? "[000] " : "");
    return tree;
}

std::vector<e2e::Finished> run_at_once(const std::vector<e2e::Launch>& runs) {
    std::vector<std::unique_ptr<e2e::Process>> started;
    for (const auto& launch : runs) started.push_back(std::make_unique<e2e::Process>(launch));
    std::vector<e2e::Finished> ends;
    for (auto& process : started) ends.push_back(process->finish());
    return ends;
}

std::vector<e2e::Finished> run_in_a_row(const std::vector<e2e::Launch>& runs) {
    std::vector<e2e::Finished> ends;
    for (const auto& launch : runs) ends.push_back(e2e::Process(launch).finish());
    return ends;
}

std::vector<e2e::Launch> log_runs(const fs::path& dir, int count) {
    return std::vector<e2e::Launch>(static_cast<std::size_t>(count), e2e::Launch{dir, {}, {}});
}

// Every line printed by the runs together, in order.
std::multiset<std::string> printed_lines(const std::vector<e2e::Finished>& ends) {
    std::multiset<std::string> lines;
    for (const auto& end : ends)
        for (auto& line : board::lines_of(end.out)) lines.insert(line);
    return lines;
}

long counts_in(const std::string& list) {
    long sum = 0;
    for (const auto& line : board::lines_of(list)) sum += std::max(0, board::counter_of(line, kDigits));
    return sum;
}

// Whether the list holds exactly the lines it began with, each with or without its field.
bool whole(const std::string& before, const std::string& after) {
    std::vector<std::string> was = board::lines_of(before), is = board::lines_of(after);
    if (was.size() != is.size()) return false;
    for (std::size_t i = 0; i < was.size(); ++i)
        if (board::without_field(was[i], kDigits) != board::without_field(is[i], kDigits))
            return false;
    return true;
}

struct Concurrency {
    bool with_fields;  // counted in place; without, the first download of an entry inserts
    int runs;
};

std::string name_of(const testing::TestParamInfo<Concurrency>& info) {
    return std::string(info.param.with_fields ? "InPlace" : "Insertion") + "_" +
           std::to_string(info.param.runs) + "Runs";
}

void PrintTo(const Concurrency& c, std::ostream* out) {
    *out << c.runs << " runs, " << (c.with_fields ? "in place" : "insertion");
}

class LogRunsAtOnce : public testing::TestWithParam<Concurrency> {};

TEST_P(LogRunsAtOnce, EqualAsManyRunsInARow) {
    constexpr int kTries = 3;
    const Concurrency param = GetParam();
    const e2e::FileTree before = busy_board(param.with_fields);

    e2e::ScratchDir row("marvolen-row");
    e2e::write_tree(row.path(), before);
    const auto row_ends = run_in_a_row(log_runs(row.path(), param.runs));
    const e2e::FileTree row_tree = e2e::read_tree(row.path());
    for (const auto& end : row_ends) ASSERT_EQ(end.exit_code, 0) << end.err;
    long expected_counts = 0;
    for (int list = 0; list < kLists; ++list) expected_counts += counts_in(row_tree.at(board::list_path(list)));
    // Every download of a run but those of MISSING.ZIP finds its entry.
    ASSERT_EQ(expected_counts, long{kDownloads} * param.runs) << "the runs in a row";

    long lost = 0, torn = 0;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        SCOPED_TRACE("try " + std::to_string(attempt + 1));
        e2e::ScratchDir dir("marvolen-at-once");
        e2e::write_tree(dir.path(), before);
        const auto ends = run_at_once(log_runs(dir.path(), param.runs));
        for (const auto& end : ends) {
            EXPECT_EQ(end.exit_code, 0);
            EXPECT_EQ(end.err, "");
        }
        EXPECT_TRUE(printed_lines(ends) == printed_lines(row_ends))
            << "the lines printed differ from those of the runs in a row";
        const e2e::FileTree after = e2e::read_tree(dir.path());
        EXPECT_EQ(after.size(), row_tree.size()) << "a file appeared or went (a FILES.BAK?)";
        for (int list = 0; list < kLists; ++list) {
            const std::string& got = after.at(board::list_path(list));
            const std::string& want = row_tree.at(board::list_path(list));
            lost += counts_in(want) - counts_in(got);
            if (!whole(before.at(board::list_path(list)), got)) ++torn;
            EXPECT_TRUE(got == want) << board::list_path(list) << ": "
                                     << e2e::describe_difference(got, want);
        }
    }
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(torn, 0);
    std::printf("[ at once ] %d x %d runs at once (%s): %ld counts lost, %ld lists torn\n", kTries,
                param.runs, param.with_fields ? "in place" : "insertion", lost, torn);
}

INSTANTIATE_TEST_SUITE_P(Board, LogRunsAtOnce,
                         testing::Values(Concurrency{true, 2}, Concurrency{true, 4},
                                         Concurrency{true, 8}, Concurrency{false, 2},
                                         Concurrency{false, 4}, Concurrency{false, 8}),
                         name_of);

}  // namespace
