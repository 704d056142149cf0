// Any bytes as a DOS text file, read in pieces with capacities from 2 to 600. Every piece fits
// its capacity and has a "\n" at its end only; the pieces are the file as read; each one knows
// its place on disk and how its line ended there, so that written back as read they give the
// file's bytes again. A file of CR LF lines, written back piece by piece, is unchanged. A walk
// over the lines hands out the first piece of every line where the piece reader begins one,
// and a copy that changes nothing gives the text as it stands.
//
// Input: a flag byte (bits 0-2: number of capacities - 1; bit 3: put the text behind a filler
// line of about 64 KiB, so that it meets the boundary of the reader's blocks; bits 4-5: shift
// against that boundary), two bytes for each capacity, then the text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support.h"
#include "text/copy_writer.h"
#include "text/line_walker.h"
#include "text/locked_text.h"
#include "text/text_reader.h"

namespace {

using namespace marvolen;

constexpr const char* kFile = "TEXT.TXT";
constexpr const char* kCopy = "COPY.TXT";

struct Layout {
    std::vector<std::size_t> capacities;
    std::size_t filler = 0;  // bytes ahead of the text
    std::string disk;
};

Layout layout_from(std::string_view input) {
    Layout layout;
    std::uint8_t flags = input.empty() ? 0 : static_cast<std::uint8_t>(input.front());
    if (!input.empty()) input.remove_prefix(1);
    std::size_t count = (flags & 7) + 1;
    for (std::size_t i = 0; i < count; ++i) {
        unsigned value = 0;
        for (int byte = 0; byte < 2 && !input.empty(); ++byte) {
            value = value * 256 + static_cast<std::uint8_t>(input.front());
            input.remove_prefix(1);
        }
        layout.capacities.push_back(2 + value % 599);
    }
    if (flags & 8) {
        layout.filler = 64 * 1024 - ((flags >> 4) & 3);
        layout.disk.assign(layout.filler, 'F');
    }
    layout.disk += input;
    return layout;
}

// Reads the whole file, checking each piece, and writes each back as read into the copy.
std::string read_all(const Layout& layout) {
    TextReader file;
    CopyWriter copy;
    FUZZ_CHECK(file.open(kFile));
    FUZZ_CHECK(copy.open(kCopy, file.descriptor()));
    std::string text;
    std::string piece;
    std::int64_t offset = 0;
    for (std::size_t reads = 0;; ++reads) {
        FUZZ_CHECK(reads <= layout.disk.size());
        FUZZ_CHECK(file.position() == offset);
        // The filler goes in the largest pieces; the text in the capacities the input asks for.
        std::size_t capacity = static_cast<std::size_t>(offset) + 600 < layout.filler
                                   ? 600
                                   : layout.capacities[reads % layout.capacities.size()];
        ReadResult read = file.read_piece(piece, capacity);
        if (read == ReadResult::end) break;
        FUZZ_CHECK(read == ReadResult::piece);
        FUZZ_CHECK(!piece.empty() && piece.size() <= capacity - 1);
        std::size_t line_end = piece.find('\n');
        FUZZ_CHECK(line_end == std::string::npos || line_end == piece.size() - 1);
        FUZZ_CHECK((line_end != std::string::npos) == (file.last_line_end() != LineEnd::none));
        FUZZ_CHECK(piece.find(fuzz::kCtrlZ) == std::string::npos);
        offset += static_cast<std::int64_t>(piece.size()) +
                  (file.last_line_end() == LineEnd::crlf ? 1 : 0);
        FUZZ_CHECK(copy.write_line_as_read(piece, file.last_line_end()));
        text += piece;
    }
    // The end stays the end.
    FUZZ_CHECK(file.read_piece(piece, 512) == ReadResult::end && piece.empty());
    FUZZ_CHECK(copy.close());
    file.close();
    return text;
}

// A file of CR LF lines without Ctrl-Z or lone CR (the input itself when it is one, else the
// input made into one): read with 512 and written back, it gives back its bytes.
void check_round_trip(std::string_view disk) {
    std::string lines = fuzz::crlf_lines(disk);
    fuzz::write_file(kFile, lines);
    TextReader file;
    CopyWriter copy;
    FUZZ_CHECK(file.open(kFile));
    FUZZ_CHECK(copy.open(kCopy, file.descriptor()));
    std::string piece;
    while (file.read_piece(piece, 512) == ReadResult::piece) FUZZ_CHECK(copy.write(piece));
    FUZZ_CHECK(copy.close());
    file.close();
    FUZZ_CHECK(fuzz::read_file(kCopy) == lines);
}

struct Head {
    std::int64_t offset;
    long number;
    std::string bytes;
    bool operator==(const Head&) const = default;
};

void check_walks(const Layout& layout) {
    const std::size_t capacity = layout.capacities.front();
    std::vector<Head> want;
    {
        TextReader file;
        FUZZ_CHECK(file.open(kFile));
        std::string piece;
        bool at_line_start = true;
        for (long number = 0;; ++number) {
            const std::int64_t offset = file.position();
            ReadResult read = file.read_piece(piece, capacity);
            if (read == ReadResult::end) break;
            FUZZ_CHECK(read == ReadResult::piece);
            if (at_line_start) {
                std::string bytes = piece;
                if (file.last_line_end() == LineEnd::crlf) bytes.replace(bytes.size() - 1, 1, "\r\n");
                want.push_back({offset, number, bytes});
            }
            at_line_start = piece.back() == '\n';
        }
    }
    std::vector<Head> got;
    TextReader walker;
    FUZZ_CHECK(walker.open(kFile));
    FUZZ_CHECK(walk_lines(walker, capacity, 1L << 40, [&](const LineHead& head) {
        got.push_back({head.offset, head.piece, std::string(head.bytes)});
        return true;
    }) == ReadResult::end);
    FUZZ_CHECK(got == want);

    std::string copied;
    TextReader copier;
    FUZZ_CHECK(copier.open(kFile));
    auto leave = [](std::string_view, LineEnd, std::int64_t, long) {
        return std::optional<LineEdit>();
    };
    FUZZ_CHECK(copy_lines(copier, capacity, 1L << 40, leave, [&](std::string_view bytes) {
        copied += bytes;
        return true;
    }) == ReadResult::end);
    std::string_view disk = layout.disk;
    FUZZ_CHECK(copied == disk.substr(0, disk.find(fuzz::kCtrlZ)));
}

// Opening for update drops a Ctrl-Z that is the very last byte, and changes nothing else.
void check_update_open(std::string_view disk) {
    fuzz::write_file(kFile, disk);
    LockedText file;
    FUZZ_CHECK(file.open(kFile));
    FUZZ_CHECK(file.close());
    if (!disk.empty() && disk.back() == fuzz::kCtrlZ) disk.remove_suffix(1);
    FUZZ_CHECK(fuzz::read_file(kFile) == disk);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Layout layout = layout_from(std::string_view(reinterpret_cast<const char*>(data), size));
    fuzz::InScratch scratch;
    fuzz::write_file(kFile, layout.disk);

    std::string text = read_all(layout);
    FUZZ_CHECK(text == fuzz::as_read(layout.disk));
    std::string_view disk = layout.disk;
    FUZZ_CHECK(fuzz::read_file(kCopy) == disk.substr(0, disk.find(fuzz::kCtrlZ)));

    check_walks(layout);
    check_round_trip(layout.disk);
    check_update_open(layout.disk);
    fuzz::remove_scratch_files();
    return 0;
}
