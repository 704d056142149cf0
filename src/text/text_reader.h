// Reading a DOS text file. On disk a line ends in CR LF; in memory in one "\n". A lone CR stays
// a CR, a Ctrl-Z ends the data, and lines are read in pieces of a fixed capacity. Every piece
// knows where it began on disk and how its line ended there, so that a list opened for update
// can have a line written back over itself with exactly the bytes it had.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/host_files.h"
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
    // last byte is not read again.
    bool open(std::string_view dos_path, Mode mode,
              const std::optional<host::FileState>& clean_state = std::nullopt);
    bool is_open() const { return fd_ >= 0; }
    const std::string& host_path() const { return host_path_; }
    // After a failed open for update: another run held the lock too long.
    bool locked_out() const { return locked_out_; }
    // Opened for update: whether the file under the name is still the one opened, as it was
    // opened (no other program wrote it since), or as this reader last wrote it.
    bool unchanged() const;
    // Opened for update: the state the file was opened in, or last written to by this reader.
    const std::optional<host::FileState>& state() const { return opened_state_; }
    // That state, when the file is known to end in no Ctrl-Z in it.
    std::optional<host::FileState> clean_state() const {
        return ends_clean_ ? opened_state_ : std::nullopt;
    }
    // The descriptor, for the copy that takes over the file's attributes.
    int descriptor() const { return fd_; }

    // At most capacity - 1 characters, up to and including the next "\n".
    ReadResult read_piece(std::string& piece, std::size_t capacity);
    // The same piece as a view that lasts until the next read or seek. A line that lies whole
    // in the buffer is handed out where it lies (its CR LF made one "\n" there); any other piece
    // is copied first.
    ReadResult read_piece_view(std::string_view& piece, std::size_t capacity);
    // How the line of the last piece ended on disk; none when the piece has no "\n".
    LineEnd last_line_end() const { return last_end_; }

    // Goes over the lines from the reader's position (the start of a line) as reading pieces of
    // `capacity` from there would, and hands `visit` the first piece of each line that is among
    // the first `max_pieces` pieces; `visit` returns false to stop. The line ends are found a
    // block at a time, so a walk costs little more than the reads; only a line longer than
    // the read buffer holds at once goes through the piece reader. Gives end when the text or
    // the pieces ran out, piece when `visit` stopped the walk.
    template <class Visit>
    ReadResult walk_lines(std::size_t capacity, long max_pieces, Visit&& visit);

    // What a copy did with a piece that begins a line.
    enum class PieceCopy { as_it_stands, written, failed };
    // Goes over the text from the reader's position (the start of a line) for a copy of it:
    // `edit(piece, end, offset, number, copy_before)` gets each piece that begins a line among
    // the first `max_pieces`, as read_piece_view gives it, and writes it itself (after calling
    // copy_before(), which hands on what comes before it) or leaves it as it stands; `copy(bytes)`
    // gets every byte not written so, in order, as on disk, in runs as long as the buffer holds,
    // and returns false when it could not write them. Ends with the text (at a
    // Ctrl-Z, as reading does): end, or failed when a read, `edit` or `copy` failed.
    template <class Edit, class Copy>
    ReadResult copy_lines(std::size_t capacity, long max_pieces, Edit&& edit, Copy&& copy);

    // The byte offset on disk where the next piece begins.
    std::optional<std::int64_t> tell();
    // The same, for the reader's own use: it cannot fail.
    std::int64_t position() const { return in_offset_ + static_cast<std::int64_t>(in_at_); }
    // Where a Ctrl-Z ended the text, once the reading has come to it; nothing when the text
    // ran to the end of the file.
    std::optional<std::int64_t> ctrl_z_offset() const { return ctrl_z_offset_; }
    // The raw bytes at `offset`, past the text's translation: what follows a Ctrl-Z.
    long read_raw_at(std::int64_t offset, char* into, std::size_t size);
    bool seek(std::int64_t offset);

    // Whether the file holds `bytes` at `offset`, as they are on disk.
    bool holds_at(std::int64_t offset, std::string_view bytes);

    // Opened for update: writes a piece back at the stream's position, its characters and then
    // the line end it had on disk, in one write.
    bool write_line_as_read(std::string_view piece, LineEnd end);

    bool close();

private:
    std::optional<host::FileState> open_locked(std::string_view dos_path);
    bool fill();
    // The walk over a line that did not end within the buffer, piece by piece; gives the pieces
    // it took, or -1 when a read failed.
    template <class Visit>
    long walk_long_line(std::size_t capacity, long max_pieces, long piece, bool& go_on,
                        Visit& visit);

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
    std::optional<std::int64_t> ctrl_z_offset_;
    std::optional<host::FileState> opened_state_;
    bool ends_clean_ = false;  // the file ends in no Ctrl-Z in opened_state_
    bool locked_out_ = false;
};

