// The byte scans give the same answers at every instruction level the processor has: the
// line breaks and line ends themselves, the pieces a reader makes of random lists with CR LF,
// bare LF, lone CR, Ctrl-Z and lines longer than a piece, some larger than the read buffer, and
// the first pieces of lines that a walk over such a list hands out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "scratch_dir.h"
#include "text/byte_scan.h"
#include "text/string_ops.h"
#include "text/line_walker.h"
#include "text/text_reader.h"

namespace marvolen {
namespace {

std::string random_list(std::mt19937& random) {
    std::string list;
    std::size_t lines = random() % 3 == 0 ? 4000 : 40;  // the larger ones cross 64 KiB
    for (std::size_t n = 0; n < lines; ++n) {
        std::size_t length = random() % 50 == 0 ? 400 + random() % 900 : random() % 60;
        for (std::size_t i = 0; i < length; ++i) {
            unsigned pick = random() % 100;
            if (pick == 0) list += '\r';
            else if (pick == 1 && random() % 20 == 0) list += '\x1a';
            else list += static_cast<char>('A' + random() % 4);
        }
        list += random() % 4 == 0 ? "\n" : "\r\n";
    }
    return list;
}

const char* level_name(ScanLevel level) {
    switch (level) {
    case ScanLevel::scalar: return "scalar";
    case ScanLevel::sse2: return "sse2";
    case ScanLevel::avx2: return "avx2";
    case ScanLevel::avx512: return "avx512";
    }
    return "?";
}

class ByteScanLevels : public testing::TestWithParam<ScanLevel> {
protected:
    void SetUp() override {
        if (GetParam() > best_scan_level()) GTEST_SKIP() << "this processor lacks the level";
        ASSERT_EQ(set_scan_level(GetParam()), GetParam());
        old_dir_ = std::filesystem::current_path();
        std::filesystem::current_path(scratch_.root());
    }
    void TearDown() override {
        set_scan_level(best_scan_level());
        if (!old_dir_.empty()) std::filesystem::current_path(old_dir_);
    }

    std::filesystem::path old_dir_;

    testing_support::ScratchDir scratch_;
};

struct Piece {
    std::string text;
    LineEnd end;
    std::int64_t offset;
    bool operator==(const Piece&) const = default;
};

std::vector<Piece> pieces_of(const std::string& path, bool as_views) {
    TextReader file;
    std::vector<Piece> pieces;
    if (!file.open(path)) return pieces;
    for (;;) {
        const std::int64_t at = file.position();
        std::string copied;
        std::string_view piece;
        ReadResult read = as_views ? file.read_piece_view(piece, 512)
                                   : file.read_piece(copied, 512);
        if (!as_views) piece = copied;
        if (read != ReadResult::piece) break;
        pieces.push_back({std::string(piece), file.last_line_end(), at});
    }
    return pieces;
}

// The copy that the pieces of the file make when `edit_of(piece, offset)` gives the splice of
// each piece that begins a line among the first `max_pieces`; `spliced(text)` hears of each
// spliced piece that has its line end (its characters without it).
template <class EditOf, class Spliced>
std::string copy_the_pieces_give(const std::string& path, long max_pieces, EditOf&& edit_of,
                                 Spliced&& spliced) {
    std::string want;
    bool at_line_start = true;
    long number = 0;
    for (const Piece& piece : pieces_of(path, false)) {
        std::string_view text = piece.text;
        if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
        const char* end = piece.end == LineEnd::crlf ? "\r\n" : piece.end == LineEnd::lf ? "\n" : "";
        auto splice = at_line_start && number < max_pieces ? edit_of(piece.text, piece.offset)
                                                           : std::nullopt;
        if (splice) {
            want += std::string(text.substr(0, splice->at)) + std::string(splice->insert) +
                    std::string(text.substr(splice->at + splice->remove));
            want += piece.end != LineEnd::none ? end : splice->add_line_end ? "\r\n" : "";
            if (piece.end != LineEnd::none) spliced(text);
        } else {
            want += std::string(text) + end;
        }
        at_line_start = piece.text.back() == '\n';
        ++number;
    }
    return want;
}

// Pieces read at this level, as copies and as views, are the pieces of the scalar reader.
TEST_P(ByteScanLevels, PiecesAgreeWithTheScalarReader) {
    std::string path = "FILES.BBS";
    std::mt19937 random(20261222);
    for (int round = 0; round < 60; ++round) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << random_list(random);
        set_scan_level(ScanLevel::scalar);
        const std::vector<Piece> want = pieces_of(path, false);
        set_scan_level(GetParam());
        SCOPED_TRACE("round " + std::to_string(round));
        EXPECT_TRUE(pieces_of(path, false) == want);
        EXPECT_TRUE(pieces_of(path, true) == want);
    }
}

// Line breaks found at every level where the scalar scan finds them, wherever they stand in a
// block of sixteen or thirty-two bytes.
TEST_P(ByteScanLevels, LineBreaksAgreeWithTheScalarScan) {
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes(random() % 200, 'x');
        for (char& c : bytes) {
            unsigned pick = random() % 64;
            if (pick == 0) c = '\n';
            if (pick == 1) c = '\r';
            if (pick == 2) c = '\x1a';
            if (pick == 3) c = static_cast<char>(0x8a);  // high bytes are no line break
        }
        const char* from = bytes.data();
        const char* to = from + bytes.size();
        const char* want = from;
        while (want < to && !needs_a_look(*want)) ++want;
        EXPECT_EQ(find_line_break(from, to) - from, want - from) << round;
    }
}

