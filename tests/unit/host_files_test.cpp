// DOS paths on the host: drive letters from the environment, backslashes, the case-insensitive
// lookup of every part, and the replacement of a list through a link.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_files.h"
#include "scratch_dir.h"

namespace marvolen {
namespace {

namespace fs = std::filesystem;

// Drive C: is the scratch directory.
class HostFilesTest : public testing_support::ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        ::setenv("MARVOLEN_DRIVE_C", root().c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("MARVOLEN_DRIVE_C");
        ScratchTest::TearDown();
    }

    std::string bytes_of(const std::string& host_path) const {
        std::ifstream in(host_path, std::ios::binary);
        std::ostringstream got;
        got << in.rdbuf();
        return got.str();
    }

    std::string host(std::string_view relative) const {
        return root().string() + "/" + std::string(relative);
    }
};

TEST_F(HostFilesTest, Resolve) {
    put("files.bbs", "");
    put("files/upload/files.bbs", "");
    put("Board/Areas.lst", "");
    put("files.bak", "");
    put("caf\xe9.txt", "");

    const struct {
        std::string_view dos;
        std::string_view host;  // below the drive's directory
    } cases[] = {
        {"C:FILES.BBS", "files.bbs"},
        {"C:\\FILES.BBS", "files.bbs"},
        {"c:\\files.BBS", "files.bbs"},
        {"C:/FILES.BBS", "files.bbs"},
        {"C:\\FILES\\UPLOAD\\", "files/upload/"},
        {"C:\\FILES\\UPLOAD\\FILES.BBS", "files/upload/files.bbs"},
        {"C:\\Files/Upload\\Files.Bbs", "files/upload/files.bbs"},
        {"C:\\BOARD\\AREAS.LST", "Board/Areas.lst"},
        // A new file keeps its name as written, in the directory found for the rest.
        {"C:\\FILES\\UPLOAD\\GAME.ZIP", "files/upload/GAME.ZIP"},
        {"C:\\NEW\\DIR\\FILE.TXT", "NEW/DIR/FILE.TXT"},
        // An existing name in other letters is the file a write goes to.
        {"C:\\FILES.BAK", "files.bak"},
        // Only A-Z fold: E acute in Latin-1 stays distinct from its capital.
        {"C:\\CAF\xc9.TXT", "CAF\xc9.TXT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dos);
        EXPECT_EQ(host::resolve(c.dos), host(c.host));
    }
}

TEST_F(HostFilesTest, SeveralMatchesTakeTheFirstInByteOrder) {
    for (std::string_view name : {"files.bbs", "Files.bbs", "FILES.bbs", "FiLeS.BBS"}) put(name, name);
    EXPECT_EQ(host::resolve("C:\\fIlEs.BbS"), host("FILES.bbs"));
    EXPECT_EQ(host::resolve("C:\\Files.bbs"), host("Files.bbs")) << "the exact spelling comes first";
}

// A directory's names are kept for the run; a name that appears or goes changes the directory,
// and the lookup sees it at once, whether the directory had been quiet for an hour or not.
TEST_F(HostFilesTest, TheLookupSeesNamesThatAppearAndGo) {
    for (bool aged : {true, false}) {
        SCOPED_TRACE(aged ? "aged directory" : "directory changed just now");
        fs::create_directories(host("area"));
        put("area/files.bbs", "");
        auto age = [&] {
            if (!aged) return;
            const auto hour_ago = fs::file_time_type::clock::now() - std::chrono::hours(1);
            fs::last_write_time(host("area"), hour_ago);
        };
        age();
        EXPECT_EQ(host::resolve("C:\\AREA\\FILES.BBS"), host("area/files.bbs"));
        put("area/Files.bbs", "");  // first in byte order now
        EXPECT_EQ(host::resolve("C:\\AREA\\FILES.BBS"), host("area/Files.bbs"));
        age();
        EXPECT_EQ(host::resolve("C:\\AREA\\FILES.BBS"), host("area/Files.bbs"));
        fs::remove(host("area/Files.bbs"));
        fs::remove(host("area/files.bbs"));
        EXPECT_EQ(host::resolve("C:\\AREA\\FILES.BBS"), host("area/FILES.BBS"));
        age();
        put("area/fIlEs.bBs", "");
        EXPECT_EQ(host::resolve("C:\\AREA\\FILES.BBS"), host("area/fIlEs.bBs"));
        fs::remove_all(host("area"));
    }
}

TEST_F(HostFilesTest, PathsWithoutDriveStayRelative) {
    EXPECT_EQ(host::resolve("NOSUCH\\FILE.TXT"), "NOSUCH/FILE.TXT");
    EXPECT_EQ(host::resolve("1:FILE.TXT"), "1:FILE.TXT") << "only a letter makes a drive";
}

// The note names each unmapped drive once per run; the letters here are used by no other test.
TEST_F(HostFilesTest, UnmappedDriveIsNotedOncePerDrive) {
    ::unsetenv("MARVOLEN_DRIVE_Q");
    ::setenv("MARVOLEN_DRIVE_W", "", 1);  // empty: not the host's root
    testing::internal::CaptureStderr();
    EXPECT_EQ(host::resolve("Q:\\FILES.BBS"), std::nullopt);
    EXPECT_EQ(host::resolve("q:FILES.BAK"), std::nullopt);
    EXPECT_EQ(host::open_file("W:\\LOG.TXT", host::OpenMode::read, nullptr), -1);
    EXPECT_EQ(host::open_file("Q:\\FILES.BBS", host::OpenMode::update, nullptr), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "marvolen: schijf Q: is niet gekoppeld (zet MARVOLEN_DRIVE_Q)\n"
              "marvolen: schijf W: is niet gekoppeld (zet MARVOLEN_DRIVE_W)\n");
}

TEST_F(HostFilesTest, WriteCreatesTheNameAsWritten) {
    put("area/files.bbs", "");
    int list = host::open_file("C:\\AREA\\FILES.BBS", host::OpenMode::read, nullptr);
    ASSERT_GE(list, 0);
    int fd = host::create_copy("C:\\AREA\\FILES.BAK", list, nullptr);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(host::close_file(fd));
    EXPECT_TRUE(host::close_file(list));
    EXPECT_TRUE(fs::is_regular_file(host("area/FILES.BAK")));
}

TEST_F(HostFilesTest, ReplaceWritesThroughALinkAndKeepsIt) {
    put("store/files.bbs", "old\r\n");
    fs::create_directories(host("area"));
    fs::create_symlink("../store/files.bbs", host("area/FILES.BBS"));
    put("area/FILES.BAK", "new\r\n");

    ASSERT_TRUE(host::replace(host("area/FILES.BAK"), host("area/FILES.BBS")));
    EXPECT_TRUE(fs::is_symlink(host("area/FILES.BBS")));
    EXPECT_EQ(fs::read_symlink(host("area/FILES.BBS")), "../store/files.bbs");
    EXPECT_EQ(bytes_of(host("store/files.bbs")), "new\r\n");
    EXPECT_FALSE(fs::exists(host("area/FILES.BAK")));
}

TEST_F(HostFilesTest, ReplaceAPlainList) {
    put("area/FILES.BBS", "old\r\n");
    put("area/FILES.BAK", "new\r\n");
    ASSERT_TRUE(host::replace(host("area/FILES.BAK"), host("area/FILES.BBS")));
    EXPECT_EQ(bytes_of(host("area/FILES.BBS")), "new\r\n");
    EXPECT_FALSE(fs::exists(host("area/FILES.BAK")));
}

}  // namespace
}  // namespace marvolen
