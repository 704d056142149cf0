// Where a log line's path ends, over the pieces the line was read in.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "logscan/log_path.h"
#include "text/whole_line.h"

namespace marvolen {
namespace {

// Stands in for the rest of a log line: hands out the pieces behind the current one and remembers
// how far the path reader looked, so that the tests can check that it reads no further than it
// must.
class PiecesBehind final : public LineAhead {
public:
    explicit PiecesBehind(std::vector<std::string> pieces) : pieces_(std::move(pieces)) {}
    const std::string* piece_behind(std::size_t k) override {
        // A request past the last piece counts too: with no pieces behind, asking for piece 0
        // returns null and still leaves asked_ at 1, as the case "the end of the log" expects.
        asked_ = std::max(asked_, k + 1);
        return k < pieces_.size() ? &pieces_[k] : nullptr;
    }
    std::size_t asked() const { return asked_; }

private:
    std::vector<std::string> pieces_;
    std::size_t asked_ = 0;
};

struct PathCase {
    std::string_view name;
    std::vector<std::string> pieces;  // the first is the current one
    // In the bracket cases this is 1, the blank itself, since that blank may be half of the pair:
    // in "]  A.ZIP" the blanks at 1 and 2 already end the path, which is then empty.
    std::size_t at;                   // where the path (or the blank of "] ") begins
    bool bracket;
    std::string_view path;
    std::size_t pieces_asked;
};

TEST(LogPath, EndsWhereItsFormatEndsIt) {
    const PathCase cases[] = {
        {"a blank", {"Sent A\\B.ZIP 12 cps\n"}, 5, false, "A\\B.ZIP", 0},
        {"a tab", {"Sent A\\B.ZIP\t12\n"}, 5, false, "A\\B.ZIP", 0},
        {"a CR", {"Sent A\\B.ZIP\r12\n"}, 5, false, "A\\B.ZIP", 0},
        {"the line end", {"Sent A\\B.ZIP\n"}, 5, false, "A\\B.ZIP", 0},
        {"the end of the log", {"Sent A\\B.ZIP"}, 5, false, "A\\B.ZIP", 1},
        {"across a piece", {"Sent A\\B", ".ZIP 1\n"}, 5, false, "A\\B.ZIP", 1},
        {"across two pieces", {"Sent A", "\\B", ".ZIP\n"}, 5, false, "A\\B.ZIP", 2},
        {"a marker at the end of a piece", {"Sent ", "A\\B.ZIP\n"}, 5, false, "A\\B.ZIP", 1},
        {"a piece that ends its line ends the path", {"Sent A\\B\n", "C.ZIP\n"}, 5, false,
         "A\\B", 0},
        {"bracket: a pair", {"] A B.ZIP  x\n"}, 1, true, "A B.ZIP", 0},
        {"bracket: the pair at the blank of '] '", {"]  A.ZIP\n"}, 1, true, "", 0},
        {"bracket: no pair, to the line end", {"] A 1/2 3\n"}, 1, true, "A 1/2 3", 0},
        {"bracket: a pair across pieces", {"] A.ZIP ", " x\n"}, 1, true, "A.ZIP", 1},
        {"bracket: the pair at the blank of '] ' across pieces", {"] ", " A.ZIP\n"}, 1, true, "",
         1},
        {"bracket: single blanks across pieces", {"] A ", "B ", "C\n"}, 1, true, "A B C", 2},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The first piece goes to the cursor, so index 0 of `ahead` is c.pieces[1].
        PiecesBehind ahead({c.pieces.begin() + 1, c.pieces.end()});
        LineCursor cursor(c.pieces.front(), ahead, c.at);
        const LogPath path = c.bracket ? path_to_pair(cursor) : path_to_blank(cursor);
        EXPECT_EQ(path.text, c.path);
        EXPECT_FALSE(path.too_long);
        EXPECT_EQ(ahead.asked(), c.pieces_asked);
    }
}

// A path of more characters than any host takes is held no further, in pieces of 79.
TEST(LogPath, TooLongToHold) {
    std::vector<std::string> pieces;
    // The pieces hold no blank and no line end, so only the limit can stop the reader. The 200
    // characters beyond it are more than two pieces, which leaves some unasked for when it stops
    // in time.
    for (std::size_t held = 0; held < kLongestPathText + 200; held += 79)
        pieces.push_back(std::string(79, 'x'));
    for (bool bracket : {false, true}) {
        PiecesBehind ahead(pieces);
        const std::string first = "] ";
        // Both forms start in "] ": the bracket form on its blank, the other at its end, so that
        // the path lies wholly in the pieces behind.
        LineCursor cursor(first, ahead, bracket ? 1 : 2);
        const LogPath path = bracket ? path_to_pair(cursor) : path_to_blank(cursor);
        EXPECT_TRUE(path.too_long);
        // One character over the limit may be held.
        EXPECT_LE(path.text.size(), kLongestPathText + 1);
        EXPECT_LT(ahead.asked(), pieces.size());
    }
    // Exactly the limit is held whole.
    PiecesBehind ahead({std::string(kLongestPathText, 'y') + "\n"});
    LineCursor cursor("", ahead, 0);
    const LogPath path = path_to_blank(cursor);
    EXPECT_FALSE(path.too_long);
    EXPECT_EQ(path.text.size(), kLongestPathText);
}

}  // namespace
}  // namespace marvolen
