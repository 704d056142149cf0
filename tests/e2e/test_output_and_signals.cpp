// Standard output that fails (a reader that went away, a full device) does not stop the work: the
// run does all it has to, says on standard error that its output was lost, and ends with 1.
// SIGTERM and SIGINT end a run behind the download (or the list) in hand: every count written is
// printed and every line printed is counted, no list is torn, and a second run finishes the job.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// A board whose log counts `downloads` distinct entries in place, taken in turns over the
// lists, so that the lines printed and the counts written can be matched one to one.
struct CountingBoard {
    int lists;
    int entries;
    int downloads;

    std::string log(int from = 0) const {
        std::string text;
        for (int k = from; k < downloads; ++k) text += board::sent_line(k % lists, k / lists);
        return text;
    }
    e2e::FileTree tree(std::string_view field) const {
        e2e::FileTree files{{"marvolen.ctl", board::settings()},
                            {"AREAS.LST", board::area_list(lists)},
                            {"LOG.TXT", log()}};
        for (int list = 0; list < lists; ++list)
            files[board::list_path(list)] = board::list_text(list, entries, field);
        return files;
    }
    // The entry line of the k-th download with its first count, as it is printed.
    std::string printed(int k) const {
        std::string line = board::entry_line(k % lists, k / lists, "[01] ");
        return line.substr(0, line.size() - 2) + "\n";
    }
};

std::vector<std::string> lists_of(const fs::path& dir, int lists) {
    std::vector<std::string> texts;
    for (int list = 0; list < lists; ++list)
        texts.push_back(e2e::read_file(dir / board::list_path(list)));
    return texts;
}

// Starts `head -1` on the read end of a pipe.
pid_t start_head(int read_end) {
    pid_t pid = ::fork();
    if (pid != 0) return pid;
    int null_fd = ::open("/dev/null", O_WRONLY);
    ::dup2(read_end, 0);
    ::dup2(null_fd, 1);
    ::closefrom(3);
    ::alarm(60);
    ::execl("/usr/bin/head", "head", "-1", static_cast<char*>(nullptr));
    ::_exit(127);
}

enum class Sink { closed_pipe, full_device };

// The run with its standard output going to `sink`.
e2e::Finished run_into(Sink sink, const e2e::Launch& launch) {
    if (sink == Sink::full_device) {
        e2e::Launch into_full = launch;
        into_full.stdout_fd = ::open("/dev/full", O_WRONLY);
        if (into_full.stdout_fd < 0) throw std::runtime_error("no /dev/full");
        e2e::Finished end = e2e::Process(into_full).finish();
        ::close(into_full.stdout_fd);
        return end;
    }
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) throw std::runtime_error("pipe failed");
    e2e::Launch into_pipe = launch;
    into_pipe.stdout_fd = pipe_ends[1];
    e2e::Process run(into_pipe);
    pid_t head = start_head(pipe_ends[0]);
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    e2e::Finished end = run.finish();
    int status = 0;
    ::waitpid(head, &status, 0);
    return end;
}

// `marvolen | head -1` over a run that prints far more than a pipe holds, and a run whose
// standard output is a full device.
TEST(LostOutput, TheWorkIsDoneAndTheLossReported) {
    struct Row {
        std::string name;
        Sink sink;
        std::vector<std::string> args;
        std::string field;
        // Far more than a pipe holds for the pipe (a run under Wine takes longer per download).
        int downloads;
    };
    const Row rows[] = {
        {"log mode | head -1", Sink::closed_pipe, {}, "[00] ", e2e::wine_mode() ? 1500 : 4000},
        {"log mode > /dev/full", Sink::full_device, {}, "[00] ", 200},
        {"all > /dev/full", Sink::full_device, {"all"}, "", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CountingBoard counting{4, 1000, row.downloads};
        e2e::ScratchDir plain("marvolen-plain");
        e2e::write_tree(plain.path(), counting.tree(row.field));
        ASSERT_EQ(e2e::Process(e2e::Launch{plain.path(), row.args, {}}).finish().exit_code, 0);

        e2e::ScratchDir dir("marvolen-lost");
        e2e::write_tree(dir.path(), counting.tree(row.field));
        e2e::Finished end = run_into(row.sink, e2e::Launch{dir.path(), row.args, {}});
        EXPECT_EQ(end.exit_code, 1);
        EXPECT_EQ(end.err, messages::kOutputLost);
        EXPECT_TRUE(lists_of(dir.path(), counting.lists) == lists_of(plain.path(), counting.lists))
            << "the lists are not those of a run whose output was read";
    }
}

struct Stop {
    int signal_number;
    const char* name;
};
const Stop kStops[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}};

