// The path split, with no DOS length limits, and the composition of list paths from it.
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
    const SplitCase cases[] = {
        {"C:\\FILES\\UPLOAD\\GAME.ZIP", "C:", "\\FILES\\UPLOAD\\", "GAME", ".ZIP"},
        {"GAME.ZIP", "", "", "GAME", ".ZIP"},
        {"C:GAME.ZIP", "C:", "", "GAME", ".ZIP"},
        {"D:\\OLD.DIR\\README", "D:", "\\OLD.DIR\\", "README", ""},
        {"D:\\OLD.DIR\\GAME.ZIP", "D:", "\\OLD.DIR\\", "GAME", ".ZIP"},
        // Names and extensions as long as they are: no 8 + 3.
        {"LONGFILENAME.TEXT", "", "", "LONGFILENAME", ".TEXT"},
        {"document.html", "", "", "document", ".html"},
        {"verylongname.zip", "", "", "verylongname", ".zip"},
        {"A.B.C", "", "", "A.B", ".C"},
        {".PROFILE", "", "", "", ".PROFILE"},
        {"\\DIR\\.PROFILE", "", "\\DIR\\", "", ".PROFILE"},
        {"/pub/file.tar.gz", "", "/pub/", "file.tar", ".gz"},
        {"C:/FILES\\UP/GAME.ZIP", "C:", "/FILES\\UP/", "GAME", ".ZIP"},
        {"FILES\\", "", "FILES\\", "", ""},
        {"C:", "C:", "", "", ""},
        {"", "", "", "", ""},
        {"1:GAME.ZIP", "1:", "", "GAME", ".ZIP"},  // any character before the colon
        {"X", "", "", "X", ""},
        {"ABCDEFGHI.ZIP", "", "", "ABCDEFGHI", ".ZIP"},
        // The name ends at its first blank, tab, CR or line end; its extension is found in it,
        // so dots and slashes in the text behind the name are no part of it.
        {"MY GAME.Z P", "", "", "MY", ""},
        {"DOOM.ZIP 1.2 MB", "", "", "DOOM", ".ZIP"},
        {"DOOM.ZIP\t(v1.9)", "", "", "DOOM", ".ZIP"},
        {"GAME.ZIP\n", "", "", "GAME", ".ZIP"},
        {"GAME.ZI\n", "", "", "GAME", ".ZI"},
        {"README\n", "", "", "README", ""},
        {"C:\\FILES\\TOOLS.EXE\r\n", "C:", "\\FILES\\", "TOOLS", ".EXE"},
        // Only the last separator of the whole path counts, also behind a blank.
        {"UP\\DOOM.ZIP 12/05", "", "UP\\DOOM.ZIP 12/", "05", ""},
        {"C:\\File Areas\\X.ZIP", "C:", "\\File Areas\\", "X", ".ZIP"},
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

// A directory of any length is kept whole, and the composed list path gets a separator only
// when the directory has none at its end.
TEST(SplitPath, LongDirectoriesAreKeptWhole) {
    for (std::size_t length : {129u, 130u, 140u, 300u, 5000u}) {
        const std::string dir = "\\" + std::string(length - 2, 'A') + "\\";
        PathParts parts = split_path("C:" + dir + "LONG NAME.ZIP");
        EXPECT_EQ(parts.directory, dir);
        EXPECT_EQ(parts.name, "LONG");
        EXPECT_EQ(parts.extension, "");
        EXPECT_EQ(make_path(parts.drive, parts.directory, "FILES", ".BBS"),
                  "C:" + dir + "FILES.BBS");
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
