// Reading a DOS text file. On disk a line ends in CR LF; in memory in one "\n". A lone CR stays
// a CR, a Ctrl-Z ends the data, and lines are read in pieces of a fixed capacity. Every piece
// knows where it began on disk and how its line ended there, so that a list opened for update
// can have a line written back over itself with exactly the bytes it had.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "host/host_files.h"
#include "host/locked_file.h"
#include "text/byte_scan.h"
#include "text/line_end.h"

namespace marvolen {

enum class ReadResult { piece, end, failed };

// The first piece of a line, as a walk over the lines hands it out: where it stands on disk and
// its bytes as they are there. A line that fits one piece is all there, with its line end; of a
// longer line only that first piece is, with no line end.
struct LineHead {
    std::string_view bytes;
    std::int64_t offset;
    long piece;   // the number of the piece, counted from where the walk began
    LineEnd end;  // how `bytes` end
};

// Told the raw bytes of a file as a reader passes them (see TextReader::follow_raw).
class RawFollower {
public:
    virtual ~RawFollower() = default;
    virtual void passed(const char* bytes, std::size_t size) = 0;
};

class TextReader {
public:
    enum class Mode { read, update };

    TextReader() = default;
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;
    TextReader(TextReader&& other) noexcept;
    TextReader& operator=(TextReader&& other) noexcept;
    ~TextReader();

    // Opening for update locks the file for this run (waiting up to a minute for another run
    // that holds it) and drops a Ctrl-Z that stands as the very last byte of the file. When the
    // locked file is in `clean_state`, a state in which it was seen to end in no Ctrl-Z, its
    // last byte is not read again. `ahead` (for update) is read under the lock before the state
    // is taken, which then vouches for it (see host::open_locked).
    bool open(std::string_view dos_path, Mode mode,
              const std::optional<host::FileState>& clean_state = std::nullopt,
              host::ReadAhead* ahead = nullptr);
    bool is_open() const { return fd_ >= 0; }
    // Opened for update and still locked: reads `ahead` and takes the file's state again, as
    // open does once it has the lock, for the next use of the file; reading starts again from
    // its first byte. False when the name no longer stands for the file or it cannot be looked
    // at; the reader is closed then.
    bool take_state_again(const std::optional<host::FileState>& clean_state,
                          host::ReadAhead* ahead);
    const std::string& host_path() const { return host_path_; }
    // After a failed open for update: another run held the lock too long.
    bool locked_out() const { return locked_out_; }
    // Opened for update: whether the file under the name is still the one opened, as it was
    // opened (no other program wrote it since), or as this reader last wrote it.
    bool unchanged() const;
    // Opened for update: the state the file was opened in, or last written to by this reader.
    const std::optional<host::FileState>& state() const { return locked_.state(); }
    // That state, when the file is known to end in no Ctrl-Z in it.
    std::optional<host::FileState> clean_state() const {
        return ends_clean_ ? locked_.state() : std::nullopt;
    }
    // The descriptor, for the copy that takes over the file's attributes.
    int descriptor() const { return fd_; }
    // Opened for update: puts the finished copy in the file's place and closes the reader,
    // holding the lock to the end of that.
    bool replace_with(const std::string& copy_host_path);

    // At most capacity - 1 characters, up to and including the next "\n".
    ReadResult read_piece(std::string& piece, std::size_t capacity);
    // The same piece as a view that lasts until the next read or seek. A line that lies whole
    // in the buffer is handed out where it lies (its CR LF made one "\n" there); any other piece
    // is copied first.
    ReadResult read_piece_view(std::string_view& piece, std::size_t capacity);
    // How the line of the last piece ended on disk; none when the piece has no "\n".
    LineEnd last_line_end() const { return last_end_; }
    // Whether a read failed: the reader has stopped there.
    bool read_failed() const { return failed_; }

    // Goes over the lines from the reader's position (the start of a line) as reading pieces of
    // `capacity` from there would, and hands `visit` the first piece of each line that is among
    // the first `max_pieces` pieces; `visit` returns false to stop. The line ends are found a
    // block at a time, so a walk costs little more than the reads. Gives end when the text or
    // the pieces ran out, piece when `visit` stopped the walk.
    template <class Visit>
    ReadResult walk_lines(std::size_t capacity, long max_pieces, Visit&& visit);