// The log mode, stopped once it has printed some of its counts.
TEST(StopSignals, TheLogModeEndsBehindTheDownloadInHand) {
    if (e2e::posix_only_test()) GTEST_SKIP() << "POSIX signals";
    const CountingBoard counting{40, 500, 20000};
    for (const Stop& stop : kStops) {
        SCOPED_TRACE(stop.name);
        e2e::ScratchDir dir("marvolen-stop");
        const e2e::FileTree before = counting.tree("[00] ");
        e2e::write_tree(dir.path(), before);
        e2e::Process run(e2e::Launch{dir.path(), {}, {}});
        // Standard output into a file is written in blocks: the first has some counts.
        ASSERT_TRUE(e2e::wait_until(
            [&] { return run.out_so_far().find("[01]") != std::string::npos; }));
        run.send(stop.signal_number);
        e2e::Finished end = run.finish();
        EXPECT_EQ(end.exit_code, 128 + stop.signal_number);
        EXPECT_EQ(end.err, "");

        // What was printed is the first downloads of the log, each counted once, and nothing
        // else was counted.
        const std::string head = e2e::kBanner + messages::reading_log("LOG.TXT");
        ASSERT_EQ(end.out.substr(0, head.size()), head);
        const std::vector<std::string> printed = board::lines_of(end.out.substr(head.size()));
        const int done = static_cast<int>(printed.size());
        ASSERT_LT(done, counting.downloads) << "the run was over before the signal";
        for (int k = 0; k < done; ++k) ASSERT_EQ(printed[k], counting.printed(k)) << "line " << k;
        e2e::FileTree want = before;
        for (int k = 0; k < done; ++k) {
            const int list = k % counting.lists, entry = k / counting.lists;
            std::string& text = want[board::list_path(list)];
            const std::string was = board::entry_line(list, entry, "[00] ");
            text.replace(text.find(was), was.size(), board::entry_line(list, entry, "[01] "));
        }
        int torn = 0;
        for (int list = 0; list < counting.lists; ++list) {
            const std::string got = e2e::read_file(dir.path() / board::list_path(list));
            if (got != want[board::list_path(list)]) ++torn;
        }
        EXPECT_EQ(torn, 0) << "lists that do not hold exactly the counts printed";
        std::printf("[ stop ] %s after %d of %d downloads: %d lists differ from what was printed\n",
                    stop.name, done, counting.downloads, torn);

        // The rest of the log, counted by a run that is left alone, finishes the job.
        e2e::write_file(dir.path() / "LOG.TXT", counting.log(done));
        EXPECT_EQ(e2e::Process(e2e::Launch{dir.path(), {}, {}}).finish().exit_code, 0);
        const e2e::FileTree finished = counting.tree("[01] ");
        for (int list = 0; list < counting.lists; ++list)
            EXPECT_EQ(e2e::read_file(dir.path() / board::list_path(list)),
                      finished.at(board::list_path(list)))
                << board::list_path(list) << " after the second run";
    }
}

ino_t inode_of(const fs::path& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_ino;
}

// `all`, stopped once it has replaced its first list.
TEST(StopSignals, TheWalkEndsBehindTheListInHand) {
    if (e2e::posix_only_test()) GTEST_SKIP() << "POSIX signals";
    constexpr int kLists = 200;
    const CountingBoard counting{kLists, 300, 0};
    for (const Stop& stop : kStops) {
        SCOPED_TRACE(stop.name);
        e2e::ScratchDir dir("marvolen-stop");
        e2e::write_tree(dir.path(), counting.tree(""));
        const fs::path first = dir.path() / board::list_path(0);
        const ino_t first_inode = inode_of(first);
        e2e::Process run(e2e::Launch{dir.path(), {"all"}, {}});
        ASSERT_TRUE(e2e::wait_until([&] { return inode_of(first) != first_inode; }));
        run.send(stop.signal_number);
        e2e::Finished end = run.finish();
        EXPECT_EQ(end.exit_code, 128 + stop.signal_number);
        EXPECT_EQ(end.err, "");

        // The lists walked are whole and done, the others untouched; the walk printed exactly
        // the lists it did.
        int done = 0;
        while (done < kLists && e2e::read_file(dir.path() / board::list_path(done)) ==
                                    board::list_text(done, 300, "[00] "))
            ++done;
        EXPECT_GT(done, 0);
        EXPECT_LT(done, kLists) << "the run was over before the signal";
        for (int list = done; list < kLists; ++list)
            EXPECT_EQ(e2e::read_file(dir.path() / board::list_path(list)),
                      board::list_text(list, 300, ""))
                << board::list_path(list) << " is neither done nor untouched";
        std::string walked;
        for (int list = 0; list < done; ++list) walked += "\n" + board::dos_dir(list) + "FILES.BBS";
        EXPECT_EQ(end.out, e2e::kBanner + std::string(messages::kAllHeader) + walked + "\n");
        for (int list = 0; list < kLists; ++list)
            EXPECT_FALSE(fs::exists(dir.path() / board::backup_path(list)));
        std::printf("[ stop ] all, %s after %d of %d lists\n", stop.name, done, kLists);

        EXPECT_EQ(e2e::Process(e2e::Launch{dir.path(), {"all"}, {}}).finish().exit_code, 0);
        for (int list = 0; list < kLists; ++list)
            EXPECT_EQ(e2e::read_file(dir.path() / board::list_path(list)),
                      board::list_text(list, 300, "[00] "));
    }
}

}  // namespace
