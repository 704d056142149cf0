// The fast lookup must find exactly what reading piece by piece finds: the same piece, the same
// place of the key in it, the same offset on disk and line end, within the same limit. Random
// lists with CR LF, bare LF, lone CR, Ctrl-Z and lines longer than a piece, some larger than
// the read buffer, are searched both ways.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "text/string_ops.h"
#include "text/text_file.h"

namespace marvolen {
namespace {

namespace fs = std::filesystem;

struct Found {
    std::optional<std::size_t> index;
    std::string piece;
    std::int64_t offset = -1;
    LineEnd end = LineEnd::none;
};

Found by_pieces(const std::string& path, std::string_view key, long max_pieces) {
    TextFile file;
    Found found;
    if (!file.open(path, TextFile::Mode::read)) return found;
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
    TextFile file;
    Found found;
    if (!file.open(path, TextFile::Mode::read)) return found;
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

TEST(FindPiece, AgreesWithReadingPieceByPiece) {
    std::string dir = (fs::temp_directory_path() / "marvolen-find-XXXXXX").string();
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    std::string path = dir + "/FILES.BBS";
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
    fs::remove_all(dir);
}

}  // namespace
}  // namespace marvolen
