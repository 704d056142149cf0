// A file held for update under the run's lock: its state kept true across its own writes, a
// change by another writer seen, the reports of its own writes quieted from the second one on
// until it is let go of, and a holder that moves takes the lock with it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <utility>

#include "host/change_reports.h"
#include "host/locked_file.h"
#include "scratch_dir.h"

namespace marvolen {
namespace {

using LockedFileTest = testing_support::ScratchTest;

void append_to(const std::string& file, const char* bytes) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes, 1), 1);
    ::close(fd);
}

TEST_F(LockedFileTest, OwnWritesKeepItUnchangedAnotherWriterDoesNot) {
    put("FILES.BBS", "ONE.ZIP  [00] een\r\nTWO.ZIP  [07] twee\r\n");
    host::LockedFile file;
    ASSERT_EQ(file.open(path("FILES.BBS"), 0), host::LockedFile::Open::opened);
    ASSERT_TRUE(file.state());
    EXPECT_EQ(file.state()->size, 39);
    EXPECT_TRUE(file.unchanged());

    ASSERT_TRUE(file.write_at(9, "[01]"));
    ASSERT_TRUE(file.write_at(28, "[08]"));
    EXPECT_TRUE(file.check_writes());
    EXPECT_TRUE(file.unchanged()) << "the file's own writes are in its state";
    EXPECT_EQ(bytes_of("FILES.BBS"), "ONE.ZIP  [01] een\r\nTWO.ZIP  [08] twee\r\n");
    char got[4];
    EXPECT_EQ(file.read_at(28, got, 4), 4);
    EXPECT_EQ(std::string(got, 4), "[08]");

    append_to(root().string() + "/FILES.BBS", "x");
    EXPECT_FALSE(file.unchanged()) << "another writer changed it";
    EXPECT_TRUE(file.close());
    EXPECT_FALSE(file.is_open());
    EXPECT_FALSE(file.close()) << "nothing is held any more";
}

TEST_F(LockedFileTest, MissingFileFailsToOpen) {
    host::LockedFile file;
    EXPECT_EQ(file.open(path("FILES.BBS"), 0), host::LockedFile::Open::failed);
    EXPECT_FALSE(file.is_open());
    EXPECT_FALSE(file.write_at(0, "x"));
}

TEST_F(LockedFileTest, SecondWriteQuietsReportsUntilLetGo) {
    put("AREA/FILES.BBS", "ONE.ZIP  [00] een\r\n");
    host::LockedFile file;
    ASSERT_EQ(file.open(path("AREA/FILES.BBS"), 0), host::LockedFile::Open::opened);
    const std::string directory = host::directory_of(file.host_path());
    file.close();
    if (!host::change_count(directory)) GTEST_SKIP() << "no change reports on this host";

    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replaced" : "closed");
        ASSERT_EQ(file.open(path("AREA/FILES.BBS"), 0), host::LockedFile::Open::opened);
        ASSERT_TRUE(file.write_at(9, "[01]"));
        host::take_change_reports();
        EXPECT_TRUE(host::change_count(directory)) << "one write is reported";
        ASSERT_TRUE(file.write_at(9, "[02]"));
        EXPECT_FALSE(host::change_count(directory)) << "the second one is not";

        // A holder that moves takes the file and the quiet with it.
        host::LockedFile moved = std::move(file);
        EXPECT_FALSE(file.is_open());
        EXPECT_TRUE(moved.is_open());
        EXPECT_FALSE(host::change_count(directory));
        if (replace) {
            put("AREA/FILES.BAK", "TWO.ZIP  [00] twee\r\n");
            EXPECT_TRUE(moved.replace(directory + "/FILES.BAK"));
            EXPECT_EQ(bytes_of("AREA/FILES.BBS"), "TWO.ZIP  [00] twee\r\n");
        } else {
            EXPECT_TRUE(moved.close());
        }
        EXPECT_FALSE(moved.is_open());
        EXPECT_TRUE(host::change_count(directory)) << "reports resume once it is let go of";
    }
}

// A holder that goes out of scope lets go of the lock: another holder gets it at once.
TEST_F(LockedFileTest, LockGoesWithTheHolder) {
    put("FILES.BBS", "ONE.ZIP\r\n");
    {
        host::LockedFile first;
        ASSERT_EQ(first.open(path("FILES.BBS"), 0), host::LockedFile::Open::opened);
        host::LockedFile second = std::move(first);
        EXPECT_TRUE(second.is_open());
    }
    host::LockedFile again;
    EXPECT_EQ(again.open(path("FILES.BBS"), 0), host::LockedFile::Open::opened);
}

}  // namespace
}  // namespace marvolen
