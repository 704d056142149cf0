// The byte-wise text helpers: exact semantics over byte strings, NUL and high bytes included.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "text/string_ops.h"

namespace marvolen {
namespace {

using namespace std::string_view_literals;

constexpr std::optional<std::size_t> kNone = std::nullopt;

struct FindCase {
    std::string_view pattern, text;
    std::size_t from;
    std::optional<std::size_t> found;
};

TEST(FindText, Table) {
    const FindCase cases[] = {
        {"", "abc", 0, 0},
        {"", "", 0, kNone},          // not even an empty pattern is found in an empty text
        {"abcd", "abc", 0, kNone},   // a pattern running past the end does not match
        {"b", "abcb", 0, 1},
        {"b", "abcb", 2, 3},         // from a later position on
        {"b", "abcb", 4, kNone},     // from the end: nothing
        {"cb", "abcb", 0, 2},
        {"B", "abcb", 0, kNone},     // case counts
        {"c"sv, "a\0c"sv, 0, 2},     // a NUL does not end the text
        {"\0c"sv, "a\0c"sv, 0, 1},
        {"\xe9", "caf\xe9", 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "find '" << c.pattern << "' in '" << c.text << "'");
        EXPECT_EQ(find_text(c.pattern, c.text, c.from), c.found);
    }
}

struct RemoveCase {
    std::string_view pattern, text;
    bool removed;
    std::string_view after;
};

TEST(RemoveAll, NeverMovesBack) {
    const RemoveCase cases[] = {
        {"ab", "abab", true, ""},
        // The deletion joins an 'a' and a 'b' to the left of where the search resumes: it stays.
        {"ab", "aabb", true, "ab"},
        {"ab", "aaabbb", true, "aabb"},
        {"ab", "xabyab", true, "xy"},
        {"x", "abc", false, "abc"},
        {"\n", "line\n", true, "line"},
        {"\n", "last line", false, "last line"},
        {"\n", "a\n\nb\n", true, "ab"},
        {"\r\n", "a\r\r\nb", true, "a\rb"},
        {"\0"sv, "\0a\0\0b\0"sv, true, "ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "remove all '" << c.pattern << "' from '" << c.text
                                        << "'");
        std::string text(c.text);
        EXPECT_EQ(remove_all(c.pattern, text), c.removed);
        EXPECT_EQ(text, c.after);
    }
}

struct TrimCase {
    std::string_view text, left, right;
};

TEST(Trim, OnlyTheSixWhiteSpaceCharacters) {
    const TrimCase cases[] = {
        {"\t x", "x", "\t x"},
        {"ab \r", "ab \r", "ab"},
        {"   ", "", ""},
        {"", "", ""},
        {" \t\n\v\f\rx \t\n\v\f\r", "x \t\n\v\f\r", " \t\n\v\f\rx"},
        {"\t\n\v\f\r ", "", ""},
        // Look-alikes that are not white space: NUL, other control bytes, and bytes from 128 up
        // (NEL, no-break space in Latin-1, 0xFF).
        {"\0x\0"sv, "\0x\0"sv, "\0x\0"sv},
        {"\x1cx\x1f", "\x1cx\x1f", "\x1cx\x1f"},
        {"\x85x\x85", "\x85x\x85", "\x85x\x85"},
        {"\xa0 x \xa0", "\xa0 x \xa0", "\xa0 x \xa0"},
        {" \xffx\xff ", "\xffx\xff ", " \xffx\xff"},
        {"\b\x7f", "\b\x7f", "\b\x7f"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "trim '" << c.text << "'");
        std::string left(c.text);
        EXPECT_EQ(trim_left(left), c.left);
        std::string right(c.text);
        EXPECT_EQ(trim_right(right), c.right);
    }
}

TEST(Trim, ChainsOnTheSameText) {
    std::string line = " \t GAME.ZIP \r\n";
    std::string& cleaned = trim_right(trim_left(line));
    EXPECT_EQ(&cleaned, &line);
    EXPECT_EQ(line, "GAME.ZIP");
}

struct DropCase {
    std::string_view text;
    long count;
    std::string_view after;
};

TEST(DropFront, KeepsTheLength) {
    const DropCase cases[] = {
        {"abc", 1, "bc "},
        {"abc", 3, "   "},
        {"abc", 5, "   "},
        {"", 3, ""},
        {"abc", 0, "abc"},
        {"abc", -2, "abc"},
        {"\0bc"sv, 1, "bc "},
        {"[01] x", 5, "x     "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "drop " << c.count << " from '" << c.text << "'");
        std::string text(c.text);
        EXPECT_EQ(drop_front(text, c.count), c.after);
    }
}

struct CaseFoldCase {
    std::string_view a, b;
    bool equal;
};

TEST(EqualsIgnoringCase, OnlyLettersAToZ) {
    const CaseFoldCase cases[] = {
        {"all", "ALL", true},
        {"Strip", "sTRIP", true},
        {"geen", "GEEN", true},
        {"all2", "all", false},
        {"geen ", "geen", false},
        {"", "", true},
        // Pairs that differ only in the bit that separates upper and lower case letters.
        {"@", "`", false},
        {"[", "{", false},
        {"^", "~", false},
        {"\xc9", "\xe9", false},  // E acute in Latin-1: not a letter A-Z
        {"a\0"sv, "A\0"sv, true},
        {"a\0"sv, "A "sv, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.a << "' vs '" << c.b << "'");
        EXPECT_EQ(equals_ignoring_case(c.a, c.b), c.equal);
    }
}

// Eight bytes at a time as one at a time: every byte value in every place of a word, and
// names of every length around a word's, with one byte changed at each place to its other case
// or to a byte that differs in the case bit only.
TEST(EqualsIgnoringCase, WordsAsBytes) {
    for (int value = 0; value < 256; ++value) {
        const char c = static_cast<char>(value);
        for (std::size_t place = 0; place < 8; ++place) {
            std::string word(8, 'q');
            word[place] = c;
            std::string want = word;
            for (char& w : want) w = host::ascii_upper(w);
            EXPECT_EQ(host::ascii_upper8(host::word_at(word, 0)), host::word_at(want, 0))
                << "byte " << value << " at " << place;
        }
    }
    for (std::size_t length = 0; length <= 20; ++length) {
        const std::string name = std::string("Ab1.zIP~@[{`^xyZ\xe9WV").substr(0, length);
        for (std::size_t place = 0; place < length; ++place) {
            for (char other : {host::ascii_upper(name[place]),
                               static_cast<char>(name[place] ^ 0x20)}) {
                std::string changed = name;
                changed[place] = other;
                SCOPED_TRACE(testing::Message() << "'" << name << "' vs '" << changed << "'");
                EXPECT_EQ(host::names_equal_ignoring_case(name, changed),
                          equals_ignoring_case(name, changed));
            }
        }
        EXPECT_FALSE(host::names_equal_ignoring_case(name, name + "A"));
    }
}

}  // namespace
}  // namespace marvolen
