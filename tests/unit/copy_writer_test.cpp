// The copy of a list: every line end as CR LF, one stream across the blocks it is written in,
// and only a file of its own to write to.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "scratch_dir.h"
#include "text/copy_writer.h"

namespace marvolen {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using CopyWriterTest = testing_support::ScratchTest;
using testing_support::shown;

TEST_F(CopyWriterTest, WriteTurnsLineEndsIntoCrLf) {
    put("FILES.BAK", "an older and longer content\r\n");
    CopyWriter file;
    ASSERT_TRUE(file.open(path("FILES.BAK")));
    EXPECT_TRUE(file.write("a\nb\n"));
    EXPECT_TRUE(file.write("\nc"));
    EXPECT_TRUE(file.write("x\ry\0z\n"s));
    EXPECT_TRUE(file.close());
    EXPECT_EQ(shown(bytes_of("FILES.BAK")), shown("a\r\nb\r\n\r\ncx\ry\0z\r\n"s));

    ASSERT_TRUE(file.open(path("NEW.TXT")));
    EXPECT_TRUE(file.close());
    EXPECT_EQ(bytes_of("NEW.TXT"), "");
}

// The copy is held back and written in blocks; whatever the sizes of the writes, the file is
// the one stream of what was written, in order, with every line end as CR LF.
TEST_F(CopyWriterTest, WritesOfEverySizeMakeOneStreamAcrossBlocks) {
    CopyWriter file;
    ASSERT_TRUE(file.open(path("FILES.BAK")));
    std::string expected;
    std::uint32_t state = 7;
    auto next = [&state] { return state = state * 1103515245u + 12345u; };
    for (int i = 0; i < 4000; ++i) {
        std::string text(next() % 90, static_cast<char>('a' + i % 26));
        switch (next() % 4) {
        case 0:
            EXPECT_TRUE(file.write_unbroken(text));
            expected += text;
            break;
        case 1:
            EXPECT_TRUE(file.write_line(text));
            expected += text + "\r\n";
            break;
        case 2:
            EXPECT_TRUE(file.write(text + "\n" + text));
            expected += text + "\r\n" + text;
            break;
        default: {
            // Now and then a text larger than a whole block.
            std::string large(next() % 3 == 0 ? 70000 : 1, 'L');
            EXPECT_TRUE(file.write_unbroken(large));
            expected += large;
        }
        }
    }
    EXPECT_TRUE(file.close());
    std::string written = bytes_of("FILES.BAK");
    ASSERT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected);
}

TEST_F(CopyWriterTest, NeverWritesIntoADirectory) {
    fs::create_directory(root() / "AREA");
    CopyWriter file;
    EXPECT_FALSE(file.open(path("AREA")));
    EXPECT_TRUE(fs::is_directory(root() / "AREA"));
}

}  // namespace
}  // namespace marvolen
