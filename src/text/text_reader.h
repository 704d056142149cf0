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

    // Opening for update locks the file for this run (waiting up to a minute for another run
    // that holds it) and drops a Ctrl-Z that stands as the very last byte of the file.
    bool open(std::string_view dos_path, Mode mode);
    bool is_open() const { return fd_ >= 0; }
    const std::string& host_path() const { return host_path_; }
    // After a failed open for update: another run held the lock too long.
    bool locked_out() const { return locked_out_; }
    // Opened for update: whether the file under the name is still the one opened, as it was
    // opened (no other program wrote it since), or as this reader last wrote it.
    bool unchanged() const;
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

    // Whether the file holds `bytes` at `offset`, as they are on disk.
    bool holds_at(std::int64_t offset, std::string_view bytes);

    // Opened for update: writes a piece back at the stream's position, its characters and then
    // the line end it had on disk, in one write.
    bool write_line_as_read(std::string_view piece, LineEnd end);

    bool close();

private:
    bool fill();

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
    bool locked_out_ = false;
};

}  // namespace marvolen
