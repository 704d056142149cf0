// An edit of a line gives the same text whether it is built in memory or written to a copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "filelist/line_edit.h"

namespace marvolen {
namespace {

namespace fs = std::filesystem;

struct EditCase {
    std::string_view line;
    LineEdit edit;
    std::string_view edited;  // in memory
    std::string_view on_disk;
};

const EditCase kEdits[] = {
    {"BAR.ZIP      Spel\n", {13, 0, "[00] "}, "BAR.ZIP      [00] Spel\n",
     "BAR.ZIP      [00] Spel\r\n"},
    {"BAR.ZIP      [00] Spel\n", {13, 5, ""}, "BAR.ZIP      Spel\n", "BAR.ZIP      Spel\r\n"},
    {"BAR.ZIP      [00] ", {13, 5, ""}, "BAR.ZIP      ", "BAR.ZIP      "},
    {"BAZ.ZIP\n", {7, 0, "      [00] Geen", true}, "BAZ.ZIP      [00] Geen\n",
     "BAZ.ZIP      [00] Geen\r\n"},
    // A last line without a line end gets one when the edit asks for it, and only then.
    {"BAZ.ZIP", {7, 0, "      [00] Geen", true}, "BAZ.ZIP      [00] Geen\n",
     "BAZ.ZIP      [00] Geen\r\n"},
    {"BAZ.ZIP", {3, 1, "-"}, "BAZ-ZIP", "BAZ-ZIP"},
    {"A\rB\n", {0, 0, "x"}, "xA\rB\n", "xA\rB\r\n"},
};

TEST(LineEdit, InMemoryAndOnDiskAgree) {
    std::string pattern = (fs::temp_directory_path() / "marvolen-edit-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    for (const auto& c : kEdits) {
        std::string edited = "left over";
        apply_edit(c.line, c.edit, edited);
        EXPECT_EQ(edited, c.edited) << "line '" << c.line << "'";

        TextFile copy;
        ASSERT_TRUE(copy.open((dir / "FILES.BAK").string(), TextFile::Mode::write));
        EXPECT_TRUE(write_edited(copy, c.line, c.edit));
        EXPECT_TRUE(write_piece(copy, c.line));
        EXPECT_TRUE(copy.close());
        std::ifstream in(dir / "FILES.BAK", std::ios::binary);
        std::ostringstream got;
        got << in.rdbuf();
        std::string expected(c.on_disk);
        for (char ch : c.line) expected += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
        EXPECT_EQ(got.str(), expected) << "line '" << c.line << "'";
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace marvolen
