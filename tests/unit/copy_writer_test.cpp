// The copy of a list: every line end as CR LF, one stream across the blocks it is written in,
// and only a file of its own to write to.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "scratch_dir.h"
#include "text/copy_writer.h"
#include "text/locked_text.h"

namespace marvolen {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
// A copy is always the copy of a list: it takes over the list's attributes.
class CopyWriterTest : public testing_support::ScratchTest {
protected:
    int list() {
        if (!list_.is_open()) {
            put("FILES.BBS", "");
            EXPECT_TRUE(list_.open(path("FILES.BBS")));
        }
        return list_.descriptor();
    }

    LockedText list_;
};
using testing_support::shown;

TEST_F(CopyWriterTest, WriteTurnsLineEndsIntoCrLf) {
    put("FILES.BAK", "an older and longer content\r\n");
    CopyWriter file;
    ASSERT_TRUE(file.open(path("FILES.BAK"), list()));
    EXPECT_TRUE(file.write("a\nb\n"));
    EXPECT_TRUE(file.write("\nc"));
    EXPECT_TRUE(file.write("x\ry\0z\n"s));
    EXPECT_TRUE(file.close());
    EXPECT_EQ(shown(bytes_of("FILES.BAK")), shown("a\r\nb\r\n\r\ncx\ry\0z\r\n"s));

    ASSERT_TRUE(file.open(path("NEW.TXT"), list()));
    EXPECT_TRUE(file.close());
    EXPECT_EQ(bytes_of("NEW.TXT"), "");
}

// The copy is held back and written in blocks; whatever the sizes of the writes, the file is
// the one stream of what was written, in order, with every line end as CR LF.
TEST_F(CopyWriterTest, WritesOfEverySizeMakeOneStreamAcrossBlocks) {
    CopyWriter file;
    ASSERT_TRUE(file.open(path("FILES.BAK"), list()));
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

// Whatever stood under the copy's name goes; nothing behind it is written through.
TEST_F(CopyWriterTest, TheCopyIsAFileOfItsOwn) {
    put("OTHER.TXT", "keep\r\n");
    fs::create_hard_link(root() / "OTHER.TXT", root() / "HARD.BAK");
    fs::create_symlink(root() / "OTHER.TXT", root() / "LINK.BAK");
    for (std::string_view name : {"HARD.BAK", "LINK.BAK"}) {
        SCOPED_TRACE(name);
        CopyWriter file;
        ASSERT_TRUE(file.open(path(name), list()));
        EXPECT_TRUE(file.write("new\n"));
        EXPECT_TRUE(file.close());
        EXPECT_FALSE(fs::is_symlink(root() / name));
        EXPECT_EQ(fs::hard_link_count(root() / name), 1u);
        EXPECT_EQ(bytes_of(name), "new\r\n");
    }
    EXPECT_EQ(bytes_of("OTHER.TXT"), "keep\r\n");
}

// The copy has the list's permission bits from the start, whatever the umask lets through.
TEST_F(CopyWriterTest, TheCopyHasTheListsBitsFromItsFirstByte) {
    put("PRIVATE.BBS", "x\r\n");
    fs::permissions(root() / "PRIVATE.BBS", fs::perms::owner_read | fs::perms::owner_write);
    LockedText source;
    ASSERT_TRUE(source.open(path("PRIVATE.BBS")));
    CopyWriter file;
    ASSERT_TRUE(file.open(path("PRIVATE.BAK"), source.descriptor()));
    EXPECT_EQ(fs::status(root() / "PRIVATE.BAK").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(CopyWriterTest, NeverWritesIntoADirectory) {
    fs::create_directory(root() / "AREA");
    CopyWriter file;
    EXPECT_FALSE(file.open(path("AREA"), list()));
    EXPECT_TRUE(fs::is_directory(root() / "AREA"));
}

}  // namespace
}  // namespace marvolen