    // How a copy changes a piece: `insert` put in at `at` (of the piece without its "\n") in
    // place of `remove` characters there, and CR LF behind a piece that had no line end when
    // `add_line_end` says so.
    struct Splice {
        std::size_t at = 0;
        std::size_t remove = 0;
        std::string_view insert;
        bool add_line_end = false;
    };
    // Goes over the text from the reader's position (the start of a line) for a copy of it:
    // `edit(piece, end, offset, number)` gets each piece that begins a line among the first
    // `max_pieces`, as read_piece_view gives it, and gives the splice for it, or nothing to leave
    // it as it stands: an optional Splice, or of any type with the same members, which is used
    // where `edit` put it (a copy of what was just written would read it back before it is
    // stored). `copy(bytes)` gets the copy's bytes in order, in runs as long as the buffer
    // holds: the text as it stands on disk, and the splices; it returns false when it could not
    // write them. Ends with the text (at a Ctrl-Z, as reading does): end, or failed when a read
    // or `copy` failed.
    template <class Edit, class Copy>
    ReadResult copy_lines(std::size_t capacity, long max_pieces, Edit&& edit, Copy&& copy) {
        NoQuickLook none;
        return copy_lines(capacity, max_pieces, edit, copy, none);
    }

    // What a quick look makes of a line: it stays as it stands, it takes the common splice, or
    // it goes to `edit`.
    enum class Look : std::uint8_t { stays, takes_splice, ask };
    // A quick look for copy_lines: `look(text)` gets the characters of a line that the buffer
    // holds whole, one piece long, without its line end. It says `stays` only for a line that
    // `edit` would leave as it stands, and `takes_splice` only for one that `edit` would give
    // `common` (which adds no line end); neither line goes to `edit`. Every line of a block is
    // looked at in one pass before any is copied, so that a look without branches sorts most
    // lines without the mispredicted branch that asking `edit` line by line costs where lines
    // of both kinds alternate. `spliced` counts the lines that took the common splice.
    template <class LookAt>
    struct QuickLook {
        LookAt look;
        Splice common;
        long spliced = 0;
    };
    struct NoQuickLook {};
    template <class Edit, class Copy, class Quick>
    ReadResult copy_lines(std::size_t capacity, long max_pieces, Edit&& edit, Copy&& copy,
                          Quick& quick);

    // The byte offset on disk where the next piece begins.
    std::optional<std::int64_t> tell();
    // Whether nothing follows the last piece: the end of the file, or a Ctrl-Z, comes next.
    bool at_data_end();
    // The same, for the reader's own use: it cannot fail.
    std::int64_t position() const { return in_offset_ + static_cast<std::int64_t>(in_at_); }
    // Where a Ctrl-Z ended the text, once the reading has come to it; nothing when the text
    // ran to the end of the file.
    std::optional<std::int64_t> ctrl_z_offset() const { return ctrl_z_offset_; }
    // The raw bytes at `offset`, past the text's translation: what follows a Ctrl-Z.
    long read_raw_at(std::int64_t offset, char* into, std::size_t size);
    bool seek(std::int64_t offset);

    // From the reader's position on, `follower` is told every raw byte on disk in order, once,
    // no later than the buffer lets go of it, so that a hash of what was read needs no second
    // read; follow_up_to hands on, at once, the bytes not told yet before `offset` (which is at
    // most the position). Nothing is told once `follower` is null. For read_piece: the views of
    // read_piece_view change the buffer under them.
    void follow_raw(RawFollower* follower);
    void follow_up_to(std::int64_t offset);

    // Whether the file holds `bytes` at `offset`, as they are on disk.
    bool holds_at(std::int64_t offset, std::string_view bytes);

    // Opened for update: writes a piece back at the stream's position, its characters and then
    // the line end it had on disk, in one write.
    bool write_line_as_read(std::string_view piece, LineEnd end);
    // Opened for update: whether the writes made so far reached the file as far as its close
    // would tell; the file stays open and locked. close() checks what was written since.
    bool check_writes();