template <class Visit>
ReadResult TextReader::walk_lines(std::size_t capacity, long max_pieces, Visit&& visit) {
    last_end_ = LineEnd::none;
    if (fd_ < 0 || failed_ || capacity < 2) return ReadResult::failed;
    const std::size_t limit = capacity - 1;  // characters in a piece
    // The line ends found so far behind the line start: buffer indices from next to found.
    constexpr std::size_t kRoom = 1024;
    std::uint32_t ends[kRoom];
    std::size_t found = 0;
    std::size_t next = 0;
    std::size_t scanned = in_at_;  // buffer index up to which line ends were looked for

    for (long piece = 0; piece < max_pieces;) {
        // The line's first piece must lie in the buffer whole; fill() moves the bytes kept.
        if (in_size_ - in_at_ < limit + 2 && !at_eof_) {
            if (!fill()) {
                failed_ = true;
                return ReadResult::failed;
            }
            found = next = 0;
            scanned = in_at_;
            continue;
        }
        if (next == found && scanned < in_size_) {
            const char* from = in_.get() + scanned;
            const char* stop = find_line_ends(from, in_.get() + in_size_, ends, kRoom, found);
            for (std::size_t i = 0; i < found; ++i) ends[i] += static_cast<std::uint32_t>(scanned);
            next = 0;
            scanned = static_cast<std::size_t>(stop - in_.get());
            continue;
        }
        const std::int64_t offset = in_offset_ + static_cast<std::int64_t>(in_at_);
        const char* line = in_.get() + in_at_;
        if (next == found) {
            const std::size_t length = in_size_ - in_at_;
            if (!at_eof_) {
                // No line end among more than a piece's characters: a long line.
                bool go_on = true;
                long taken = walk_long_line(capacity, max_pieces, piece, go_on, visit);
                if (taken < 0) return ReadResult::failed;
                if (!go_on) return ReadResult::piece;
                piece += taken;
                found = next = 0;
                scanned = in_at_;
                continue;
            }
            // The last line, without a line end.
            if (length == 0) return ReadResult::end;
            in_at_ = in_size_;
            if (!visit(LineHead{{line, std::min(length, limit)}, offset, piece, LineEnd::none}))
                return ReadResult::piece;
            return ReadResult::end;
        }
        const std::size_t end_at = ends[next++];
        if (in_[end_at] == kCtrlZ) {
            // The text ends here; the line before it has no line end.
            ctrl_z_offset_ = in_offset_ + static_cast<std::int64_t>(end_at);
            in_size_ = end_at;
            at_eof_ = true;
            found = next = 0;
            scanned = in_size_;
            continue;
        }
        const bool crlf = end_at > in_at_ && in_[end_at - 1] == '\r';
        const std::size_t length = end_at - in_at_ - (crlf ? 1 : 0);  // characters
        const long pieces = static_cast<long>(length / limit) + 1;
        LineHead head{{line, end_at + 1 - in_at_}, offset, piece, crlf ? LineEnd::crlf : LineEnd::lf};
        if (length >= limit) head = {{line, limit}, offset, piece, LineEnd::none};
        in_at_ = end_at + 1;
        if (!visit(head)) return ReadResult::piece;
        piece += pieces;
    }
    return ReadResult::end;
}

