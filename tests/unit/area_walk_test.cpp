#include <gtest/gtest.h>

#include <string_view>

#include "bulk/area_walk.h"

namespace marvolen {
namespace {

// An empty list_path means the line ends the area list.
struct AreaCase {
    std::string_view line, list_path, backup_path;
};

constexpr AreaCase kAreaLines[] = {
    {"C:\\FILES\\UPLOAD\\ Uploads van bellers\n", "C:\\FILES\\UPLOAD\\FILES.BBS",
     "C:\\FILES\\UPLOAD\\FILES.BAK"},
    {"C:\\FILES\\UPLOAD\\\n", "C:\\FILES\\UPLOAD\\FILES.BBS", "C:\\FILES\\UPLOAD\\FILES.BAK"},
    // The last line of the area list may lack its line end.
    {"C:\\FILES\\UPLOAD\\", "C:\\FILES\\UPLOAD\\FILES.BBS", "C:\\FILES\\UPLOAD\\FILES.BAK"},
    // Without a final separator the last part is a name: the parent's list is meant.
    {"C:\\FILES\\UPLOAD\n", "C:\\FILES\\FILES.BBS", "C:\\FILES\\FILES.BAK"},
    {"D:\n", "D:FILES.BBS", "D:FILES.BAK"},
    {"D: Schijf D\n", "D:FILES.BBS", "D:FILES.BAK"},
    {"D:LIJST\n", "D:FILES.BBS", "D:FILES.BAK"},
    {"C:\\\n", "C:\\FILES.BBS", "C:\\FILES.BAK"},
    {"UPLOAD\\\n", "UPLOAD\\FILES.BBS", "UPLOAD\\FILES.BAK"},
    {"C:/BBS/UPLOAD/\n", "C:/BBS/UPLOAD/FILES.BBS", "C:/BBS/UPLOAD/FILES.BAK"},
    {"C:/BBS\\UPLOAD\n", "C:/BBS\\FILES.BBS", "C:/BBS\\FILES.BAK"},
    // White space around the line goes; only a space cuts the word, a tab inside it does not.
    {" \t C:\\FILES\\UPLOAD\\ \t\n", "C:\\FILES\\UPLOAD\\FILES.BBS", "C:\\FILES\\UPLOAD\\FILES.BAK"},
    {"C:\\FILES\\OUD\tNIEUW\\ Oud en nieuw\n", "C:\\FILES\\OUD\tNIEUW\\FILES.BBS",
     "C:\\FILES\\OUD\tNIEUW\\FILES.BAK"},
    {"C:\\FILES\\\tUploads\n", "C:\\FILES\\FILES.BBS", "C:\\FILES\\FILES.BAK"},
    // The description may hold separators of its own; they are not looked at.
    {"C:\\FILES\\ Zie ook D:\\ANDERE\\\n", "C:\\FILES\\FILES.BBS", "C:\\FILES\\FILES.BAK"},
    // Neither drive nor directory: the end of the area list.
    {"\n", "", ""},
    {"", "", ""},
    {"   \n", "", ""},
    {"\t\n", "", ""},
    {"UPLOAD\n", "", ""},
    {"upload", "", ""},
    {";commentaar\n", "", ""},
    {"; C:\\FILES\\UPLOAD\\\n", "", ""},
    {"files.bbs\n", "", ""},
};

TEST(BuildAreaPaths, Table) {
    for (const AreaCase& c : kAreaLines) {
        SCOPED_TRACE(std::string(c.line));
        auto paths = build_area_paths(c.line);
        if (c.list_path.empty()) {
            EXPECT_FALSE(paths.has_value());
            continue;
        }
        ASSERT_TRUE(paths.has_value());
        EXPECT_EQ(paths->list_path, c.list_path);
        EXPECT_EQ(paths->backup_path, c.backup_path);
    }
}

}  // namespace
}  // namespace marvolen

namespace marvolen {
namespace {

// An area line too long to hold: whether the part held gives its paths, from what the rest of
// the line holds.
TEST(LongAreaLine, HeldPartNamesTheAreaWhenItsDirectoryLiesInIt) {
    const struct {
        std::string_view held, rest;
        bool names_area;
    } cases[] = {
        {"C:\\FILES\\ Een beschrijving", "die doorloopt\\met\\mappen\n", true},
        {"C:\\FILES\\naam", "nog meer van de naam\n", true},
        {"C:\\FILES\\naam", "\\dieper\\\n", false},
        {"C:\\FILES\\naam", " Beschrijving\\\n", true},
        {"   ", "   \n", true},  // a blank line: the end of the list
        {"   ", "  C:\\FILES\\\n", false},
        {"   C", ":\\FILES\\\n", false},  // the drive is not all in the part held
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.held) + "|" + std::string(c.rest));
        LongAreaLine line(c.held);
        line(c.rest);
        EXPECT_EQ(line.held_names_area(), c.names_area);
    }
}

}  // namespace
}  // namespace marvolen