    bool close();

private:
    bool fill();
    // The file's state once it is locked: a Ctrl-Z as its last byte dropped, unless the file is
    // in `clean_state`.
    bool settle(const host::FileState& locked, const std::optional<host::FileState>& clean_state);
    enum class LineWalk { go_on, stop, failed };
    template <class Line, class Refill, class Quick, class Common>
    ReadResult over_lines(std::size_t capacity, long max_pieces, bool to_the_end, Line&& line,
                          Refill&& before_refill, Quick& quick, Common&& common);

    int fd_ = -1;
    Mode mode_ = Mode::read;
    std::string host_path_;

    std::unique_ptr<char[]> in_;  // raw bytes read, not yet consumed from in_at_ on
    std::size_t in_size_ = 0;
    std::size_t in_capacity_ = 0;
    std::size_t in_at_ = 0;
    std::int64_t in_offset_ = 0;  // disk offset of in_[0]
    bool at_eof_ = false;       // end of file, or a Ctrl-Z, reached
    bool failed_ = false;       // a read failed: nothing more is returned
    LineEnd last_end_ = LineEnd::none;
    std::string copied_piece_;  // what read_piece_view hands out when it must copy
    std::string line_out_;      // the bytes write_line_as_read writes
    std::optional<std::int64_t> ctrl_z_offset_;
    host::LockedFile locked_;  // opened for update: the file, fd_ its descriptor
    bool ends_clean_ = false;  // the file ends in no Ctrl-Z in its state
    bool locked_out_ = false;
    RawFollower* follower_ = nullptr;
    std::int64_t followed_to_ = 0;   // the follower has been told every byte before this
};

// Both walks go through this: `line(at, length, end, bytes, piece)` gets the first piece of each
// line among the first `max_pieces` (buffer index, characters, line end, bytes on disk, number)
// and says whether to go on; `before_refill()` comes before the bytes ahead of in_at_ are let
// go. Line ends are found a block at a time; a line that the buffer does not hold whole is
// followed to its end by its length alone. With a quick look (see copy_lines), a line that stays
// is passed over, and `common(at)` takes the place of `line` for one that takes the common
// splice: both are one piece.
template <class Line, class Refill, class Quick, class Common>
ReadResult TextReader::over_lines(std::size_t capacity, long max_pieces, bool to_the_end,
                                  Line&& line, Refill&& before_refill, Quick& quick,
                                  Common&& common) {
    constexpr bool kQuickLook = !std::is_same_v<std::decay_t<Quick>, NoQuickLook>;
    last_end_ = LineEnd::none;
    if (fd_ < 0 || failed_ || capacity < 2) return ReadResult::failed;
    const std::size_t limit = capacity - 1;  // characters in a piece
    constexpr std::size_t kRoom = 1024;
    std::uint32_t ends[kRoom];  // buffer indices of line ends behind in_at_, from next to found
    // With a quick look: bit i set where the line that ends at ends[i] does not simply stay,
    // and where it takes the common splice.
    std::uint64_t to_look_at[kQuickLook ? kRoom / 64 : 1];
    std::uint64_t to_splice[kQuickLook ? kRoom / 64 : 1];
    std::size_t found = 0;
    std::size_t next = 0;
    // The first line at or after `from` that needs a look, or `found`.
    auto next_to_look_at = [&](std::size_t from) {
        std::size_t word = from / 64;
        const std::uint64_t bits = to_look_at[word] >> (from % 64);
        if (bits != 0) return from + static_cast<std::size_t>(std::countr_zero(bits));
        for (++word; word * 64 < found; ++word)
            if (to_look_at[word] != 0)
                return word * 64 + static_cast<std::size_t>(std::countr_zero(to_look_at[word]));
        return found;
    };
    std::size_t scanned = in_at_;  // up to where line ends were looked for
    long piece = 0;
    std::int64_t long_line = -1;  // where a line the buffer does not hold began, or -1
    auto outcome = [&](LineWalk walk) {
        return walk == LineWalk::stop ? ReadResult::piece : ReadResult::failed;
    };

    for (;;) {
        while (next < found) {
            if constexpr (kQuickLook) {
                // The lines that stay go by all at once, one piece each.
                const std::size_t look = next_to_look_at(next);
                piece += static_cast<long>(look - next);
                in_at_ = look > next ? ends[look - 1] + 1 : in_at_;
                next = look;
                if (next == found) break;
                if ((to_splice[next / 64] >> (next % 64) & 1) != 0 && piece < max_pieces) {
                    if (!common(in_at_)) return ReadResult::failed;
                    ++piece;
                    in_at_ = ends[next] + 1;
                    ++next;
                    continue;
                }
            }
            const std::size_t end_at = ends[next];
            if (in_[end_at] == kCtrlZ) {
                // The text ends here, as if the file did.
                ctrl_z_offset_ = in_offset_ + static_cast<std::int64_t>(end_at);
                in_size_ = end_at;
                at_eof_ = true;
                found = next = 0;
                scanned = in_size_;
                break;
            }
            ++next;
            const bool crlf = end_at > in_at_ && in_[end_at - 1] == '\r';
            if (long_line >= 0) {
                const std::int64_t length =
                    in_offset_ + static_cast<std::int64_t>(end_at) - long_line - (crlf ? 1 : 0);
                piece += static_cast<long>(length / static_cast<std::int64_t>(limit)) + 1;
                long_line = -1;
            } else {
                const std::size_t length = end_at - in_at_ - (crlf ? 1 : 0);
                if (piece < max_pieces) {
                    const bool whole = length < limit;
                    const LineWalk walk =
                        whole ? line(in_at_, length, crlf ? LineEnd::crlf : LineEnd::lf,
                                     end_at + 1 - in_at_, piece)
                              : line(in_at_, limit, LineEnd::none, limit, piece);
                    if (walk != LineWalk::go_on) return outcome(walk);
                }
                // Nearly every line is one piece: no division for those.
                piece += length < limit ? 1 : static_cast<long>(length / limit) + 1;
            }
            in_at_ = end_at + 1;
            if (piece >= max_pieces && !to_the_end) return ReadResult::end;
        }
        if (scanned < in_size_) {
            const char* from = in_.get() + scanned;
            const char* stop = find_line_ends(from, in_.get() + in_size_, ends, kRoom, found);
            for (std::size_t i = 0; i < found; ++i) ends[i] += static_cast<std::uint32_t>(scanned);
            if constexpr (kQuickLook) {
                // The line ending at ends[0] begins at in_at_, unless it is the rest of a long one.
                std::size_t start = in_at_;
                for (std::size_t word = 0; word * 64 < found; ++word) {
                    std::uint64_t looks = ~std::uint64_t{0};
                    std::uint64_t splices = 0;
                    const std::size_t lines = std::min<std::size_t>(64, found - word * 64);
                    for (std::size_t i = 0; i < lines; ++i) {
                        const std::size_t end = ends[word * 64 + i];
                        // No line end at `start` itself: an empty line has no CR of its own.
                        const bool crlf = in_[end - (end > start ? 1 : 0)] == '\r';
                        const std::size_t length = end - start - (crlf ? 1 : 0);
                        const Look verdict =
                            in_[end] == '\n' && length < limit
                                ? quick.look(std::string_view(in_.get() + start, length))
                                : Look::ask;
                        looks &= ~(std::uint64_t{verdict == Look::stays} << i);
                        splices |= std::uint64_t{verdict == Look::takes_splice} << i;
                        start = end + 1;
                    }
                    to_look_at[word] = looks;
                    to_splice[word] = splices;
                }
                if (long_line >= 0) {
                    to_look_at[0] |= 1;
                    to_splice[0] &= ~std::uint64_t{1};
                }
            }
            next = 0;
            scanned = static_cast<std::size_t>(stop - in_.get());
            continue;
        }
        // No line end behind in_at_ in the buffer.
        if (at_eof_) {
            const std::size_t length = in_size_ - in_at_;
            if (long_line < 0 && length > 0 && piece < max_pieces) {
                // The last line, without a line end.
                const std::size_t first = std::min(length, limit);
                const LineWalk walk = line(in_at_, first, LineEnd::none, first, piece);
                if (walk != LineWalk::go_on) return outcome(walk);
            }
            in_at_ = in_size_;
            return ReadResult::end;
        }
        if (long_line < 0 && in_size_ - in_at_ >= limit + 2) {
            // More than a piece's characters without a line end: a long line.
            if (piece < max_pieces) {
                const LineWalk walk = line(in_at_, limit, LineEnd::none, limit, piece);
                if (walk != LineWalk::go_on) return outcome(walk);
            }
            long_line = in_offset_ + static_cast<std::int64_t>(in_at_);
        }
        // Inside a long line one byte stays, for the CR that may stand before its line feed.
        if (long_line >= 0) in_at_ = in_size_ - 1;
        if (!before_refill()) return ReadResult::failed;
        if (!fill()) {
            failed_ = true;
            return ReadResult::failed;
        }
        found = next = 0;
        scanned = in_at_;
    }
}

template <class Visit>
ReadResult TextReader::walk_lines(std::size_t capacity, long max_pieces, Visit&& visit) {
    auto line = [&](std::size_t at, std::size_t, LineEnd end, std::size_t bytes, long piece) {
        const LineHead head{std::string_view(in_.get() + at, bytes),
                            in_offset_ + static_cast<std::int64_t>(at), piece, end};
        return visit(head) ? LineWalk::go_on : LineWalk::stop;
    };
    NoQuickLook none;
    return over_lines(capacity, max_pieces, false, line, [] { return true; }, none,
                      [](std::size_t) { return true; });
}

template <class Edit, class Copy, class Quick>
ReadResult TextReader::copy_lines(std::size_t capacity, long max_pieces, Edit&& edit,
                                  Copy&& copy, Quick& quick) {
    // Where on disk the bytes not yet handed on begin: the buffer moves, the disk does not.
    std::int64_t copied = position();
    auto hand_on = [&](std::size_t to) {
        const std::int64_t until = in_offset_ + static_cast<std::int64_t>(to);
        const auto from = static_cast<std::size_t>(copied - in_offset_);
        const bool ok = until == copied || copy(std::string_view(in_.get() + from, to - from));
        copied = until;
        return ok;
    };
    // The bytes before a splice go with the run they follow.
    auto line = [&](std::size_t at, std::size_t length, LineEnd end, std::size_t bytes, long piece) {
        char* text = in_.get() + at;
        const std::int64_t offset = in_offset_ + static_cast<std::int64_t>(at);
        if (end == LineEnd::crlf) text[length] = '\n';
        const auto splice =
            edit(std::string_view(text, length + (end == LineEnd::none ? 0 : 1)), end, offset, piece);
        if (end == LineEnd::crlf) text[length] = '\r';
        if (!splice) return LineWalk::go_on;
        if (!hand_on(at + splice->at) || (!splice->insert.empty() && !copy(splice->insert)))
            return LineWalk::failed;
        copied = offset + static_cast<std::int64_t>(splice->at + splice->remove);
        if (splice->add_line_end && end == LineEnd::none &&
            !(hand_on(at + bytes) && copy(std::string_view("\r\n"))))
            return LineWalk::failed;
        return LineWalk::go_on;
    };
    // The common splice of a quick look, at the line that begins at `at`.
    auto common = [&](std::size_t at) {
        if constexpr (!std::is_same_v<std::decay_t<Quick>, NoQuickLook>) {
            const Splice& splice = quick.common;
            if (!hand_on(at + splice.at) || (!splice.insert.empty() && !copy(splice.insert)))
                return false;
            copied = in_offset_ + static_cast<std::int64_t>(at + splice.at + splice.remove);
            ++quick.spliced;
        }
        return true;
    };
    auto before_refill = [&] { return hand_on(in_at_); };
    if (over_lines(capacity, max_pieces, true, line, before_refill, quick, common) !=
        ReadResult::end)
        return ReadResult::failed;
    return hand_on(in_size_) ? ReadResult::end : ReadResult::failed;
}

}  // namespace marvolen