// The first place of each pair, at every level, in texts of every length up to a few blocks of
// sixteen: pairs in the last bytes (read apart from the rest), at the very end, and split by
// the end (only the first byte in the text); a pair's first byte alone, or the two the wrong way
// round, found nothing. The texts are the pairs' bytes and NUL in random order.
TEST_P(ByteScanLevels, PairsAgreeWithAPlainSearch) {
    constexpr BytePair kPairs[] = {{'D', 'o'}, {'s', 'e'}, {'S', 'e'}, {'D', 'L'}, {'Z', '-'}};
    constexpr char kBytes[] = {'D', 'o', 's', 'e', 'S', 'L', 'Z', '-', 'x', '\0'};
    std::mt19937 random(13);
    for (int round = 0; round < 20000; ++round) {
        std::string text(random() % 70, 'x');
        const unsigned density = 2 + random() % 30;
        for (char& c : text)
            if (random() % density == 0) c = kBytes[random() % std::size(kBytes)];
        std::size_t first[std::size(kPairs)];
        const unsigned found = find_pairs(text, kPairs, first);
        for (std::size_t k = 0; k < std::size(kPairs); ++k) {
            const char pair[] = {kPairs[k].first, kPairs[k].second};
            const std::size_t want = std::string_view(text).find(std::string_view(pair, 2));
            SCOPED_TRACE(testing::Message() << "round " << round << ", pair " << k);
            EXPECT_EQ((found >> k) & 1u, want != std::string_view::npos ? 1u : 0u);
            EXPECT_EQ(first[k], want != std::string_view::npos ? want : text.size());
        }
    }
}

// A path's name begins behind its last separator at or after `from`, at every level, in paths
// of every length up to a few blocks of sixteen: separators of both kinds in the last bytes,
// in the first, only before `from` (which then counts as no separator), and none at all.
TEST_P(ByteScanLevels, NameStartsBehindTheLastSeparator) {
    constexpr char kBytes[] = {'\\', '/', 'A', ':', ' ', '.', '\x80'};
    std::mt19937 random(17);
    for (int round = 0; round < 20000; ++round) {
        std::string path(random() % 70, 'x');
        const unsigned density = 2 + random() % 40;
        for (char& c : path)
            if (random() % density == 0) c = kBytes[random() % std::size(kBytes)];
        const std::size_t from = path.empty() ? 0 : random() % (path.size() + 1);
        std::size_t want = path.find_last_of("\\/");
        want = want == std::string::npos || want < from ? from : want + 1;
        SCOPED_TRACE(testing::Message() << "round " << round << ", path '" << path << "' from "
                                        << from);
        EXPECT_EQ(behind_last_separator(path, from), want);
    }
}

