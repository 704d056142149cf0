// An edit of a line gives the same text whether it is built in memory or written to a copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "filelist/line_edit.h"
#include "text/locked_text.h"
#include "scratch_dir.h"

namespace marvolen {
namespace {

using LineEditTest = testing_support::ScratchTest;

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

// A line keeps the line end it had on disk; one that had none and is given one gets CR LF.
TEST_F(LineEditTest, KeepsTheLineEndOnDisk) {
    put("FILES.BBS", "");
    LockedText list;
    ASSERT_TRUE(list.open(path("FILES.BBS")));
    CopyWriter copy;
    ASSERT_TRUE(copy.open(path("FILES.BAK"), list.descriptor()));
    EXPECT_TRUE(write_edited(copy, "BAR.ZIP      Spel\n", LineEnd::lf, {13, 0, "[00] "}));
    EXPECT_TRUE(write_piece(copy, "Vrij\n", LineEnd::lf));
    EXPECT_TRUE(write_edited(copy, "BAZ.ZIP\n", LineEnd::lf, {7, 0, "      [00] G", true}));
    EXPECT_TRUE(write_edited(copy, "QUX.ZIP", LineEnd::none, {7, 0, "      [00] G", true}));
    EXPECT_TRUE(copy.close());
    EXPECT_EQ(testing_support::shown(bytes_of("FILES.BAK")),
              testing_support::shown("BAR.ZIP      [00] Spel\nVrij\nBAZ.ZIP      [00] G\n"
                                     "QUX.ZIP      [00] G\r\n"));
}

TEST_F(LineEditTest, InMemoryAndOnDiskAgree) {
    put("FILES.BBS", "");
    LockedText list;
    ASSERT_TRUE(list.open(path("FILES.BBS")));
    for (const auto& c : kEdits) {
        std::string edited = "left over";
        apply_edit(c.line, c.edit, edited);
        EXPECT_EQ(edited, c.edited) << "line '" << c.line << "'";

        CopyWriter copy;
        ASSERT_TRUE(copy.open(path("FILES.BAK"), list.descriptor()));
        const LineEnd end = split_line_end(c.line).ends_line ? LineEnd::crlf : LineEnd::none;
        EXPECT_TRUE(write_edited(copy, c.line, end, c.edit));
        EXPECT_TRUE(write_piece(copy, c.line, end));
        EXPECT_TRUE(copy.close());
        std::string expected(c.on_disk);
        for (char ch : c.line) expected += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
        EXPECT_EQ(bytes_of("FILES.BAK"), expected) << "line '" << c.line << "'";
    }
}

}  // namespace
}  // namespace marvolen
