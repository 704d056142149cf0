// A dry run meets what the host puts in the real run's way as the real run meets it: a list
// held by another program is waited for, and skipped with the same note once the wait is over;
// a directory that takes no new files makes the same insertion fail. A temporary directory too
// small for its private copies is the dry run's own failure: it stops there with a note and
// exit code 1, never with a summary that would pass for "nothing would change".
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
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

constexpr int kBoardUid = 12355;  // an account of the board's own, known to no password file
constexpr int kBoardGid = 12356;

const std::string kDosList = "FILES\\L0\\FILES.BBS";

std::string field(int count) {
    return "[" + std::string(count < 10 ? "0" : "") + std::to_string(count) + "] ";
}

// Entry `index` of list `list` as a count prints it.
std::string counted_line(int list, int index, const std::string& with) {
    std::string line = board::entry_line(list, index, with);
    return line.substr(0, line.size() - 2) + "\n";
}

std::string log_output(const std::string& printed) {
    return e2e::kBanner + messages::reading_log("LOG.TXT") + printed + "\n\n";
}

// One list whose entry 7 has the count 5.
e2e::FileTree one_list_board() {
    return {{"marvolen.ctl", board::settings()},
            {"AREAS.LST", board::area_list(1)},
            {"LOG.TXT", board::sent_line(0, 7)},
            {board::list_path(0), board::list_text(0, 20, "[05] ")}};
}

std::string summary(const std::vector<std::string>& lists) {
    std::string text;
    for (const std::string& list : lists) text += messages::would_change(list, 1);
    return text + messages::would_change_total(static_cast<long>(lists.size()),
                                                static_cast<long>(lists.size()));
}

void wait_for_opener(const e2e::Process& run, const fs::path& list) {
    EXPECT_TRUE(e2e::wait_until([&] { return e2e::holds_open(run.pid(), list); }))
        << "the run never opened the list";
}

// The test's own lock on the list, as another program would take it.
class HeldList {
public:
    HeldList(const fs::path& list, int kind) : fd_(::open(list.c_str(), O_RDWR)) {
        EXPECT_GE(fd_, 0);
        EXPECT_EQ(::flock(fd_, kind), 0);
    }
    ~HeldList() { release(); }
    void release() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// A dry run waits for a list another program holds, and counts once it is let go, as the real
// run would; nothing on disk changes.
TEST(DryRunHost, AHeldListIsWaitedFor) {
    if (e2e::posix_only_test()) GTEST_SKIP() << "flock is the lock of the POSIX build";
    e2e::ScratchDir dir("marvolen-dry-lock");
    e2e::write_tree(dir.path(), one_list_board());
    const e2e::FileTree before = e2e::read_tree(dir.path());
    const fs::path list = dir.path() / board::list_path(0);
    HeldList held(list, LOCK_EX);
    e2e::Process dry(e2e::Launch{dir.path(), {"--dry-run"}, {}});
    wait_for_opener(dry, list);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(dry.running()) << "the dry run did not wait for the lock";
    held.release();

    e2e::Finished end = dry.finish();
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_EQ(end.out, log_output(counted_line(0, 7, field(6))));
    EXPECT_EQ(end.err, summary({kDosList}));
    EXPECT_EQ(e2e::read_tree(dir.path()), before);
}

// A dry run only reads: another reader's shared lock (another dry run's) does not hold it up.
TEST(DryRunHost, ASharedLockDoesNotHoldItUp) {
    if (e2e::posix_only_test()) GTEST_SKIP() << "flock is the lock of the POSIX build";
    e2e::ScratchDir dir("marvolen-dry-lock");
    e2e::write_tree(dir.path(), one_list_board());
    HeldList held(dir.path() / board::list_path(0), LOCK_SH);
    e2e::Launch dry{dir.path(), {"--dry-run"}, {{"MARVOLEN_LOCK_SECONDS", "1"}}};
    dry.faulty = true;
    e2e::Finished end = e2e::Process(dry).finish();
    EXPECT_EQ(end.out, log_output(counted_line(0, 7, field(6))));
    EXPECT_EQ(end.err, summary({kDosList}));
}

// Held past the wait (a second in the fault-seam build), the list is skipped by the dry run
// exactly as by the real run: the same output, note and exit code, in the log mode and in a
// walk over the areas.
TEST(DryRunHost, AListHeldPastTheWaitIsSkippedAsTheRealRunSkipsIt) {
    if (e2e::posix_only_test()) GTEST_SKIP() << "flock is the lock of the POSIX build";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{"all"}}) {
        SCOPED_TRACE(args.empty() ? "log mode" : args[0]);
        e2e::ScratchDir dir("marvolen-dry-lock");
        e2e::write_tree(dir.path(), one_list_board());
        const e2e::FileTree before = e2e::read_tree(dir.path());
        HeldList held(dir.path() / board::list_path(0), LOCK_EX);
        auto run = [&](bool dry_run) {
            e2e::Launch launch{dir.path(), args, {{"MARVOLEN_LOCK_SECONDS", "1"}}};
            if (dry_run) launch.args.insert(launch.args.begin(), "-n");
            launch.faulty = true;
            return e2e::Process(launch).finish();
        };
        const e2e::Finished real = run(false);
        const e2e::Finished dry = run(true);
        EXPECT_EQ(real.err, messages::list_locked(kDosList, 1));
        EXPECT_EQ(dry.out, real.out);
        EXPECT_EQ(dry.exit_code, real.exit_code);
        EXPECT_EQ(dry.err, real.err + messages::would_change_total(0, 0));
        EXPECT_EQ(e2e::read_tree(dir.path()), before);
    }
}

