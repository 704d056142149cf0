// Reading DOS text: pieces of a fixed capacity, CR LF and Ctrl-Z on disk, the offset and line
// end of every piece, and lines written back over themselves.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#include "scratch_dir.h"
#include "text/locked_text.h"
#include "text/text_reader.h"

namespace marvolen {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

using TextReaderTest = testing_support::ScratchTest;
using testing_support::shown;

// The text of a piece shows '\n' for both kinds of line end, so a failed comparison needs this
// name to tell them apart.
const char* end_name(LineEnd end) {
    switch (end) {
    case LineEnd::none: return "none";
    case LineEnd::lf: return "lf";
    case LineEnd::crlf: return "crlf";
    }
    // Reached only by a value outside the three enumerators; running off the end of a function
    // that returns a value would be undefined.
    return "?";
}

// What one read_piece call is expected to deliver. The text ends in '\n' for CR LF and bare LF
// alike, so `end` carries the difference, while `offset` counts bytes on disk: in "ab\r\ncd\r\n"
// the second piece begins at 4, although the first has only three characters.
struct Piece {
    std::string text;
    LineEnd end;
    std::int64_t offset;  // on disk, where the piece begins
    bool operator==(const Piece&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Piece.
void PrintTo(const Piece& p, std::ostream* os) {
    *os << "{'" << shown(p.text) << "', " << end_name(p.end) << ", @" << p.offset << "}";
}

// Every piece of the file with the offset told before reading it; a read after the end must
// keep reporting the end.
std::vector<Piece> read_all(PieceReader& file, std::size_t capacity) {
    std::vector<Piece> pieces;
    std::string piece;
    for (;;) {
        const std::int64_t at = file.position();
        ReadResult result = file.read_piece(piece, capacity);
        // Recorded without stopping the test; the next line then leaves the loop, so a reader that
        // keeps failing cannot make it run forever.
        if (result == ReadResult::failed) ADD_FAILURE() << "read failed";
        if (result != ReadResult::piece) break;
        // The line end is asked after the read and describes the piece just read; `at` had to be
        // taken before it.
        pieces.push_back({piece, file.last_line_end(), at});
    }
    EXPECT_EQ(file.read_piece(piece, capacity), ReadResult::end);
    return pieces;
}

// Changes a-z only and keeps the length, so text written back covers as many bytes as it was read
// from, and CR, LF and high bytes stay as they are.
std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Characters that differ from their neighbours, so a piece cut one place off shows.
std::string numbered_line(std::size_t length) {
    std::string line;
    // The letters repeat every 26: a cut at 511 starts the next piece with 'r' (511 % 26 = 17),
    // where one place earlier would give 'q' and one later 's'.
    for (std::size_t i = 0; i < length; ++i) line += static_cast<char>('a' + i % 26);
    return line;
}

// `capacity` is one more than the characters a piece can hold, its '\n' included: with 4,
// "abc\r\nd" first gives "abc".
struct PieceCase {
    std::string name;
    std::string disk;
    std::size_t capacity;
    std::vector<Piece> pieces;
};

std::vector<PieceCase> piece_cases() {
    // With capacity 512 this splits into 511 and 89 characters. Its CR LF takes bytes 600 and 601,
    // so the line after it begins at 602.
    const std::string line600 = numbered_line(600);
    const std::string line511 = numbered_line(511);
    // The longest line that still fits whole: 510 characters and one '\n' make 511, though the
    // line takes 512 bytes on disk.
    const std::string line510 = numbered_line(510);
    // One byte short of a fetch, so the byte put behind it is the last of the first fetch and the
    // one after that opens the second. In chunk + "\r\n" the CR is byte 65535 and the LF byte
    // 65536. Capacity 70000 keeps the whole line in one piece, so only the fetch boundary can
    // split it.
    const std::string chunk = std::string(65535, 'x');  // the reader fetches 64 KiB at a time
    const auto none = LineEnd::none;
    const auto lf = LineEnd::lf;
    const auto crlf = LineEnd::crlf;
    // Only a CR directly before LF belongs to the line end; any other stays a character, so
    // "ab\r\r\n" reads as "ab\r\n". Ctrl-Z is never delivered and hides all that follows:
    // "ab\x1a\r\ncd\r\n" gives just "ab" without a line end, and a Ctrl-Z in front gives no piece
    // at all, not an empty one.
    return {
        {"600 characters in two pieces", line600 + "\r\nx\r\n", 512,
         {{line600.substr(0, 511), none, 0}, {line600.substr(511) + "\n", crlf, 511},
          {"x\n", crlf, 602}}},
        {"511 characters, then the line end alone", line511 + "\r\nx\r\n", 512,
         {{line511, none, 0}, {"\n", crlf, 511}, {"x\n", crlf, 513}}},
        {"510 characters fit with their line end", line510 + "\r\nx", 512,
         {{line510 + "\n", crlf, 0}, {"x", none, 512}}},
        {"CR LF", "ab\r\ncd\r\n", 80, {{"ab\n", crlf, 0}, {"cd\n", crlf, 4}}},
        {"bare LF", "ab\ncd\n", 80, {{"ab\n", lf, 0}, {"cd\n", lf, 3}}},
        {"empty lines", "\r\n\n\r\n", 80, {{"\n", crlf, 0}, {"\n", lf, 2}, {"\n", crlf, 3}}},
        {"lone CR inside a line", "a\rb\r\nc\r\n", 80, {{"a\rb\n", crlf, 0}, {"c\n", crlf, 5}}},
        {"CR as the last byte", "ab\r\ncd\r", 80, {{"ab\n", crlf, 0}, {"cd\r", none, 4}}},
        {"CR CR LF", "ab\r\r\ncd\r\n", 80, {{"ab\r\n", crlf, 0}, {"cd\n", crlf, 5}}},
        {"LF CR", "ab\n\rcd\r\n", 80, {{"ab\n", lf, 0}, {"\rcd\n", crlf, 3}}},
        {"CR LF right behind a full piece", "abc\r\nd", 4,
         {{"abc", none, 0}, {"\n", crlf, 3}, {"d", none, 5}}},
        {"lone CR filling a piece", "ab\rc\r\n", 4, {{"ab\r", none, 0}, {"c\n", crlf, 3}}},
        {"Ctrl-Z ends the data", "ab\r\n\x1a" "cd\r\n", 80, {{"ab\n", crlf, 0}}},
        {"Ctrl-Z inside a line", "ab\x1a\r\ncd\r\n", 80, {{"ab", none, 0}}},
        {"Ctrl-Z first", "\x1a" "ab\r\n", 80, {}},
        {"last line without line end", "ab\r\ncd", 80, {{"ab\n", crlf, 0}, {"cd", none, 4}}},
        {"empty file", "", 80, {}},
        {"NUL and high bytes are characters", "a\0b\xff\r\nc"s, 80,
         {{"a\0b\xff\n"s, crlf, 0}, {"c", none, 6}}},
        {"CR LF split between two reads", chunk + "\r\nend\r\n", 70000,
         {{chunk + "\n", crlf, 0}, {"end\n", crlf, 65537}}},
        {"lone CR at the end of a read", chunk + "\ry\r\n", 70000, {{chunk + "\ry\n", crlf, 0}}},
        {"CR at the end of a read and of the file", chunk + "\r", 70000, {{chunk + "\r", none, 0}}},
        {"Ctrl-Z at the start of a second read", chunk + "\n\x1a" "ab\r\n", 70000,
         {{chunk + "\n", lf, 0}}},
    };
}

TEST_F(TextReaderTest, Pieces) {
    for (const auto& c : piece_cases()) {
        SCOPED_TRACE(c.name);
        put("list.txt", c.disk);
        TextReader file;
        ASSERT_TRUE(file.open(path("list.txt")));
        EXPECT_EQ(read_all(file, c.capacity), c.pieces);
        EXPECT_TRUE(file.close());
    }
}

// The bytes a piece stands for on disk: its characters and the line end it had there.
std::string as_on_disk(std::string_view piece, LineEnd end) {
    // Only a '\n' that is there is cut off; a full piece or an unfinished last line has none. For
    // CR CR LF the piece "c\r\n" becomes "c\r" and gets CR LF back, which restores all three
    // control bytes.
    std::string bytes(piece.substr(0, piece.size() - (piece.ends_with('\n') ? 1 : 0)));
    if (end == LineEnd::crlf) bytes += "\r\n";
    if (end == LineEnd::lf) bytes += '\n';
    return bytes;
}

// Each piece written back at its told offset with its own line end must cover exactly its
// bytes, whatever line ends the file has.
TEST_F(TextReaderTest, PieceWrittenBackCoversExactlyTheLine) {
    const struct {
        std::string name;
        std::string disk;
        std::size_t capacity;
    } cases[] = {
        {"CR LF list", "one\r\ntwo\r\nthree\r\n", 512},
        {"bare LF list", "one\ntwo\nthree\n", 512},
        {"mixed, last line without end", "one\r\ntwo\nthree", 512},
        {"lone CR and CR CR LF", "a\rb\r\nc\r\r\nd\r", 512},
        {"empty lines", "\r\n\n\r\nx\r\n", 512},
        {"a long line in pieces", numbered_line(600) + "\r\n" + numbered_line(40) + "\n", 512},
        {"a CR LF behind a full piece", "abc\r\ndef\n", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        put("FILES.BBS", c.disk);
        LockedText file;
        ASSERT_TRUE(file.open(path("FILES.BBS")));
        // All pieces are read before the first write, so this test rests on the offsets alone;
        // writing between reads has its own test below.
        std::vector<Piece> pieces = read_all(file, c.capacity);
        for (const auto& p : pieces)
            EXPECT_TRUE(file.write_at(p.offset, as_on_disk(upper(p.text), p.end)));
        EXPECT_TRUE(file.close());
        // As upper() keeps every length, a shifted, short or overlong write shows here. Ending
        // "one\n" in CR LF, for instance, would leave a CR at byte 3 where the LF belongs.
        EXPECT_EQ(shown(bytes_of("FILES.BBS")), shown(upper(c.disk)));
    }
}

TEST_F(TextReaderTest, ReadingGoesOnBehindARewrittenLine) {
    put("FILES.BBS", "one\r\ntwo\r\nthree\r\n");
    LockedText file;
    ASSERT_TRUE(file.open(path("FILES.BBS")));
    std::string piece;
    ASSERT_EQ(file.read_piece(piece, 512), ReadResult::piece);
    const std::int64_t at = file.position();
    // "one" and its CR LF take bytes 0 to 4. The write below uses this offset, so a wrong one
    // stops the test.
    ASSERT_EQ(at, 5);
    ASSERT_EQ(file.read_piece(piece, 512), ReadResult::piece);
    ASSERT_EQ(piece, "two\n");
    // last_line_end() still speaks of "two\n" here; it has to be asked before the next read_piece.
    ASSERT_TRUE(file.write_at(at, as_on_disk("TWO\n", file.last_line_end())));
    EXPECT_EQ(file.position(), 10);
    ASSERT_EQ(file.read_piece(piece, 512), ReadResult::piece);
    EXPECT_EQ(piece, "three\n");
    EXPECT_TRUE(file.close());
    EXPECT_EQ(bytes_of("FILES.BBS"), "one\r\nTWO\r\nthree\r\n");
}

// At most one byte goes, and only if it is the very last: two Ctrl-Z leave one, and one followed
// by CR LF stays. LockedText does this on open and close alone, without a read or write between
// them.
TEST_F(TextReaderTest, UpdateDropsOnlyAFinalCtrlZ) {
    const struct {
        std::string disk, after;
    } cases[] = {
        {"ab\r\n\x1a", "ab\r\n"},
        {"ab\x1a", "ab"},
        {"\x1a", ""},
        {"\x1a\x1a", "\x1a"},
        {"ab\x1a\r\n", "ab\x1a\r\n"},
        {"ab\r\n", "ab\r\n"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(shown(c.disk));
        put("FILES.BBS", c.disk);
        // The plain reader goes first, while the Ctrl-Z is still in the file; after LockedText
        // there would be nothing left to show that reading spares it.
        TextReader file;
        ASSERT_TRUE(file.open(path("FILES.BBS")));
        EXPECT_TRUE(file.close());
        EXPECT_EQ(shown(bytes_of("FILES.BBS")), shown(c.disk)) << "reading changes nothing";

        LockedText locked;
        ASSERT_TRUE(locked.open(path("FILES.BBS")));
        EXPECT_TRUE(locked.close());
        EXPECT_EQ(shown(bytes_of("FILES.BBS")), shown(c.after));
    }
}

// Only regular files are files: anything else fails at the open, as a missing file does.
TEST_F(TextReaderTest, OnlyRegularFilesOpen) {
    fs::create_directory(root() / "AREA");
    // Nobody writes to this pipe, and a plain blocking open for reading would wait for a writer,
    // so a wrong open can show as a hang instead of a failed check.
    ASSERT_EQ(::mkfifo(path("PIPE").c_str(), 0600), 0);
    put("real.txt", "ab\r\n");
    fs::create_symlink(root() / "real.txt", root() / "LINK.TXT");
    fs::create_directory_symlink(root() / "AREA", root() / "DIRLINK");
    fs::create_symlink(root() / "nowhere.txt", root() / "DANGLING");

    for (std::string_view name : {"AREA", "PIPE", "DIRLINK", "DANGLING", "MISSING"}) {
        SCOPED_TRACE(name);
        TextReader file;
        EXPECT_FALSE(file.open(path(name)));
        EXPECT_FALSE(file.is_open());
        LockedText locked;
        EXPECT_FALSE(locked.open(path(name)));
        EXPECT_FALSE(locked.is_open());
    }
    EXPECT_FALSE(fs::exists(root() / "MISSING")) << "update never creates a file";

    // A link is judged by what it leads to: this one reaches a regular file and opens, while
    // DIRLINK and DANGLING were refused above.
    TextReader file;
    ASSERT_TRUE(file.open(path("LINK.TXT")));
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(read_all(file, 80), (std::vector<Piece>{{"ab\n", LineEnd::crlf, 0}}));
}

}  // namespace
}  // namespace marvolen