template <class Edit, class Copy>
ReadResult TextReader::copy_lines(std::size_t capacity, long max_pieces, Edit&& edit,
                                  Copy&& copy) {
    last_end_ = LineEnd::none;
    if (fd_ < 0 || failed_ || capacity < 2) return ReadResult::failed;
    const std::size_t limit = capacity - 1;  // characters in a piece
    constexpr std::size_t kRoom = 1024;
    std::uint32_t ends[kRoom];
    std::size_t found = 0;
    std::size_t next = 0;
    std::size_t scanned = in_at_;
    std::size_t copied = in_at_;  // the bytes before it are handed on
    long piece = 0;
    // Inside a line longer than the buffer: where it began on disk. Its first piece is done
    // with; the rest is copied as it stands, and only its length counts.
    std::optional<std::int64_t> long_line;
    auto hand_on = [&](std::size_t to) {
        const bool ok = to == copied || copy(std::string_view(in_.get() + copied, to - copied));
        copied = to;
        return ok;
    };
    // Gives the first piece of a line to `edit`; false when that failed.
    auto offer = [&](std::size_t at, std::size_t length, LineEnd end, std::size_t bytes) {
        if (piece >= max_pieces) return true;
        char* line = in_.get() + at;
        const std::int64_t offset = in_offset_ + static_cast<std::int64_t>(at);
        auto copy_before = [&] { return hand_on(at); };
        if (end == LineEnd::crlf) line[length] = '\n';
        const PieceCopy done = edit(std::string_view(line, length + (end == LineEnd::none ? 0 : 1)),
                                    end, offset, piece, copy_before);
        if (end == LineEnd::crlf) line[length] = '\r';
        if (done == PieceCopy::failed) return false;
        if (done == PieceCopy::written) copied = at + bytes;
        return true;
    };

    for (;;) {
        if (in_size_ - in_at_ < limit + 2 && !at_eof_) {
            if (!hand_on(in_at_)) return ReadResult::failed;
            if (!fill()) {
                failed_ = true;
                return ReadResult::failed;
            }
            found = next = 0;
            copied = scanned = in_at_;
            continue;
        }
        if (next == found && scanned < in_size_) {
            const char* from = in_.get() + scanned;
            const char* stop = find_line_ends(from, in_.get() + in_size_, ends, kRoom, found);
            for (std::size_t i = 0; i < found; ++i) ends[i] += static_cast<std::uint32_t>(scanned);
            next = 0;
            scanned = static_cast<std::size_t>(stop - in_.get());
            continue;
        }
        if (next < found && in_[ends[next]] == kCtrlZ) {
            // The text ends here, as if the file did.
            const std::size_t end_at = ends[next];
            ctrl_z_offset_ = in_offset_ + static_cast<std::int64_t>(end_at);
            in_size_ = end_at;
            at_eof_ = true;
            found = next = 0;
            scanned = in_size_;
            continue;
        }
        if (long_line) {
            if (next == found) {
                if (at_eof_) break;
                // A byte stays behind for the CR that may stand before the line feed.
                in_at_ = in_size_ - 1;
                continue;
            }
            const std::size_t end_at = ends[next++];
            const bool crlf = in_[end_at - 1] == '\r';
            const std::int64_t length =
                in_offset_ + static_cast<std::int64_t>(end_at) - *long_line - (crlf ? 1 : 0);
            piece += static_cast<long>(length / static_cast<std::int64_t>(limit)) + 1;
            long_line.reset();
            in_at_ = end_at + 1;
            continue;
        }
        if (next == found) {
            const std::size_t length = in_size_ - in_at_;
            if (at_eof_) {
                // The last line, without a line end.
                if (length > 0 && !offer(in_at_, std::min(length, limit), LineEnd::none,
                                         std::min(length, limit)))
                    return ReadResult::failed;
                in_at_ = in_size_;
                break;
            }
            // No line end among more than a piece's characters: a long line.
            if (!offer(in_at_, limit, LineEnd::none, limit)) return ReadResult::failed;
            long_line = in_offset_ + static_cast<std::int64_t>(in_at_);
            in_at_ = in_size_ - 1;
            continue;
        }
        const std::size_t end_at = ends[next++];
        const bool crlf = end_at > in_at_ && in_[end_at - 1] == '\r';
        const std::size_t length = end_at - in_at_ - (crlf ? 1 : 0);  // characters
        const bool whole = length < limit;
        if (!offer(in_at_, whole ? length : limit,
                   whole ? (crlf ? LineEnd::crlf : LineEnd::lf) : LineEnd::none,
                   whole ? end_at + 1 - in_at_ : limit))
            return ReadResult::failed;
        piece += static_cast<long>(length / limit) + 1;
        in_at_ = end_at + 1;
    }
    if (!hand_on(in_size_)) return ReadResult::failed;
    in_at_ = in_size_;
    return ReadResult::end;
}

template <class Visit>
long TextReader::walk_long_line(std::size_t capacity, long max_pieces, long piece, bool& go_on,
                                Visit& visit) {
    const std::int64_t offset = position();
    std::string& first = copied_piece_;
    if (read_piece(first, capacity) != ReadResult::piece) return -1;
    long taken = 1;
    go_on = visit(LineHead{first, offset, piece, last_end_});
    std::string rest;
    while (go_on && last_end_ == LineEnd::none && piece + taken < max_pieces) {
        ReadResult read = read_piece(rest, capacity);
        if (read == ReadResult::failed) return -1;
        if (read == ReadResult::end) break;
        ++taken;
    }
    return taken;
}

}  // namespace marvolen
