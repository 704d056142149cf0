// Reading DOS text. On disk a line ends in CR LF; in memory in one "\n". A lone CR stays a CR,
// a Ctrl-Z ends the data, and lines are read in pieces of a fixed capacity. Every piece knows
// where it began on disk and how its line ended there, so that a line can be written back over
// itself with exactly the bytes it had. The reader reads a descriptor that its owner holds
// open (text_reader.h, locked_text.h); the walks over whole lines are in line_walker.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "text/byte_scan.h"
#include "text/line_end.h"

namespace marvolen {

enum class ReadResult { piece, end, failed };

// Told the raw bytes of a file as a reader passes them (see PieceReader::follow_raw).
class RawFollower {
public:
    virtual ~RawFollower() = default;
    virtual void passed(const char* bytes, std::size_t size) = 0;
};

class PieceReader {
public:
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

    // Whether nothing follows the last piece: the end of the file, or a Ctrl-Z, comes next.
    bool at_data_end();
    // The byte offset on disk where the next piece begins. Known without asking the host, as
    // is every piece's: reads and writes go to their offsets with positional calls.
    std::int64_t position() const { return in_offset_ + static_cast<std::int64_t>(in_at_); }
    // Where a Ctrl-Z ended the text, once the reading has come to it; nothing when the text
    // ran to the end of the file.
    std::optional<std::int64_t> ctrl_z_offset() const { return ctrl_z_offset_; }
    // The raw bytes at `offset`, past the text's translation: what follows a Ctrl-Z.
    long read_raw_at(std::int64_t offset, char* into, std::size_t size);
    // Reading goes on at `offset`; false without a file or for an offset before the first byte.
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

    // For the walks of line_walker.h, which find the line ends in the reader's buffer a block at
    // a time. The bytes read and not consumed yet are block()[consumed(), held()), block()[0]
    // being the byte at block_offset() on disk.
    bool ready_to_walk();  // a file, no failed read; the last piece's line end forgotten
    char* block() { return in_.get(); }
    std::size_t consumed() const { return in_at_; }
    void consume_to(std::size_t at) { in_at_ = at; }
    std::size_t held() const { return in_size_; }
    std::int64_t block_offset() const { return in_offset_; }
    // Whether the block holds the last of the text: nothing comes of a read behind it.
    bool block_is_last() const { return at_eof_; }
    // The text ends at the Ctrl-Z at block()[at], as if the file did there.
    void end_text_at(std::size_t at);
    // Reads the next block behind what is not consumed yet, which stays; false when the read
    // failed, which stops the reader.
    bool read_next_block();

protected:
    // Reading starts at the first byte of `fd`, which the owner keeps open until stop().
    void start(int fd);
    void stop() { fd_ = Source(); }
    bool reading() const { return fd_.fd >= 0; }
    int source() const { return fd_.fd; }
    // What was read ahead is dropped, the file changed there; reading goes on at `offset`.
    void restart_at(std::int64_t offset);

private:
    // The descriptor read, held open by the owner: a reader moved leaves none behind.
    struct Source {
        int fd = -1;
        Source() = default;
        explicit Source(int descriptor) : fd(descriptor) {}
        Source(Source&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
        Source& operator=(Source&& other) noexcept {
            fd = std::exchange(other.fd, -1);
            return *this;
        }
    };
    bool fill();

    Source fd_;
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
    RawFollower* follower_ = nullptr;
    std::int64_t followed_to_ = 0;   // the follower has been told every byte before this
};

}  // namespace marvolen
