// The byte scans give the same answers at every instruction level the processor has: the
// line breaks themselves, and the pieces a reader makes of random lists with CR LF, bare LF,
// lone CR, Ctrl-Z and lines longer than a piece, some larger than the read buffer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "scratch_dir.h"
#include "text/byte_scan.h"
#include "text/string_ops.h"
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
    if (!file.open(path, TextReader::Mode::read)) return pieces;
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

INSTANTIATE_TEST_SUITE_P(EveryLevel, ByteScanLevels,
                         testing::Values(ScanLevel::scalar, ScanLevel::sse2, ScanLevel::avx2),
                         [](const auto& info) { return level_name(info.param); });

}  // namespace
}  // namespace marvolen
