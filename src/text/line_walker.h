// Walks over the lines of a PieceReader's text as reading pieces from its position would, but
// with the line ends found a block at a time: walk_lines hands out the first piece of every
// line, copy_lines copies the text with some of those pieces changed. Both cost little more
// than the reads.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

#include "text/byte_scan.h"
#include "text/line_end.h"
#include "text/piece_reader.h"

namespace marvolen {

// The first piece of a line, as a walk over the lines hands it out: where it stands on disk and
// its bytes as they are there. A line that fits one piece is all there, with its line end; of a
// longer line only that first piece is, with no line end.
struct LineHead {
    std::string_view bytes;
    std::int64_t offset;
    long piece;   // the number of the piece, counted from where the walk began
    LineEnd end;  // how `bytes` end
};

// Goes over the lines from the reader's position (the start of a line) as reading pieces of
// `capacity` from there would, and hands `visit` the first piece of each line that is among
// the first `max_pieces` pieces; `visit` returns false to stop. Gives end when the text or the
// pieces ran out, piece when `visit` stopped the walk.
template <class Visit>
ReadResult walk_lines(PieceReader& reader, std::size_t capacity, long max_pieces, Visit&& visit);

// A change to one line as a copy makes it: text put in at one place in place of characters
// there, and CR LF behind a piece that had no line end when `add_line_end` says so. A line that
// is only edited is written without building it anew.
struct LineEdit {
    std::size_t at = 0;         // in the piece without its "\n"
    std::size_t remove = 0;     // characters taken out at `at`
    std::string_view insert;    // what goes in at `at`; holds no "\n"
    bool add_line_end = false;  // the line ends in "\n" (CR LF on disk) even when it had none
};

// What a quick look makes of a line: it stays as it stands, it takes the common splice, or it
// goes to `edit`.
enum class Look : std::uint8_t { stays, takes_splice, ask };
// A quick look for copy_lines: `look(text)` gets the characters of a line that the buffer holds
// whole, one piece long, without its line end. It says `stays` only for a line that `edit`
// would leave as it stands, and `takes_splice` only for one that `edit` would give `common`
// (which adds no line end); neither line goes to `edit`. Every line of a block is looked at in
// one pass before any is copied, so that a look without branches sorts most lines without the
// mispredicted branch that asking `edit` line by line costs where lines of both kinds
// alternate. `spliced` counts the lines that took the common splice.
template <class LookAt>
struct QuickLook {
    LookAt look;
    LineEdit common;
    long spliced = 0;
};
struct NoQuickLook {};

// Goes over the text from the reader's position (the start of a line) for a copy of it:
// `edit(piece, end, offset, number)` gets each piece that begins a line among the first
// `max_pieces`, as read_piece_view gives it, and gives the splice for it, or nothing to leave
// it as it stands: an optional LineEdit, or of any type with the same members, which is used where
// `edit` put it (a copy of what was just written would read it back before it is stored).
// `copy(bytes)` gets the copy's bytes in order, in runs as long as the buffer holds: the text
// as it stands on disk, and the splices; it returns false when it could not write them. Ends
// with the text (at a Ctrl-Z, as reading does): end, or failed when a read or `copy` failed.
template <class Edit, class Copy, class Quick>
ReadResult copy_lines(PieceReader& reader, std::size_t capacity, long max_pieces, Edit&& edit,
                      Copy&& copy, Quick& quick);
template <class Edit, class Copy>
ReadResult copy_lines(PieceReader& reader, std::size_t capacity, long max_pieces, Edit&& edit,
                      Copy&& copy) {
    NoQuickLook none;
    return copy_lines(reader, capacity, max_pieces, edit, copy, none);
}

namespace line_walk {

enum class Step { go_on, stop, failed };

inline ReadResult outcome(Step step) {
    return step == Step::stop ? ReadResult::piece : ReadResult::failed;
}

// The line ends a block is searched for at a time, and the lines a quick look sorts in one word.
inline constexpr std::size_t kRoom = 1024;
inline constexpr std::size_t kWord = 64;

// How many pieces a line of `length` characters (its line end not counted) is read in. Nearly
// every line is one piece: no division for those.
inline long pieces_of(std::size_t length, std::size_t limit) {
    return length < limit ? 1 : static_cast<long>(length / limit) + 1;
}

// The first line at or after `from` whose bit is set, or `found`.
inline std::size_t first_marked(const std::uint64_t* bits, std::size_t from, std::size_t found) {
    std::size_t word = from / kWord;
    const std::uint64_t rest = bits[word] >> (from % kWord);
    if (rest != 0) return from + static_cast<std::size_t>(std::countr_zero(rest));
    for (++word; word * kWord < found; ++word)
        if (bits[word] != 0)
            return word * kWord + static_cast<std::size_t>(std::countr_zero(bits[word]));
    return found;
}

// The quick look at the `found` lines that end at `ends` in `text`, the first beginning at
// `start` (or going on there when `in_long_line`): bit i of `to_look_at` set where the line that
// ends at ends[i] does not simply stay, of `to_splice` where it takes the common splice.
template <class Quick>
void sort_lines(Quick& quick, const char* text, std::size_t start, const std::uint32_t* ends,
                std::size_t found, std::size_t limit, bool in_long_line,
                std::uint64_t* to_look_at, std::uint64_t* to_splice) {
    for (std::size_t word = 0; word * kWord < found; ++word) {
        std::uint64_t looks = ~std::uint64_t{0};
        std::uint64_t splices = 0;
        const std::size_t lines = std::min<std::size_t>(kWord, found - word * kWord);
        for (std::size_t i = 0; i < lines; ++i) {
            const std::size_t end = ends[word * kWord + i];
            // No line end at `start` itself: an empty line has no CR of its own.
            const bool crlf = text[end - (end > start ? 1 : 0)] == '\r';
            const std::size_t length = end - start - (crlf ? 1 : 0);
            const Look verdict = text[end] == '\n' && length < limit
                                     ? quick.look(std::string_view(text + start, length))
                                     : Look::ask;
            looks &= ~(std::uint64_t{verdict == Look::stays} << i);
            splices |= std::uint64_t{verdict == Look::takes_splice} << i;
            start = end + 1;
        }
        to_look_at[word] = looks;
        to_splice[word] = splices;
    }
    // The rest of a long line goes to the walk, which counts its pieces.
    if (in_long_line) {
        to_look_at[0] |= 1;
        to_splice[0] &= ~std::uint64_t{1};
    }
}

// The line that ends at `end_at` in the reader's block, right behind its consumed bytes: handed
// to `line` when it begins among the first `max_pieces`, its pieces counted, its bytes consumed.
// The end of a long line, which began at `long_line`, only has its pieces counted.
template <class Line>
Step take_line(PieceReader& reader, std::size_t end_at, std::size_t limit, long max_pieces,
               long& piece, std::int64_t& long_line, Line& line) {
    const std::size_t at = reader.consumed();
    const bool crlf = end_at > at && reader.block()[end_at - 1] == '\r';
    if (long_line >= 0) {
        const std::int64_t length = reader.block_offset() + static_cast<std::int64_t>(end_at) -
                                    long_line - (crlf ? 1 : 0);
        piece += static_cast<long>(length / static_cast<std::int64_t>(limit)) + 1;
        long_line = -1;
    } else {
        const std::size_t length = end_at - at - (crlf ? 1 : 0);
        if (piece < max_pieces) {
            const Step step = length < limit
                                  ? line(at, length, crlf ? LineEnd::crlf : LineEnd::lf,
                                         end_at + 1 - at, piece)
                                  : line(at, limit, LineEnd::none, limit, piece);
            if (step != Step::go_on) return step;
        }
        piece += pieces_of(length, limit);
    }
    reader.consume_to(end_at + 1);
    return Step::go_on;
}

// The bytes behind the last line end in the reader's block: the last line of the text, without
// a line end, or the first piece of a line longer than a piece, which then goes on from
// `long_line` (its offset on disk). Nothing when the walk goes on with the next block.
template <class Line>
std::optional<ReadResult> past_last_line_end(PieceReader& reader, std::size_t limit, long piece,
                                             long max_pieces, std::int64_t& long_line,
                                             Line& line) {
    const std::size_t at = reader.consumed();
    const std::size_t length = reader.held() - at;
    if (reader.block_is_last()) {
        if (long_line < 0 && length > 0 && piece < max_pieces) {
            const std::size_t first = std::min(length, limit);
            const Step step = line(at, first, LineEnd::none, first, piece);
            if (step != Step::go_on) return outcome(step);
        }
        reader.consume_to(reader.held());
        return ReadResult::end;
    }
    // More than a piece's characters without a line end: a long line.
    if (long_line < 0 && length >= limit + 2) {
        if (piece < max_pieces) {
            const Step step = line(at, limit, LineEnd::none, limit, piece);
            if (step != Step::go_on) return outcome(step);
        }
        long_line = reader.block_offset() + static_cast<std::int64_t>(at);
    }
    return std::nullopt;
}

// Both walks go through this: `line(at, length, end, bytes, piece)` gets the first piece of each
// line among the first `max_pieces` (block index, characters, line end, bytes on disk, number)
// and says whether to go on; `before_refill()` comes before the bytes ahead of the consumed ones
// are let go. A line that the block does not hold whole is followed to its end by its length
// alone. With a quick look (see copy_lines), a line that stays is passed over, and `common(at)`
// takes the place of `line` for one that takes the common splice: both are one piece.
template <class Line, class Refill, class Quick, class Common>
ReadResult over_lines(PieceReader& reader, std::size_t capacity, long max_pieces,
                      bool to_the_end, Line&& line, Refill&& before_refill, Quick& quick,
                      Common&& common) {
    constexpr bool kQuickLook = !std::is_same_v<std::decay_t<Quick>, NoQuickLook>;
    if (!reader.ready_to_walk() || capacity < 2) return ReadResult::failed;
    const std::size_t limit = capacity - 1;  // characters in a piece
    std::uint32_t ends[kRoom];  // block indices of line ends behind the consumed bytes
    std::uint64_t to_look_at[kQuickLook ? kRoom / kWord : 1];
    std::uint64_t to_splice[kQuickLook ? kRoom / kWord : 1];
    std::size_t found = 0;
    std::size_t next = 0;                    // ends[next] is the next line end to go to
    std::size_t scanned = reader.consumed();  // up to where line ends were looked for
    long piece = 0;
    std::int64_t long_line = -1;  // where a line the block does not hold began, or -1

    for (;;) {
        while (next < found) {
            if constexpr (kQuickLook) {
                // The lines that stay go by all at once, one piece each.
                const std::size_t look = first_marked(to_look_at, next, found);
                piece += static_cast<long>(look - next);
                if (look > next) reader.consume_to(ends[look - 1] + 1);
                next = look;
                if (next == found) break;
                if ((to_splice[next / kWord] >> (next % kWord) & 1) != 0 && piece < max_pieces) {
                    if (!common(reader.consumed())) return ReadResult::failed;
                    ++piece;
                    reader.consume_to(ends[next] + 1);
                    ++next;
                    continue;
                }
            }
            const std::size_t end_at = ends[next];
            if (reader.block()[end_at] == kCtrlZ) {
                reader.end_text_at(end_at);
                found = next = 0;
                scanned = reader.held();
                break;
            }
            ++next;
            const Step step = take_line(reader, end_at, limit, max_pieces, piece, long_line, line);
            if (step != Step::go_on) return outcome(step);
            if (piece >= max_pieces && !to_the_end) return ReadResult::end;
        }
        if (scanned < reader.held()) {
            char* text = reader.block();
            const char* stop = find_line_ends(text + scanned, text + reader.held(), ends, kRoom,
                                              found);
            for (std::size_t i = 0; i < found; ++i) ends[i] += static_cast<std::uint32_t>(scanned);
            if constexpr (kQuickLook)
                sort_lines(quick, text, reader.consumed(), ends, found, limit, long_line >= 0,
                           to_look_at, to_splice);
            next = 0;
            scanned = static_cast<std::size_t>(stop - text);
            continue;
        }
        // No line end behind the consumed bytes in the block.
        if (const std::optional<ReadResult> done =
                past_last_line_end(reader, limit, piece, max_pieces, long_line, line))
            return *done;
        // Inside a long line one byte stays, for the CR that may stand before its line feed.
        if (long_line >= 0) reader.consume_to(reader.held() - 1);
        if (!before_refill() || !reader.read_next_block()) return ReadResult::failed;
        found = next = 0;
        scanned = reader.consumed();
    }
}

}  // namespace line_walk

template <class Visit>
ReadResult walk_lines(PieceReader& reader, std::size_t capacity, long max_pieces, Visit&& visit) {
    auto line = [&](std::size_t at, std::size_t, LineEnd end, std::size_t bytes, long piece) {
        const LineHead head{std::string_view(reader.block() + at, bytes),
                            reader.block_offset() + static_cast<std::int64_t>(at), piece, end};
        return visit(head) ? line_walk::Step::go_on : line_walk::Step::stop;
    };
    NoQuickLook none;
    return line_walk::over_lines(reader, capacity, max_pieces, false, line, [] { return true; },
                                 none, [](std::size_t) { return true; });
}

template <class Edit, class Copy, class Quick>
ReadResult copy_lines(PieceReader& reader, std::size_t capacity, long max_pieces, Edit&& edit,
                      Copy&& copy, Quick& quick) {
    using line_walk::Step;
    // Where on disk the bytes not yet handed on begin: the block moves, the disk does not.
    std::int64_t copied = reader.position();
    auto hand_on = [&](std::size_t to) {
        const std::int64_t offset = reader.block_offset();
        const std::int64_t until = offset + static_cast<std::int64_t>(to);
        const auto from = static_cast<std::size_t>(copied - offset);
        const bool ok =
            until == copied || copy(std::string_view(reader.block() + from, to - from));
        copied = until;
        return ok;
    };
    // The bytes before a splice go with the run they follow.
    auto line = [&](std::size_t at, std::size_t length, LineEnd end, std::size_t bytes, long piece) {
        char* text = reader.block() + at;
        const std::int64_t offset = reader.block_offset() + static_cast<std::int64_t>(at);
        if (end == LineEnd::crlf) text[length] = '\n';
        const auto splice =
            edit(std::string_view(text, length + (end == LineEnd::none ? 0 : 1)), end, offset, piece);
        if (end == LineEnd::crlf) text[length] = '\r';
        if (!splice) return Step::go_on;
        if (!hand_on(at + splice->at) || (!splice->insert.empty() && !copy(splice->insert)))
            return Step::failed;
        copied = offset + static_cast<std::int64_t>(splice->at + splice->remove);
        if (splice->add_line_end && end == LineEnd::none &&
            !(hand_on(at + bytes) && copy(std::string_view("\r\n"))))
            return Step::failed;
        return Step::go_on;
    };
    // The common splice of a quick look, at the line that begins at `at`.
    auto common = [&](std::size_t at) {
        if constexpr (!std::is_same_v<std::decay_t<Quick>, NoQuickLook>) {
            const LineEdit& splice = quick.common;
            if (!hand_on(at + splice.at) || (!splice.insert.empty() && !copy(splice.insert)))
                return false;
            copied = reader.block_offset() + static_cast<std::int64_t>(at + splice.at + splice.remove);
            ++quick.spliced;
        }
        return true;
    };
    auto before_refill = [&] { return hand_on(reader.consumed()); };
    if (line_walk::over_lines(reader, capacity, max_pieces, true, line, before_refill, quick,
                              common) != ReadResult::end)
        return ReadResult::failed;
    return hand_on(reader.held()) ? ReadResult::end : ReadResult::failed;
}

}  // namespace marvolen
