// Runs that overlap: several log-mode runs over one board, `all` and `strip` on one list, a run
// that meets a list another run holds. Whatever the interleaving, the board ends as some
// order of the same runs one after another leaves it: no count lost, no line lost or doubled.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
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

// Under Wine a run takes many times longer: fewer downloads and one try there.
int downloads() { return e2e::wine_mode() ? 120 : 600; }
int tries() { return e2e::wine_mode() ? 1 : 3; }

// Downloads taken in turns over the lists: every other one of one entry of its list (a
// new upload everyone wants), the others of 50 entries; behind every tenth a download of a
// name that no list holds.
std::string busy_log() {
    std::string log;
    for (int k = 0; k < downloads(); ++k) {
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
        tree[board::list_path(list)] =
            board::list_text(list, kEntries, with_fields ? "[000] " : "");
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

// Every line the runs printed, all runs together, in no order.
std::multiset<std::string> printed_lines(const std::vector<e2e::Finished>& ends) {
    std::multiset<std::string> lines;
    for (const auto& end : ends)
        for (auto& line : board::lines_of(end.out)) lines.insert(line);
    return lines;
}

long counts_in(const std::string& list) {
    long sum = 0;
    for (const auto& line : board::lines_of(list))
        sum += std::max(0, board::counter_of(line, kDigits));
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
    const int try_count = tries();
    const Concurrency param = GetParam();
    const e2e::FileTree before = busy_board(param.with_fields);

    e2e::ScratchDir row("marvolen-row");
    e2e::write_tree(row.path(), before);
    const auto row_ends = run_in_a_row(log_runs(row.path(), param.runs));
    const e2e::FileTree row_tree = e2e::read_tree(row.path());
    for (const auto& end : row_ends) ASSERT_EQ(end.exit_code, 0) << end.err;
    long expected_counts = 0;
    for (int list = 0; list < kLists; ++list)
        expected_counts += counts_in(row_tree.at(board::list_path(list)));
    // Every download of a run but those of MISSING.ZIP finds its entry.
    ASSERT_EQ(expected_counts, long{downloads()} * param.runs) << "the runs in a row";

    long lost = 0, torn = 0;
    for (int attempt = 0; attempt < try_count; ++attempt) {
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
    std::printf("[ at once ] %d x %d runs at once (%s): %ld counts lost, %ld lists torn\n",
                try_count, param.runs, param.with_fields ? "in place" : "insertion", lost, torn);
}

INSTANTIATE_TEST_SUITE_P(Board, LogRunsAtOnce,
                         testing::Values(Concurrency{true, 2}, Concurrency{true, 4},
                                         Concurrency{true, 8}, Concurrency{false, 2},
                                         Concurrency{false, 4}, Concurrency{false, 8}),
                         name_of);

// One list of 150,000 entries (about 10 MB): a third with their field, the others without, some
// without a description, every fifth with a continuation line.
std::string large_list() {
    std::string text;
    for (int i = 0; i < 150000; ++i) {
        std::string name = board::entry_name(i);
        if (i % 11 == 0) {
            text += name + "\r\n";
            continue;
        }
        name.resize(13, ' ');
        text += name + (i % 3 == 0 ? "[07] " : "") + "Entry " + std::to_string(i) +
                ", a program with a description of some length\r\n";
        if (i % 5 == 0) text += "             continued\r\n";
    }
    return text;
}

// `all`, `all` and `strip` started together: the lock keeps each copy whole and each rename
// its own, so the list is what one of the six orders leaves. In the last try the first `all`
// is held before its rename, lock in hand, until the other two wait for the list.
TEST(BulkRunsAtOnce, AllAllAndStripLeaveTheResultOfSomeOrder) {
    constexpr int kTries = 5;
    const std::string list = board::list_path(0);
    const e2e::FileTree before{{"marvolen.ctl", board::settings()},
                               {"AREAS.LST", board::area_list(1)},
                               {list, large_list()}};

    std::set<std::string> possible;
    std::map<std::string, std::string> printed_by;
    std::vector<std::string> modes = {"all", "all", "strip"};
    do {
        e2e::ScratchDir dir("marvolen-order");
        e2e::write_tree(dir.path(), before);
        for (const auto& mode : modes) {
            e2e::Finished end = e2e::Process(e2e::Launch{dir.path(), {mode}, {}}).finish();
            ASSERT_EQ(end.exit_code, 0) << end.err;
            printed_by[mode] = end.out;
        }
        possible.insert(e2e::read_file(dir.path() / list));
    } while (std::next_permutation(modes.begin(), modes.end()));
    // `strip` last leaves no field; `strip` first or in the middle, a zero field everywhere.
    ASSERT_EQ(possible.size(), 2u);

    int torn = 0;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        SCOPED_TRACE("try " + std::to_string(attempt + 1));
        e2e::ScratchDir dir("marvolen-bulk");
        e2e::write_tree(dir.path(), before);
        std::vector<e2e::Launch> runs = {{dir.path(), {"all"}, {}},
                                         {dir.path(), {"all"}, {}},
                                         {dir.path(), {"strip"}, {}}};
        std::vector<std::unique_ptr<e2e::Process>> started;
        const bool held = attempt + 1 == kTries;
        e2e::Pause pause(dir.path(), "replace:1");
        if (held) pause.add_to(runs[0]);
        for (const auto& launch : runs) {
            started.push_back(std::make_unique<e2e::Process>(launch));
            if (held && started.size() == 1) {
                ASSERT_TRUE(pause.reached());
            }
        }
        if (held && !e2e::wine_mode()) {
            for (std::size_t i = 1; i < started.size(); ++i)
                EXPECT_TRUE(e2e::wait_until(
                    [&] { return e2e::holds_open(started[i]->pid(), dir.path() / list); }));
        }
        if (held) pause.release();
        for (std::size_t i = 0; i < started.size(); ++i) {
            e2e::Finished end = started[i]->finish();
            EXPECT_EQ(end.exit_code, 0);
            EXPECT_EQ(end.err, "");
            EXPECT_EQ(end.out, printed_by[runs[i].args[0]]) << "run " << i;
        }
        const std::string after = e2e::read_file(dir.path() / list);
        if (!possible.count(after)) ++torn;
        EXPECT_TRUE(possible.count(after))
            << "no order of the three runs leaves this list (" << after.size() << " bytes)";
        EXPECT_FALSE(fs::exists(dir.path() / board::backup_path(0)));
    }
    std::printf("[ at once ] all, all and strip at once, %d tries: %d lists no order gives\n",
                kTries, torn);
}

// A small board for the lock tests: one list whose entry 7 has the count 5.
e2e::FileTree one_list_board() {
    return {{"marvolen.ctl", board::settings()},
            {"AREAS.LST", board::area_list(1)},
            {"LOG.TXT", board::sent_line(0, 7)},
            {board::list_path(0), board::list_text(0, 20, "[05] ")}};
}

std::string log_output(const std::string& printed) {
    return e2e::kBanner + messages::reading_log("LOG.TXT") + printed + "\n\n";
}

std::string field(int count) {
    return "[" + std::string(count < 10 ? "0" : "") + std::to_string(count) + "] ";
}

// Entry 7 as printed with the count it got.
std::string counted_line(int count) {
    std::string line = board::entry_line(0, 7, field(count));
    return line.substr(0, line.size() - 2) + "\n";
}

// The list of one_list_board with entry 7 counted up to `count`.
std::string list_counted(int count) {
    std::string text = board::list_text(0, 20, "[05] ");
    const std::string was = board::entry_line(0, 7, "[05] ");
    return text.replace(text.find(was), was.size(), board::entry_line(0, 7, field(count)));
}

// Under Wine the test cannot see the second run open the list; it gives it a second to get
// there before the first goes on (the outcome must be the same either way).
void wait_for_opener(const e2e::Process& run, const fs::path& list) {
    if (e2e::wine_mode()) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        return;
    }
    EXPECT_TRUE(e2e::wait_until([&] { return e2e::holds_open(run.pid(), list); }))
        << "the second run never opened the list";
}

// A run that finds the list held by another run waits for it and counts behind it: the one
// held first writes 6, the one that waited 7 (without the lock the second would write 6 and
// the first, finding its line changed, 7).
TEST(LockWait, ARunWaitsForTheRunThatHoldsTheList) {
    e2e::ScratchDir dir("marvolen-lock");
    e2e::write_tree(dir.path(), one_list_board());
    const fs::path list = dir.path() / board::list_path(0);
    e2e::Launch first{dir.path(), {}, {}};
    e2e::Pause pause(dir.path(), "write_back:1");
    pause.add_to(first);
    e2e::Process holder(first);
    ASSERT_TRUE(pause.reached());
    e2e::Process waiter(e2e::Launch{dir.path(), {}, {}});
    wait_for_opener(waiter, list);
    pause.release();

    e2e::Finished held = holder.finish(), waited = waiter.finish();
    EXPECT_EQ(held.exit_code, 0);
    EXPECT_EQ(waited.exit_code, 0);
    EXPECT_EQ(held.out, log_output(counted_line(6)));
    EXPECT_EQ(waited.out, log_output(counted_line(7)));
    EXPECT_EQ(held.err + waited.err, "");
    EXPECT_EQ(e2e::read_file(list), list_counted(7));
}

// A run that waits for the list holds it open meanwhile; that must not keep the run before it
// from putting its copy in the list's place. `all` is held before its rename until a log-mode
// run waits for the list, and then both must do their work: the zero field first, the count on
// top of it.
TEST(LockWait, AWaitingRunDoesNotStopTheRenameOfTheRunBeforeIt) {
    e2e::ScratchDir dir("marvolen-lock");
    e2e::FileTree tree = one_list_board();
    tree[board::list_path(0)] = board::list_text(0, 20, "");
    e2e::write_tree(dir.path(), tree);
    const fs::path list = dir.path() / board::list_path(0);
    e2e::Launch walk{dir.path(), {"all"}, {}};
    e2e::Pause pause(dir.path(), "replace:1");
    pause.add_to(walk);
    e2e::Process holder(walk);
    ASSERT_TRUE(pause.reached());
    e2e::Process waiter(e2e::Launch{dir.path(), {}, {}});
    wait_for_opener(waiter, list);
    pause.release();

    e2e::Finished walked = holder.finish(), counted = waiter.finish();
    EXPECT_EQ(walked.out, e2e::kBanner + std::string(messages::kAllHeader) + "\n" +
                              board::dos_dir(0) + "FILES.BBS\n");
    EXPECT_EQ(counted.out, log_output(counted_line(1)));
    std::string want = board::list_text(0, 20, "[00] ");
    const std::string zero = board::entry_line(0, 7, "[00] ");
    want.replace(want.find(zero), zero.size(), board::entry_line(0, 7, "[01] "));
    EXPECT_EQ(e2e::read_file(list), want);
    EXPECT_FALSE(fs::exists(dir.path() / board::backup_path(0)));
}

// The lock is flock on the list itself: a program that takes it keeps the runs out, and a run
// goes on as soon as it is given up.
TEST(LockWait, AProgramHoldingTheLockIsWaitedFor) {
    if (e2e::posix_only_test()) GTEST_SKIP() << "flock is the lock of the POSIX build";
    e2e::ScratchDir dir("marvolen-lock");
    e2e::write_tree(dir.path(), one_list_board());
    const fs::path list = dir.path() / board::list_path(0);
    const int held = ::open(list.c_str(), O_RDWR);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    e2e::Process waiter(e2e::Launch{dir.path(), {}, {}});
    wait_for_opener(waiter, list);
    // Nothing can be written while the lock is held: the run is still at it.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(waiter.running()) << "the run did not wait for the lock";
    EXPECT_EQ(e2e::read_file(list), list_counted(5));
    ::close(held);

    e2e::Finished end = waiter.finish();
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_EQ(end.out, log_output(counted_line(6)));
    EXPECT_EQ(end.err, "");
    EXPECT_EQ(e2e::read_file(list), list_counted(6));
}

// The host signals a run of the changes in the directory of a list it counted in, as they are
// made; those signals must not cut the run's wait for that list's lock short. The run counts in
// list 0, then in list 1, where it is paused; the test takes list 0's lock and lets it go on,
// then makes and removes a file beside list 0 for half of the one second the run waits. The run
// must still be waiting when the lock is given up, and count.
TEST(LockWait, ChangesBesideAHeldListDoNotShortenTheWait) {
    if (e2e::posix_only_test()) GTEST_SKIP() << "flock, and the change reports of Linux";
    e2e::ScratchDir dir("marvolen-lock");
    e2e::FileTree tree = one_list_board();
    tree["AREAS.LST"] = board::area_list(2);
    tree["LOG.TXT"] = board::sent_line(0, 7) + board::sent_line(1, 7) + board::sent_line(0, 7);
    tree[board::list_path(1)] = board::list_text(1, 20, "[05] ");
    e2e::write_tree(dir.path(), tree);
    const fs::path list = dir.path() / board::list_path(0);
    e2e::Launch launch{dir.path(), {}, {{"MARVOLEN_LOCK_SECONDS", "1"}}};
    e2e::Pause pause(dir.path(), "write_back:2");
    pause.add_to(launch);
    e2e::Process run(launch);
    ASSERT_TRUE(pause.reached());
    const int held = ::open(list.c_str(), O_RDWR);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    pause.release();
    const fs::path beside = list.parent_path() / "NEW.TMP";
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < until) {
        e2e::write_file(beside, "x");
        fs::remove(beside);
    }
    ::close(held);

    e2e::Finished end = run.finish();
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_EQ(end.err, "");
    std::string other = board::entry_line(1, 7, field(6));
    other = other.substr(0, other.size() - 2) + "\n";
    EXPECT_EQ(end.out, log_output(counted_line(6) + other + counted_line(7)));
    EXPECT_EQ(e2e::read_file(list), list_counted(7));
}