// Run by the board's account in a list directory that is root's: the counter in place is
// written, the insertion cannot make FILES.BAK. The dry run says the same, and names the one
// list that would change.
TEST(DryRunHost, ADirectoryThatTakesNoNewFiles) {
    if (e2e::posix_only_test()) GTEST_SKIP() << "accounts of a POSIX host";
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run as a second account";
    std::string list;
    for (int i = 0; i < 10; ++i) list += board::entry_line(0, i, i == 3 ? "" : "[05] ");
    const e2e::FileTree files = {{"marvolen.ctl", board::settings()},
                                 {"LOG.TXT", board::sent_line(0, 3) + board::sent_line(0, 7)},
                                 {board::list_path(0), list}};
    e2e::ScratchDir dir("marvolen-dry-account");
    e2e::write_tree(dir.path(), files);
    ASSERT_EQ(::chown(dir.path().c_str(), kBoardUid, kBoardGid), 0);
    for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
        ASSERT_EQ(::lchown(entry.path().c_str(), kBoardUid, kBoardGid), 0);
    const fs::path list_dir = dir.path() / "FILES/L0";
    ASSERT_EQ(::chown(list_dir.c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod(list_dir.c_str(), 0755), 0);
    const e2e::FileTree before = e2e::read_tree(dir.path());

    auto run = [&](std::vector<std::string> args) {
        e2e::Launch launch{dir.path(), std::move(args), {}};
        launch.uid = kBoardUid;
        return e2e::Process(launch).finish();
    };
    const e2e::Finished dry = run({"--dry-run"});
    EXPECT_EQ(e2e::read_tree(dir.path()), before);
    const e2e::Finished real = run({});
    EXPECT_EQ(real.out, log_output(messages::cannot_open("FILES\\L0\\FILES.BAK", true) +
                                   counted_line(0, 7, field(6))));
    EXPECT_EQ(dry.out, real.out);
    EXPECT_EQ(dry.exit_code, real.exit_code);
    EXPECT_EQ(dry.err, real.err + summary({kDosList}));
}

// A small file system of its own for the dry run's temporary directory; skipped where the test
// may not mount one.
class SmallTmpfs {
public:
    explicit SmallTmpfs(const char* size) : dir_("marvolen-small-tmp") {
        const std::string options = std::string("size=") + size;
        mounted_ = ::mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, options.c_str()) == 0;
        if (!mounted_) why_ = std::strerror(errno);
    }
    ~SmallTmpfs() {
        if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    const fs::path& path() const { return dir_.path(); }

private:
    e2e::ScratchDir dir_;
    bool mounted_ = false;
    std::string why_;
};

// Two lists, a small one first. The temporary directory holds the private copy of the first
// (and the copy the insertion writes) but not that of the second: the dry run prints what the
// real run prints up to there, then stops with the note and exit code 1; no summary, nothing
// changed, no private copy left.
TEST(DryRunHost, ATemporaryDirectoryTooSmallStopsTheRun) {
    if (e2e::posix_only_test()) GTEST_SKIP() << "a file system of the test's own";
    SmallTmpfs tmp("16k");
    if (!tmp.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << tmp.why();
    // The fields of the entries of each list: "" makes a download an insertion.
    struct Row {
        std::string name;
        std::string first_field;
        int second_entries;
        std::string second_field;
    };
    const Row rows[] = {
        {"in place, the second list too large", "[05] ", 400, "[05] "},
        {"an insertion, the second list too large", "", 400, "[05] "},
        // 9 KiB: its private copy fits in the 16 KiB, the copy its insertion writes does not.
        {"an insertion whose copy does not fit", "[05] ", 140, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const e2e::FileTree files = {
            {"marvolen.ctl", board::settings()},
            {"LOG.TXT", board::sent_line(0, 2) + board::sent_line(1, 3)},
            {board::list_path(0), board::list_text(0, 4, row.first_field)},
            {board::list_path(1), board::list_text(1, row.second_entries, row.second_field)}};
        e2e::ScratchDir real_dir("marvolen-dry-tmp"), dry_dir("marvolen-dry-tmp");
        e2e::write_tree(real_dir.path(), files);
        e2e::write_tree(dry_dir.path(), files);
        const e2e::Finished real = e2e::Process(e2e::Launch{real_dir.path(), {}, {}}).finish();
        const std::string first = counted_line(0, 2, row.first_field.empty() ? "[01] " : field(6));
        ASSERT_EQ(real.exit_code, 0);
        ASSERT_EQ(real.out.find(first), e2e::kBanner.size() + messages::reading_log("LOG.TXT").size());

        e2e::Launch launch{dry_dir.path(), {"--dry-run"}, {{"TMPDIR", tmp.path().string()}}};
        const e2e::Finished dry = e2e::Process(launch).finish();
        EXPECT_EQ(dry.exit_code, 1);
        EXPECT_EQ(dry.out, e2e::kBanner + messages::reading_log("LOG.TXT") + first);
        EXPECT_EQ(dry.err, std::string(messages::kDryRunCopyFailed));
        EXPECT_EQ(e2e::read_tree(dry_dir.path()), files);
        EXPECT_TRUE(fs::is_empty(tmp.path())) << "private copies were left behind";
    }
}

}  // namespace