// Line ends at every level where the scalar scan finds them: each line feed and Ctrl-Z, also
// when the offsets run out of room and the scan is taken up again.
TEST_P(ByteScanLevels, LineEndsAgreeWithTheScalarScan) {
    std::mt19937 random(11);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes(random() % 700, 'x');
        const unsigned density = 1 + random() % 40;
        for (char& c : bytes) {
            unsigned pick = random() % (density * 8);
            if (pick < 8) c = '\n';
            if (pick == 8) c = '\r';
            if (pick == 9 && random() % 30 == 0) c = '\x1a';
        }
        std::vector<std::uint32_t> want;
        for (std::size_t i = 0; i < bytes.size(); ++i)
            if (bytes[i] == '\n' || bytes[i] == '\x1a') want.push_back(static_cast<std::uint32_t>(i));
        const std::size_t room = kLineEndBlock + random() % 100;
        std::vector<std::uint32_t> got;
        const char* from = bytes.data();
        const char* to = from + bytes.size();
        for (const char* at = from; at < to;) {
            std::vector<std::uint32_t> offsets(room);
            std::size_t found = 0;
            const char* stop = find_line_ends(at, to, offsets.data(), room, found);
            ASSERT_LE(found, room);
            ASSERT_TRUE(stop > at || found == room) << round;
            for (std::size_t i = 0; i < found; ++i)
                got.push_back(offsets[i] + static_cast<std::uint32_t>(at - from));
            at = stop;
        }
        EXPECT_EQ(got, want) << round;
    }
}

// The walk hands out the first piece of every line that begins within the first pieces, where
// the piece reader makes it, as it is on disk, with its number.
TEST_P(ByteScanLevels, WalkGivesTheFirstPiecesOfLines) {
    std::string path = "FILES.BBS";
    std::mt19937 random(20261223);
    for (int round = 0; round < 60; ++round) {
        std::string disk = random_list(random);
        // Now and then a line that no read buffer holds whole.
        if (round % 5 == 1) {
            std::string long_line(70000 + random() % 70000, 'L');
            if (round % 10 == 1) long_line[random() % long_line.size()] = '\r';
            disk.insert(disk.find('\n') + 1, long_line + "\r\n");
        }
        std::ofstream(path, std::ios::binary | std::ios::trunc) << disk;
        const long max_pieces = round % 3 == 0 ? static_cast<long>(random() % 300) : 1000000;
        set_scan_level(ScanLevel::scalar);
        std::vector<Piece> want;
        bool at_line_start = true;
        long number = 0;
        for (const Piece& piece : pieces_of(path, false)) {
            if (at_line_start && number < max_pieces) {
                std::string bytes = piece.text;
                if (piece.end == LineEnd::crlf) bytes.replace(bytes.size() - 1, 1, "\r\n");
                want.push_back({bytes, piece.end, piece.offset * 1000000 + number});
            }
            at_line_start = piece.text.back() == '\n';
            ++number;
        }
        set_scan_level(GetParam());
        TextReader file;
        ASSERT_TRUE(file.open(path));
        std::vector<Piece> got;
        ReadResult walked = walk_lines(file, 512, max_pieces, [&](const LineHead& head) {
            got.push_back({std::string(head.bytes), head.end, head.offset * 1000000 + head.piece});
            return true;
        });
        SCOPED_TRACE("round " + std::to_string(round));
        EXPECT_EQ(walked, ReadResult::end);
        EXPECT_TRUE(got == want) << got.size() << " lines walked, " << want.size() << " expected";
        for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i)
            if (!(got[i] == want[i])) {
                ADD_FAILURE() << "first difference at line " << i << ": offset*1e6+piece "
                              << got[i].offset << " vs " << want[i].offset;
                break;
            }
    }
}

// What a copy of a line start does, by where it stands: nothing, a field put in, a character
// taken out, or a description and a line end put behind it.
std::optional<LineEdit> splice_for(std::string_view piece, std::int64_t offset) {
    const std::size_t text = piece.size() - (!piece.empty() && piece.back() == '\n' ? 1 : 0);
    switch (offset % 5) {
    case 0: return LineEdit{std::min<std::size_t>(13, text), 0, "[00] ", false};
    case 1: return text > 0 ? std::optional(LineEdit{0, 1, "", false}) : std::nullopt;
    case 2: return LineEdit{text, 0, " [00] Geen", true};
    default: return std::nullopt;
    }
}