// A list held longer than the wait is passed over as if it were not there, with a note on
// standard error; the fault-seam build waits one second instead of a minute.
TEST(LockWait, AListHeldTooLongIsPassedOverWithANote) {
    struct Row {
        std::vector<std::string> args;
        std::string printed;
    };
    const std::string dos_list = "FILES\\L0\\FILES.BBS";
    const Row rows[] = {
        {{}, log_output("")},
        {{"all"},
         e2e::kBanner + std::string(messages::kAllHeader) + "\n" + dos_list +
             std::string(messages::kListNotFound) + "\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args.empty() ? "log mode" : row.args[0]);
        e2e::ScratchDir dir("marvolen-lock");
        e2e::write_tree(dir.path(), one_list_board());
        e2e::Launch first{dir.path(), {}, {}};
        e2e::Pause pause(dir.path(), "write_back:1");
        pause.add_to(first);
        e2e::Process holder(first);
        ASSERT_TRUE(pause.reached());

        e2e::Launch impatient{dir.path(), row.args, {{"MARVOLEN_LOCK_SECONDS", "1"}}};
        impatient.faulty = true;
        e2e::Finished end = e2e::Process(impatient).finish();
        pause.release();
        EXPECT_EQ(end.exit_code, 0);
        EXPECT_EQ(end.out, row.printed);
        EXPECT_EQ(end.err, messages::list_locked(dos_list, 1));

        e2e::Finished held = holder.finish();
        EXPECT_EQ(held.out, log_output(counted_line(6)));
        EXPECT_EQ(e2e::read_file(dir.path() / board::list_path(0)), list_counted(6));
    }
}


// A run whose output nobody reads stops on it, but never with a list locked: a pager that waits
// for the sysop must not keep the nightly run out of the list. Here the test takes the lock
// while the run waits for its reader, then reads, and the run counts every download.
TEST(LockWait, ARunStalledOnItsOutputHoldsNoList) {
    if (e2e::posix_only_test()) GTEST_SKIP() << "a pipe that fills, and flock";
    constexpr int kEntries = 20;
    constexpr int kRounds = 300;  // every entry counted this often: far more than a pipe holds
    e2e::ScratchDir dir("marvolen-stall");
    e2e::FileTree tree = one_list_board();
    std::string log;
    for (int round = 0; round < kRounds; ++round)
        for (int entry = 0; entry < kEntries; ++entry) log += board::sent_line(0, entry);
    tree["LOG.TXT"] = log;
    tree[board::list_path(0)] = board::list_text(0, kEntries, "[000] ");
    tree["marvolen.ctl"] = board::settings("3");
    e2e::write_tree(dir.path(), tree);

    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    e2e::Launch launch{dir.path(), {}, {}};
    launch.stdout_fd = pipe_ends[1];
    e2e::Process run(launch);
    ::close(pipe_ends[1]);
    // The pipe fills and the run stops on its next write.
    ASSERT_TRUE(e2e::wait_until([&] {
        int waiting = 0;
        return ::ioctl(pipe_ends[0], FIONREAD, &waiting) == 0 && waiting >= 60000;
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(run.running());

    const int list = ::open((dir.path() / board::list_path(0)).c_str(), O_RDWR);
    ASSERT_GE(list, 0);
    EXPECT_TRUE(e2e::wait_until([&] { return ::flock(list, LOCK_EX | LOCK_NB) == 0; }, 5))
        << "the run kept the list locked while it waited for its reader";
    ::close(list);

    std::string printed;
    char block[65536];
    for (ssize_t got; (got = ::read(pipe_ends[0], block, sizeof block)) > 0;)
        printed.append(block, static_cast<std::size_t>(got));
    ::close(pipe_ends[0]);
    const e2e::Finished end = run.finish();
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_EQ(end.err, "");
    int counted = 0;  // lines printed for a count: the entry line, beginning with its name
    for (std::size_t at = 0; (at = printed.find("\nF0", at)) != std::string::npos; ++at) ++counted;
    EXPECT_EQ(counted, kRounds * kEntries);
    EXPECT_EQ(e2e::read_file(dir.path() / board::list_path(0)),
              board::list_text(0, kEntries, "[300] "));
}

}  // namespace
