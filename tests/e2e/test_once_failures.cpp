// --once when writing fails, as a nightly job meets it: a full file system (a small tmpfs), a
// file-size limit, a directory that takes no new file, a directory in the place of marvolen.pos,
// a list locked past the wait. Nothing may be counted that the state does not hold, a download
// that could not be counted waits for the next run, and a dry run fails as the real run does.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <unistd.h>

#include "file_tree.h"
#include "harness.h"
#include "process.h"
#include "scratch_dir.h"
#include "text/messages.h"

namespace fs = std::filesystem;

namespace {

namespace messages = marvolen::messages;
using e2e::dos;

const std::string kList = "C/FILES/FILES.BBS";
const std::string kOtherList = "C/OTHER/FILES.BBS";
const std::string kFoo = "Sent C:\\FILES\\FOO.ZIP\r\n";
const std::string kNew = "Sent C:\\FILES\\NEW.ZIP\r\n";
const std::string kZap = "Sent C:\\OTHER\\ZAP.LZH\r\n";

std::string list(const std::string& foo, const std::string& fresh) {
    return dos({"FOO.ZIP      [" + foo + "] Foo", "NEW.ZIP      " + fresh + "Nieuw"});
}
std::string other_list(const std::string& zap) { return dos({"ZAP.LZH      [" + zap + "] Zap"}); }

e2e::FileTree board(const std::string& log, const std::string& log_name = "LOG1.TXT") {
    return {{"marvolen.ctl", e2e::ctl(log_name, "geen", "[", "]", "2", "PATHS.LST",
                                      "Geen beschrijving", "AREAS.LST")},
            {kList, list("10", "")},
            {kOtherList, other_list("41")},
            {log_name, log}};
}

// `env` asks for the build with the fault seam open, which reads it.
e2e::Finished run(const fs::path& dir, std::vector<std::string> args, long size_limit = -1,
                  std::map<std::string, std::string> env = {}) {
    e2e::Launch launch;
    launch.faulty = !env.empty();
    launch.dir = dir;
    launch.args = std::move(args);
    launch.env = std::move(env);
    launch.env["MARVOLEN_DRIVE_C"] = (dir / "C").string();
    launch.file_size_limit = size_limit;
    return e2e::Process(launch).finish();
}

std::string scan(const std::string& log, const std::string& printed) {
    return messages::reading_log(log) + printed + "\n\n";
}

const std::string kNothingWouldChange = messages::would_change_total(0, 0);

// A tmpfs of its own at `at`, gone with the object; mounting needs root, so a test skips when
// the host does not allow it.
class SmallDisk {
public:
    SmallDisk(const fs::path& at, const std::string& options) : at_(at) {
        fs::create_directories(at);
        mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    // Writes a file until the file system has no room left.
    void fill() {
        std::FILE* filler = std::fopen((at_ / "filler").c_str(), "wb");
        ASSERT_NE(filler, nullptr);
        const std::string block(4096, 'x');
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
        }
        std::fclose(filler);
        // The last partial block too.
        filler = std::fopen((at_ / "filler2").c_str(), "wb");
        if (filler != nullptr) {
            while (std::fputc('x', filler) != EOF && std::fflush(filler) == 0) {
            }
            std::fclose(filler);
        }
    }
    void make_room() {
        fs::remove(at_ / "filler");
        fs::remove(at_ / "filler2");
    }
    bool remount_read_only() {
        return ::mount(nullptr, at_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    fs::path at_;
    bool mounted_ = false;
};

// 31 logs of other boards' runs already recorded: the record of a new log must find its own
// place, and no other record may move or change while the new one cannot be written.
std::string state_of_other_logs() {
    std::string state = "; marvolen --once: schijf, bestand, geteld tot (bytes), hash, log\r\n";
    for (int i = 1; i <= 31; ++i) {
        char line[128];
        std::snprintf(line, sizeof line,
                      "00000000000000fe %016x 00000000000000000024 0123456789abcdef OTHER%02d.LOG\r\n",
                      0x1000 + i, i);
        state += line;
    }
    return state;
}

TEST(OnceFailures, AFullDiskCountsNothingUntilThereIsRoom) {
    if (e2e::posix_only_test()) GTEST_SKIP() << "mounts a tmpfs";
    e2e::ScratchDir scratch("marvolen-once-full");
    SmallDisk disk(scratch.path() / "board", "size=256k");
    if (!disk.mounted()) GTEST_SKIP() << "this host allows no tmpfs mount";
    const fs::path dir = scratch.path() / "board";
    const std::string state = state_of_other_logs();
    e2e::FileTree files = board(kFoo);
    files["marvolen.pos"] = state;
    e2e::write_tree(dir, files);
    disk.fill();

    const e2e::Finished dry = run(dir, {"--once", "--dry-run"});
    EXPECT_EQ(dry.exit_code, 1);
    EXPECT_EQ(dry.out, e2e::kBanner);
    EXPECT_EQ(dry.err, std::string(messages::kPositionsNotWritten) + kNothingWouldChange);

    for (int night = 0; night < 3; ++night) {
        SCOPED_TRACE("night " + std::to_string(night));
        const e2e::Finished full = run(dir, {"--once"});
        EXPECT_EQ(full.exit_code, 1);
        EXPECT_EQ(full.out, e2e::kBanner);
        EXPECT_EQ(full.err, messages::kPositionsNotWritten);
        EXPECT_EQ(e2e::read_file(dir / kList), list("10", ""));
        EXPECT_EQ(e2e::read_file(dir / "marvolen.pos"), state);
        EXPECT_FALSE(fs::exists(dir / "marvolen.pos.tmp"));
    }

    disk.make_room();
    const e2e::Finished roomy = run(dir, {"--once"});
    EXPECT_EQ(roomy.exit_code, 0) << roomy.err;
    EXPECT_EQ(roomy.out, e2e::kBanner + scan("LOG1.TXT", "FOO.ZIP      [11] Foo\n"));
    EXPECT_EQ(roomy.err, "");
    const std::string after = e2e::read_file(dir / "marvolen.pos");
    EXPECT_EQ(after.substr(0, state.size()), state) << "the other logs' records stay as they were";
    EXPECT_TRUE(after.ends_with(" LOG1.TXT\r\n")) << e2e::visible(after);

    const e2e::Finished again = run(dir, {"--once"});
    EXPECT_EQ(again.exit_code, 0);
    EXPECT_EQ(again.out, e2e::kBanner + scan("LOG1.TXT", ""));
    EXPECT_EQ(e2e::read_file(dir / kList), list("11", ""));
}

// The state has its place; the list's copy for a first counter finds no room: that download,
// and the rest of the log behind it, wait until there is room.
TEST(OnceFailures, ADownloadThatFindsNoRoomWaitsWithTheRestOfItsLog) {
    if (e2e::posix_only_test()) GTEST_SKIP() << "mounts a tmpfs";
    e2e::ScratchDir scratch("marvolen-once-full");
    SmallDisk disk(scratch.path() / "board", "size=256k");
    if (!disk.mounted()) GTEST_SKIP() << "this host allows no tmpfs mount";
    const fs::path dir = scratch.path() / "board";
    e2e::write_tree(dir, board(kFoo));
    ASSERT_EQ(run(dir, {"--once"}).exit_code, 0);

    disk.fill();
    e2e::write_file(dir / "LOG1.TXT", kFoo + kNew + kFoo);
    const std::string waits = messages::log_waits("LOG1.TXT", static_cast<std::int64_t>(kFoo.size()),
                                                  "C:\\FILES\\NEW.ZIP: lijst niet bij te werken");
    const e2e::Finished full = run(dir, {"--once"});
    EXPECT_EQ(full.exit_code, 1);
    EXPECT_EQ(full.err, waits);
    EXPECT_TRUE(full.out.starts_with(e2e::kBanner + messages::reading_log("LOG1.TXT")));
    EXPECT_EQ(e2e::read_file(dir / kList), list("11", ""));

    disk.make_room();
    const e2e::Finished later = run(dir, {"--once"});
    EXPECT_EQ(later.exit_code, 0) << later.err;
    EXPECT_EQ(later.out, e2e::kBanner + scan("LOG1.TXT", "NEW.ZIP      [01] Nieuw\n"
                                                         "FOO.ZIP      [12] Foo\n"));
    EXPECT_EQ(run(dir, {"--once"}).out, e2e::kBanner + scan("LOG1.TXT", ""));
    EXPECT_EQ(e2e::read_file(dir / kList), list("12", "[01] "));
}

// A download that waits in a later piece of a line that runs on past the reader's first block:
// the offset before it is recorded with the hash of exactly the bytes before it, so the next
// run goes on there and counts nothing twice.
TEST(OnceFailures, ADownloadWaitingInsideALongLineGoesOnFromThere) {
    if (e2e::posix_only_test()) GTEST_SKIP() << "runs the POSIX binary itself";
    e2e::ScratchDir scratch("marvolen-once-long-line");
    const fs::path dir = scratch.path();
    const std::string long_line =
        std::string(79, 'a') + "Sent C:\\FILES\\NEW.ZIP " + std::string(70000, 'y') + "\r\n";
    e2e::write_tree(dir, board(kFoo + long_line + kFoo));
    // The copy that a first counter needs cannot be made: the download waits.
    fs::create_directories(dir / "C/FILES/FILES.BAK");
    const e2e::Finished blocked = run(dir, {"--once"});
    EXPECT_EQ(blocked.exit_code, 1);
    EXPECT_EQ(blocked.err, messages::log_waits("LOG1.TXT",
                                               static_cast<std::int64_t>(kFoo.size()) + 79,
                                               "C:\\FILES\\NEW.ZIP: lijst niet bij te werken"));
    EXPECT_EQ(e2e::read_file(dir / kList), list("11", ""));

    fs::remove(dir / "C/FILES/FILES.BAK");
    const e2e::Finished later = run(dir, {"--once"});
    EXPECT_EQ(later.exit_code, 0) << later.err;
    EXPECT_EQ(later.out, e2e::kBanner + scan("LOG1.TXT", "NEW.ZIP      [01] Nieuw\n"
                                                         "FOO.ZIP      [12] Foo\n"));
    EXPECT_EQ(e2e::read_file(dir / kList), list("12", "[01] "));
}

// The board's directory takes no new file: marvolen.pos cannot be made.
TEST(OnceFailures, AReadOnlyBoardDirectoryCountsNothing) {
    if (e2e::posix_only_test()) GTEST_SKIP() << "mounts a tmpfs";
    e2e::ScratchDir scratch("marvolen-once-ro");
    SmallDisk disk(scratch.path() / "board", "size=256k");
    if (!disk.mounted()) GTEST_SKIP() << "this host allows no tmpfs mount";
    const fs::path dir = scratch.path() / "board";
    e2e::write_tree(dir, board(kFoo));
    if (!disk.remount_read_only()) GTEST_SKIP() << "no read-only remount here";

    const e2e::Finished dry = run(dir, {"--once", "--dry-run"});
    EXPECT_EQ(dry.exit_code, 1);
    EXPECT_EQ(dry.out, e2e::kBanner);
    EXPECT_EQ(dry.err, std::string(messages::kPositionsFailed) + kNothingWouldChange);
    const e2e::Finished full = run(dir, {"--once"});
    EXPECT_EQ(full.exit_code, 1);
    EXPECT_EQ(full.out, e2e::kBanner);
    EXPECT_EQ(full.err, messages::kPositionsFailed);
}

TEST(OnceFailures, AFileSizeLimitCountsNothing) {
    if (e2e::posix_only_test()) GTEST_SKIP() << "sets RLIMIT_FSIZE";
    e2e::ScratchDir dir("marvolen-once-limit");
    // The limit holds for the run's standard output and error too: a long name makes the
    // log's record longer than those.
    const std::string log_name = "DE-LOG-VAN-DE-MAILER-VAN-VANNACHT.TXT";
    e2e::write_tree(dir.path(), board(kFoo, log_name));
    // Room for the comment line, not for the log's record behind it.
    constexpr long kLimit = 150;
    const e2e::Finished dry = run(dir.path(), {"--once", "--dry-run"}, kLimit);
    EXPECT_EQ(dry.exit_code, 1);
    EXPECT_EQ(dry.err, std::string(messages::kPositionsNotWritten) + kNothingWouldChange);
    const e2e::Finished full = run(dir.path(), {"--once"}, kLimit);
    EXPECT_EQ(full.exit_code, 1) << "not ended by SIGXFSZ";
    EXPECT_EQ(full.out, e2e::kBanner);
    EXPECT_EQ(full.err, messages::kPositionsNotWritten);
    EXPECT_EQ(e2e::read_file(dir.path() / kList), list("10", ""));

    const e2e::Finished unlimited = run(dir.path(), {"--once"});
    EXPECT_EQ(unlimited.exit_code, 0);
    EXPECT_EQ(unlimited.out, e2e::kBanner + scan(log_name, "FOO.ZIP      [11] Foo\n"));
}

TEST(OnceFailures, ADirectoryInThePlaceOfTheStateFile) {
    if (e2e::posix_only_test()) GTEST_SKIP() << "runs the POSIX binary itself";
    e2e::ScratchDir dir("marvolen-once-dir");
    e2e::write_tree(dir.path(), board(kFoo));
    fs::create_directory(dir.path() / "marvolen.pos");
    const e2e::Finished dry = run(dir.path(), {"--once", "--dry-run"});
    EXPECT_EQ(dry.exit_code, 1);
    EXPECT_EQ(dry.err, std::string(messages::kPositionsFailed) + kNothingWouldChange);
    const e2e::Finished full = run(dir.path(), {"--once"});
    EXPECT_EQ(full.exit_code, 1);
    EXPECT_EQ(full.out, e2e::kBanner);
    EXPECT_EQ(full.err, messages::kPositionsFailed);
    EXPECT_EQ(e2e::read_file(dir.path() / kList), list("10", ""));
}

// Another program holds a list past the wait: with --once the download waits, and the rest of
// its log with it; without, it is passed over and the log read on, as always.
TEST(OnceFailures, AListLockedPastTheWaitHoldsBackTheRestOfTheLog) {
    if (e2e::posix_only_test()) GTEST_SKIP() << "flock from the test's side";
    const std::string log = kZap + kFoo + kZap;
    const std::map<std::string, std::string> quick = {{"MARVOLEN_LOCK_SECONDS", "1"}};
    const std::string locked = messages::list_locked("C:\\FILES\\FILES.BBS", 1);
    e2e::ScratchDir once_dir("marvolen-once-locked"), plain_dir("marvolen-once-locked");
    e2e::write_tree(once_dir.path(), board(log));
    e2e::write_tree(plain_dir.path(), board(log));
    {
        const int once_fd = ::open((once_dir.path() / kList).c_str(), O_RDWR);
        const int plain_fd = ::open((plain_dir.path() / kList).c_str(), O_RDWR);
        ASSERT_GE(once_fd, 0);
        ASSERT_GE(plain_fd, 0);
        ASSERT_EQ(::flock(once_fd, LOCK_EX), 0);
        ASSERT_EQ(::flock(plain_fd, LOCK_EX), 0);

        const e2e::Finished once = run(once_dir.path(), {"--once"}, -1, quick);
        EXPECT_EQ(once.exit_code, 1);
        EXPECT_EQ(once.out, e2e::kBanner + scan("LOG1.TXT", "ZAP.LZH      [42] Zap\n"));
        EXPECT_EQ(once.err,
                  locked + messages::log_waits("LOG1.TXT", static_cast<std::int64_t>(kZap.size()),
                                               "C:\\FILES\\FOO.ZIP: lijst bezet door een andere run"));

        const e2e::Finished plain = run(plain_dir.path(), {}, -1, quick);
        EXPECT_EQ(plain.exit_code, 0);
        EXPECT_EQ(plain.out, e2e::kBanner + scan("LOG1.TXT", "ZAP.LZH      [42] Zap\n"
                                                             "ZAP.LZH      [43] Zap\n"));
        EXPECT_EQ(plain.err, locked);
        ::close(once_fd);
        ::close(plain_fd);
    }
    const e2e::Finished later = run(once_dir.path(), {"--once"}, -1, quick);
    EXPECT_EQ(later.exit_code, 0);
    EXPECT_EQ(later.err, "");
    EXPECT_EQ(later.out, e2e::kBanner + scan("LOG1.TXT", "FOO.ZIP      [11] Foo\n"
                                                         "ZAP.LZH      [43] Zap\n"));
    EXPECT_EQ(run(once_dir.path(), {"--once"}).out, e2e::kBanner + scan("LOG1.TXT", ""));
}

}  // namespace
