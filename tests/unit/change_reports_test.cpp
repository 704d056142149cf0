// The host's reports of changed directories, and the pause a run makes in the reports of its own
// writes to a list it holds.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "host/change_reports.h"
#include "scratch_dir.h"

namespace marvolen {
namespace {

class ChangeReportsTest : public testing_support::ScratchTest {
protected:
    void write_into(const std::string& file) {
        const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "x", 1), 1);
        ::close(fd);
    }
    std::optional<std::uint64_t> count_now(const std::string& directory) {
        host::take_change_reports();
        return host::change_count(directory);
    }
};

// While quiet, the directory has no count (whoever asks must look); once reports resume, it
// counts as changed, the quiet writes left nothing to take in, and later writes are reported.
TEST_F(ChangeReportsTest, WritesGoUnreportedOnlyWhileQuiet) {
    put("AREA/FILES.BBS", "ONE.ZIP  een\r\n");
    const std::string directory = root().string() + "/AREA";
    const std::string list = directory + "/FILES.BBS";
    if (!host::change_count(directory)) GTEST_SKIP() << "no change reports on this host";

    const std::optional<std::uint64_t> before = count_now(directory);
    write_into(list);
    const std::optional<std::uint64_t> written = count_now(directory);
    EXPECT_NE(written, before) << "a write is reported";

    host::quiet_write_reports(list);
    EXPECT_FALSE(host::change_count(directory));
    write_into(list);
    EXPECT_FALSE(count_now(directory));

    host::resume_write_reports(list);
    const std::optional<std::uint64_t> resumed = host::change_count(directory);
    ASSERT_TRUE(resumed);
    EXPECT_NE(resumed, written) << "the quiet time counts as a change";
    EXPECT_EQ(count_now(directory), resumed) << "the quiet write was reported after all";
    write_into(list);
    EXPECT_NE(count_now(directory), resumed) << "writes are reported again";
}

// The count of names moves when a file takes the list's name, whether writes are reported
// there or not, and stays when a file is only written.
TEST_F(ChangeReportsTest, NamesCountMovesOnlyWhenANameChanges) {
    put("NAMES/FILES.BBS", "ONE.ZIP  een\r\n");
    const std::string directory = root().string() + "/NAMES";
    const std::string list = directory + "/FILES.BBS";
    if (!host::name_change_count(directory)) GTEST_SKIP() << "no change reports on this host";

    auto names_now = [&] {
        host::take_change_reports();
        return host::name_change_count(directory);
    };
    const std::optional<std::uint64_t> first = names_now();
    write_into(list);
    EXPECT_EQ(names_now(), first) << "a write is no change of a name";

    // Asked for writes too from now on: the directory counts as changed, and writes count.
    const std::optional<std::uint64_t> content = count_now(directory);
    ASSERT_TRUE(content);
    write_into(list);
    EXPECT_NE(count_now(directory), content);
    EXPECT_EQ(names_now(), first);

    host::quiet_write_reports(list);
    put("NAMES/NEW.TMP", "TWO.ZIP  twee\r\n");
    ASSERT_EQ(::rename((directory + "/NEW.TMP").c_str(), list.c_str()), 0);
    const std::optional<std::uint64_t> renamed = names_now();
    EXPECT_NE(renamed, first) << "a file put in the list's place while writes are quiet";
    host::resume_write_reports(list);
    EXPECT_EQ(names_now(), renamed);
}

// The count of one name moves when a file written under it is closed, or the name goes to
// another file; not for the writes themselves (a same-size change made through a descriptor
// kept open is what it cannot show), nor for what happens to other names there.
TEST_F(ChangeReportsTest, FileCountMovesWhenAWriterClosesOrTheNameChanges) {
    put("ONE/FILES.BBS", "ONE.ZIP  een\r\n");
    const std::string directory = root().string() + "/ONE";
    const std::string list = directory + "/FILES.BBS";
    if (!host::file_change_count(directory, "FILES.BBS"))
        GTEST_SKIP() << "no change reports on this host";
    auto count_now = [&] {
        host::take_change_reports();
        return host::file_change_count(directory, "FILES.BBS");
    };
    const std::optional<std::uint64_t> first = count_now();
    ASSERT_TRUE(first);
    EXPECT_EQ(count_now(), first) << "nothing happened";

    const int writer = ::open(list.c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::pwrite(writer, "T", 1, 0), 1);
    EXPECT_EQ(count_now(), first) << "a writer that has not closed the file yet";
    const int reader = ::open(list.c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);
    ::close(reader);
    EXPECT_EQ(count_now(), first) << "a reader's close";
    ::close(writer);
    const std::optional<std::uint64_t> closed = count_now();
    EXPECT_NE(closed, first) << "the writer closed the file";

    put("ONE/FILES.BAK", "TWO.ZIP  twee\r\n");
    write_into(directory + "/FILES.BAK");
    ASSERT_EQ(::unlink((directory + "/FILES.BAK").c_str()), 0);
    EXPECT_EQ(count_now(), closed) << "another name made, written, closed and removed";

    put("ONE/NEW.TMP", "TWO.ZIP  twee\r\n");
    ASSERT_EQ(::rename((directory + "/NEW.TMP").c_str(), list.c_str()), 0);
    EXPECT_NE(count_now(), closed) << "a file renamed over the name";
}

}  // namespace
}  // namespace marvolen
