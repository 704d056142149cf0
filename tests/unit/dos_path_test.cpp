// The DOS path split with its length limits, and the composition of list paths from it.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "text/dos_path.h"

namespace marvolen {
namespace {

// Tables of DOS paths go through split_path, and their expected drive, directory, name and
// extension are compared field by field; other tables feed such parts to make_path and compare the
// whole path. Two tests chain the calls: the drive and directory that split_path returns go
// straight into make_path with a new name and extension. That chain relies on the directory
// keeping its closing separator, or make_path supplying one. The cases share no state, so rows can
// be added in any order.
struct SplitCase {
    std::string_view path, drive, dir, name, ext;
};

TEST(SplitPath, Table) {
    // The directory runs through the last slash or backslash, and the extension starts at the last
    // dot behind it, so the dot in OLD.DIR is no extension. Both are found before the cuts to 8
    // characters for the name and 4, dot included, for the extension: LONGFILENAME.TEXT gives
    // LONGFILE and .TEX.
    const SplitCase cases[] = {
        {"C:\\FILES\\UPLOAD\\GAME.ZIP", "C:", "\\FILES\\UPLOAD\\", "GAME", ".ZIP"},
        {"GAME.ZIP", "", "", "GAME", ".ZIP"},
        {"C:GAME.ZIP", "C:", "", "GAME", ".ZIP"},
        {"D:\\OLD.DIR\\README", "D:", "\\OLD.DIR\\", "README", ""},
        {"D:\\OLD.DIR\\GAME.ZIP", "D:", "\\OLD.DIR\\", "GAME", ".ZIP"},
        {"LONGFILENAME.TEXT", "", "", "LONGFILE", ".TEX"},
        {"A.B.C", "", "", "A.B", ".C"},
        {".PROFILE", "", "", "", ".PRO"},
        {"\\DIR\\.PROFILE", "", "\\DIR\\", "", ".PRO"},
        {"/pub/file.tar.gz", "", "/pub/", "file.tar", ".gz"},
        {"C:/FILES\\UP/GAME.ZIP", "C:", "/FILES\\UP/", "GAME", ".ZIP"},
        {"FILES\\", "", "FILES\\", "", ""},
        {"C:", "C:", "", "", ""},
        {"", "", "", "", ""},
        {"1:GAME.ZIP", "1:", "", "GAME", ".ZIP"},  // any character before the colon
        {"X", "", "", "X", ""},
        {"ABCDEFGHI.ZIP", "", "", "ABCDEFGH", ".ZIP"},
        {"MY GAME.Z P", "", "", "MY GAME", ".Z P"},
        // A line end behind the path is a character like any other, within the limits.
        {"GAME.ZIP\n", "", "", "GAME", ".ZIP"},
        {"GAME.ZI\n", "", "", "GAME", ".ZI\n"},
        {"README\n", "", "", "README\n", ""},
        {"C:\\FILES\\TOOLS.EXE\r\n", "C:", "\\FILES\\", "TOOLS", ".EXE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "split '" << c.path << "'");
        PathParts parts = split_path(c.path);
        EXPECT_EQ(parts.drive, c.drive);
        EXPECT_EQ(parts.directory, c.dir);
        EXPECT_EQ(parts.name, c.name);
        EXPECT_EQ(parts.extension, c.ext);
    }
}

// A directory of 140 characters keeps its first 129; the composed list path gets a separator
// only when the cut did not leave one at the end.
TEST(SplitPath, LongDirectoryIsCutTo129) {
    struct LongCase {
        // Owns its text, since the rows build it from temporaries that a view would outlive.
        std::string dir;
        std::string_view added;
    };
    // The first row's cut leaves a backslash and 128 A's, so a separator is added. In the others
    // the separator behind 127 A's is character 129 and survives the cut, whether backslash or
    // slash.
    const LongCase cases[] = {
        {"\\" + std::string(138, 'A') + "\\", "\\"},
        {"\\" + std::string(127, 'A') + "\\" + std::string(10, 'B') + "\\", ""},
        {"\\" + std::string(127, 'A') + "/" + std::string(10, 'B') + "/", ""},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(c.dir.size(), 140u);
        PathParts parts = split_path("C:" + c.dir + "GAME.ZIP");
        EXPECT_EQ(parts.directory, c.dir.substr(0, 129));
        EXPECT_EQ(parts.name, "GAME");
        EXPECT_EQ(parts.extension, ".ZIP");
        EXPECT_EQ(make_path(parts.drive, parts.directory, "FILES", ".BBS"),
                  "C:" + c.dir.substr(0, 129) + std::string(c.added) + "FILES.BBS");
    }
}

struct MakeCase {
    std::string_view drive, dir, name, ext, path;
};

TEST(MakePath, Table) {
    // Missing punctuation is filled in: a colon behind C, a dot before BAK, a backslash behind
    // FILES. Empty parts get none, so C: without a directory stays drive-relative as C:FILES.BBS.
    const MakeCase cases[] = {
        {"C:", "\\FILES", "FILES", ".BBS", "C:\\FILES\\FILES.BBS"},
        {"C:", "\\FILES\\", "FILES", ".BBS", "C:\\FILES\\FILES.BBS"},
        {"", "/pub/", "FILES", ".BBS", "/pub/FILES.BBS"},
        {"", "", "FILES", ".BBS", "FILES.BBS"},
        {"", "", "FILES", "BAK", "FILES.BAK"},
        {"C", "\\FILES\\", "FILES", ".BBS", "C:\\FILES\\FILES.BBS"},
        {"C:", "", "FILES", ".BBS", "C:FILES.BBS"},
        {"", "FILES", "FILES", ".BBS", "FILES\\FILES.BBS"},
        {"", "", "README", "", "README"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "make '" << c.drive << "' '" << c.dir << "' '" << c.name
                                        << "' '" << c.ext << "'");
        EXPECT_EQ(make_path(c.drive, c.dir, c.name, c.ext), c.path);
    }
}

// The list of a downloaded file's directory, as the counting derives it.
TEST(MakePath, ListNextToADownloadedFile) {
    const struct {
        std::string_view download, list, backup;
    } cases[] = {
        {"C:\\FILES\\UPLOAD\\GAME.ZIP", "C:\\FILES\\UPLOAD\\FILES.BBS", "C:\\FILES\\UPLOAD\\FILES.BAK"},
        {"GAME.ZIP", "FILES.BBS", "FILES.BAK"},
        {"d:/pub/file.tar.gz", "d:/pub/FILES.BBS", "d:/pub/FILES.BAK"},
    };
    // A bare GAME.ZIP splits into an empty drive and directory, so its list is the relative
    // FILES.BBS.
    for (const auto& c : cases) {
        PathParts parts = split_path(c.download);
        EXPECT_EQ(make_path(parts.drive, parts.directory, "FILES", ".BBS"), c.list);
        EXPECT_EQ(make_path(parts.drive, parts.directory, "FILES", ".BAK"), c.backup);
    }
}

}  // namespace
}  // namespace marvolen
