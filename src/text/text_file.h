// DOS text streams over the host's files. On disk a line ends in CR LF; in memory in one "\n".
// A lone CR stays a CR, a Ctrl-Z ends the data, and lines are read in pieces of a fixed
// capacity. Every piece knows where it began on disk and how its line ended there, so that a
// line can be written back over itself with exactly the bytes it had.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "text/host_files.h"

namespace marvolen {

enum class LineEnd : std::uint8_t { none, lf, crlf };

enum class ReadResult { piece, end, failed };

class TextFile {
public:
    using Mode = host::OpenMode;

    TextFile() = default;
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    TextFile(TextFile&& other) noexcept;
    TextFile& operator=(TextFile&& other) noexcept;
    ~TextFile();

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

    // Writes `text` with every "\n" as CR LF.
    bool write(std::string_view text);
    // Writes `text`, which holds no "\n", as it stands.
    bool write_unbroken(std::string_view text) {
        if (!buffers(text.size())) return write_unbroken_slowly(text);
        if (!text.empty()) std::memcpy(out_.get() + out_size_, text.data(), text.size());
        out_size_ += text.size();
        return out_size_ < kWriteChunk || flush_whole_chunks();
    }
    // Writes `text`, which holds no "\n", and a line end: CR LF.
    bool write_line(std::string_view text) {
        if (!buffers(text.size() + 2)) return write_line_slowly(text);
        char* at = out_.get() + out_size_;
        if (!text.empty()) std::memcpy(at, text.data(), text.size());
        at[text.size()] = '\r';
        at[text.size() + 1] = '\n';
        out_size_ += text.size() + 2;
        return out_size_ < kWriteChunk || flush_whole_chunks();
    }
    // Writes a piece back over itself: its characters, then the line end it had on disk.
    bool write_line_as_read(std::string_view piece, LineEnd end);

    bool flush();
    bool sync();
    std::optional<host::PermissionBits> permission_bits() const;
    bool set_permission_bits(host::PermissionBits bits);
    // Closes; false when buffered data could not be written or the close failed.
    bool close();

private:
    // A copy is written in whole chunks of this size; what is left over waits in the buffer.
    static constexpr std::size_t kWriteChunk = 64 * 1024;

    // Whether `size` more bytes of a copy go straight into its buffer: the common case, which
    // the inline writes above take.
    bool buffers(std::size_t size) const {
        return mode_ == Mode::write && fd_ >= 0 && !write_failed_ &&
               size <= out_capacity_ - out_size_;
    }
    bool write_unbroken_slowly(std::string_view text);
    bool write_line_slowly(std::string_view text);
    bool fill();
    bool flush_whole_chunks();
    void make_room(std::size_t more);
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

    std::unique_ptr<char[]> out_;  // translated bytes not yet written
    std::size_t out_size_ = 0;
    std::size_t out_capacity_ = 0;
    bool write_failed_ = false;
};

}  // namespace marvolen
