// The fast lookup must find exactly what reading piece by piece finds: the same piece, the same
// place of the key in it, the same offset on disk and line end, within the same limit. Random
// lists with CR LF, bare LF, lone CR, Ctrl-Z and lines longer than a piece, some larger than
// the read buffer, are searched both ways, with the byte scans at every level the processor
// has.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "scratch_dir.h"
#include "text/byte_scan.h"
#include "text/string_ops.h"
#include "text/text_reader.h"

namespace marvolen {
namespace {

struct Found {
    std::optional<std::size_t> index;
    std::string piece;
    std::int64_t offset = -1;
    LineEnd end = LineEnd::none;
};

Found by_pieces(const std::string& path, std::string_view key, long max_pieces) {
    TextReader file;
    Found found;
    if (!file.open(path, TextReader::Mode::read)) return found;
    for (long count = 0; count < max_pieces; ++count) {
        std::int64_t at = *file.tell();
        std::string piece;
        if (file.read_piece(piece, 512) != ReadResult::piece) return found;
        if (auto index = find_text(key, piece)) {
            return {index, piece, at, file.last_line_end()};
        }
    }
    return found;
}

Found by_lookup(const std::string& path, std::string_view key, long max_pieces) {
    TextReader file;
    Found found;
    if (!file.open(path, TextReader::Mode::read)) return found;
    found.index = file.find_piece(key, 512, max_pieces, found.piece, found.offset);
    if (!found.index) return Found{};
    found.end = file.last_line_end();
    return found;
}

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
    }
    void TearDown() override { set_scan_level(best_scan_level()); }

    testing_support::ScratchDir scratch_;
};

TEST_P(ByteScanLevels, FindPieceAgreesWithReadingPieceByPiece) {
    std::string path = scratch_.path("FILES.BBS");
    std::mt19937 random(20261222);
    for (int round = 0; round < 150; ++round) {
        std::string list = random_list(random);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << list;
        for (int probe = 0; probe < 8; ++probe) {
            std::size_t at = random() % list.size();
            std::string key = list.substr(at, 1 + random() % 12);
            if (probe == 0) key = "DDDDDDDDDDDD";  // rarely or never there
            long max_pieces = random() % 2 == 0 ? 200000 : 1 + random() % 500;
            Found want = by_pieces(path, key, max_pieces);
            Found got = by_lookup(path, key, max_pieces);
            SCOPED_TRACE("round " + std::to_string(round) + " key " + key);
            ASSERT_EQ(got.index, want.index);
            EXPECT_EQ(got.piece, want.piece);
            EXPECT_EQ(got.offset, want.offset);
            EXPECT_EQ(got.end, want.end);
        }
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