// A copy through copy_lines gives what writing every piece as read, through the same splices
// for the line starts within the first pieces, gives.
TEST_P(ByteScanLevels, CopyGivesWhatPieceByPieceGives) {
    std::string path = "FILES.BBS";
    std::mt19937 random(20261226);
    for (int round = 0; round < 60; ++round) {
        std::string disk = random_list(random);
        if (round % 5 == 2) {
            std::string long_line(70000 + random() % 70000, 'L');
            long_line[random() % long_line.size()] = '\r';
            disk.insert(disk.find('\n') + 1, long_line + (round % 10 == 2 ? "\n" : "\r\n"));
        }
        std::ofstream(path, std::ios::binary | std::ios::trunc) << disk;
        const long max_pieces = round % 4 == 0 ? static_cast<long>(random() % 300) : 1000000;
        set_scan_level(ScanLevel::scalar);
        const std::string want =
            copy_the_pieces_give(path, max_pieces, splice_for, [](std::string_view) {});
        set_scan_level(GetParam());
        TextReader file;
        ASSERT_TRUE(file.open(path));
        std::string got;
        ReadResult copied = copy_lines(
            file, 512, max_pieces,
            [&](std::string_view piece, LineEnd, std::int64_t offset, long) {
                return splice_for(piece, offset);
            },
            [&](std::string_view bytes) {
                got += bytes;
                return true;
            });
        SCOPED_TRACE("round " + std::to_string(round));
        EXPECT_EQ(copied, ReadResult::end);
        EXPECT_EQ(got.size(), want.size());
        EXPECT_TRUE(got == want);
    }
}

// With a quick look the copy is the same: lines that stay, lines that take the common splice
// (sorted by their first character here), and the rest through `edit`, wherever they stand
// against the blocks read, long lines and lines cut by a Ctrl-Z among them.
TEST_P(ByteScanLevels, CopyWithAQuickLookGivesWhatTheEditsGive) {
    std::string path = "FILES.BBS";
    const LineEdit common{13, 1, "[00] ", false};
    // What `edit` makes of a piece that begins a line; the look agrees with it.
    auto edit_of = [&](std::string_view piece,
                       std::int64_t offset) -> std::optional<LineEdit> {
        const std::size_t text = piece.size() - (!piece.empty() && piece.back() == '\n' ? 1 : 0);
        if (!piece.empty() && piece.front() == 'A') return std::nullopt;
        if (!piece.empty() && piece.front() == 'B' && text >= 14) return common;
        return splice_for(piece, offset);
    };
    auto look = [](std::string_view text) {
        if (!text.empty() && text.front() == 'A') return Look::stays;
        if (!text.empty() && text.front() == 'B' && text.size() >= 14)
            return Look::takes_splice;
        return Look::ask;
    };
    std::mt19937 random(20261224);
    for (int round = 0; round < 60; ++round) {
        std::string disk = random_list(random);
        if (round % 5 == 3) {
            std::string long_line(70000 + random() % 70000, 'B');
            long_line[random() % long_line.size()] = '\r';
            disk.insert(disk.find('\n') + 1, long_line + (round % 10 == 3 ? "\n" : "\r\n"));
        }
        if (round % 5 == 4) {
            // A line longer than a block that ends a few dozen bytes into the next block read:
            // what the buffer holds of it there is no line of its own.
            const std::size_t first = disk.find('\n') + 1;
            const char fill = round % 10 == 4 ? 'A' : 'B';
            disk.insert(first, std::string(65550 - first + random() % 400, fill) + "\r\n");
        }
        std::ofstream(path, std::ios::binary | std::ios::trunc) << disk;
        const long max_pieces = round % 4 == 0 ? static_cast<long>(random() % 300) : 1000000;
        set_scan_level(ScanLevel::scalar);
        long takes = 0;
        const std::string want =
            copy_the_pieces_give(path, max_pieces, edit_of, [&](std::string_view text) {
                takes += look(text) == Look::takes_splice;
            });
        set_scan_level(GetParam());
        TextReader file;
        ASSERT_TRUE(file.open(path));
        std::string got;
        QuickLook<decltype(look)> quick{look, common, 0};
        ReadResult copied = copy_lines(
            file, 512, max_pieces,
            [&](std::string_view piece, LineEnd, std::int64_t offset, long) {
                return edit_of(piece, offset);
            },
            [&](std::string_view bytes) {
                got += bytes;
                return true;
            },
            quick);
        SCOPED_TRACE("round " + std::to_string(round));
        EXPECT_EQ(copied, ReadResult::end);
        EXPECT_EQ(got.size(), want.size());
        EXPECT_TRUE(got == want);
        // Most lines that take the common splice take it from the look, not from `edit`.
        EXPECT_LE(quick.spliced, takes);
        if (max_pieces == 1000000) {
            EXPECT_GE(2 * quick.spliced, takes);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, ByteScanLevels,
                         testing::Values(ScanLevel::scalar, ScanLevel::sse2, ScanLevel::avx2,
                                         ScanLevel::avx512),
                         [](const auto& info) { return level_name(info.param); });

}  // namespace
}  // namespace marvolen
