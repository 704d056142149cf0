// Reading a DOS text file. On disk a line ends in CR LF; in memory in one "\n". A lone CR stays
// a CR, a Ctrl-Z ends the data, and lines are read in pieces of a fixed capacity. Every piece
// knows where it began on disk and how its line ended there, so that a list opened for update
// can have a line written back over itself with exactly the bytes it had.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/host_files.h"
#include "text/line_end.h"

namespace marvolen {

enum class ReadResult { piece, end, failed };

class TextReader {
public:
    enum class Mode { read, update };

    TextReader() = default;
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;
    TextReader(TextReader&& other) noexcept;
    TextReader& operator=(TextReader&& other) noexcept;
    ~TextReader();

    // Opening for update drops a Ctrl-Z that stands as the very last byte of the file.
    bool open(std::string_view dos_path, Mode mode);
    bool is_open() const { return fd_ >= 0; }
    const std::string& host_path() const { return host_path_; }

    // At most capacity - 1 characters, up to and including the next "\n".
    ReadResult read_piece(std::string& piece, std::size_t capacity);
    // The same piece as a view that lasts until the next read or seek. A line that lies whole
    // in the buffer is handed out where it lies (its CR LF made one "\n" there); any other piece
    // is copied first.
    ReadResult read_piece_view(std::string_view& piece, std::size_t capacity);
    // How the line of the last piece ended on disk; none when the piece has no "\n".
    LineEnd last_line_end() const { return last_end_; }

    // Reads on as read_piece(piece, capacity) would, at most `max_pieces` pieces, up to the
    // first piece that holds `key`, and gives where the key stands in it. That piece is left in
    // `piece` (last_line_end() tells its line end) and `offset` is where it began on disk.
    // Nothing when no piece within the limit holds the key, at the end, or when a read failed.
    std::optional<std::size_t> find_piece(std::string_view key, std::size_t capacity,
                                          long max_pieces, std::string& piece,
                                          std::int64_t& offset);

    // The byte offset on disk where the next piece begins.
    std::optional<std::int64_t> tell();
    bool seek(std::int64_t offset);

    // Opened for update: writes a piece back at the stream's position, its characters and then
    // the line end it had on disk, in one write.
    bool write_line_as_read(std::string_view piece, LineEnd end);

    std::optional<host::PermissionBits> permission_bits() const;
    bool close();

private:
    bool fill();
    std::optional<std::size_t> find_piece_slowly(std::string_view key, std::size_t capacity,
                                                 long max_pieces, std::string& piece,
                                                 std::int64_t& offset);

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
};

}  // namespace marvolen
