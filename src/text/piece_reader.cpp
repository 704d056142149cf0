/*
 * Hands out the text of a descriptor from one buffer, in_, whose unread bytes run from in_at_ to
 * in_size_ and whose first byte stands at disk offset in_offset_. The owner calls start, then
 * read_piece or read_piece_view; when the unread bytes run out, or a CR is the last of them, fill
 * carries over what is left and reads behind it. at_data_end and read_next_block refill the same
 * way, which leaves position() unchanged. A failed read sets failed_, and reading stops until
 * start or seek clears it.
 */
#include "text/piece_reader.h"

#include <algorithm>
#include <cstring>

#include "host/host_files.h"

namespace marvolen {
namespace {

constexpr std::size_t kReadChunk = 64 * 1024;

}  // namespace

// The buffer keeps its room from one file to the next.
void PieceReader::start(int fd) {
    fd_ = Source(fd);
    restart_at(0);
    followed_to_ = 0;
    failed_ = false;
    last_end_ = LineEnd::none;
    copied_piece_.clear();
    ctrl_z_offset_.reset();
    // The follower of the previous file is dropped, so follow_raw has to come after start.
    follower_ = nullptr;
}

// Empties only the buffer window: failed_, the Ctrl-Z offset and followed_to_ stay, and start and
// seek set those themselves.
void PieceReader::restart_at(std::int64_t offset) {
    in_offset_ = offset;
    in_size_ = 0;
    in_at_ = 0;
    at_eof_ = false;
}

bool PieceReader::ready_to_walk() {
    last_end_ = LineEnd::none;
    return fd_.fd >= 0 && !failed_;
}

void PieceReader::end_text_at(std::size_t at) {
    ctrl_z_offset_ = in_offset_ + static_cast<std::int64_t>(at);
    // Hides the Ctrl-Z and everything behind it; at_eof_ then keeps read_piece from filling past
    // the cut.
    in_size_ = at;
    at_eof_ = true;
}

bool PieceReader::read_next_block() {
    if (fill()) return true;
    failed_ = true;
    return false;
}

// Keeps what is not consumed yet and reads the next block right behind it. The block goes to a
// place aligned to 64 bytes: the kernel copies into a buffer that starts a few bytes past a
// page boundary several times slower than into an aligned one. The buffer is never cleared
// first; only the bytes read are ever looked at.
bool PieceReader::fill() {
    constexpr std::size_t kAlign = 64;
    const std::size_t have = in_size_ - in_at_;
    const std::int64_t have_offset = in_offset_ + static_cast<std::int64_t>(in_at_);
    // The bytes before have_offset may be overwritten below, so the follower gets them now.
    follow_up_to(have_offset);
    if (in_capacity_ < have + kAlign + kReadChunk) {
        // Room for a block behind the part of a line that is carried over.
        std::size_t capacity = std::max(have, kReadChunk) + kAlign + kReadChunk;
        auto larger = std::make_unique_for_overwrite<char[]>(capacity);
        if (have > 0) std::memcpy(larger.get(), in_.get() + in_at_, have);
        in_ = std::move(larger);
        in_capacity_ = capacity;
        // The carried part now opens the new buffer; in_offset_ no longer fits it until it is
        // derived again from have_offset.
        in_at_ = 0;
    }
    auto base = reinterpret_cast<std::uintptr_t>(in_.get());
    // With base % 64 = 16 and have = 10 this gives 38, and 16 + 38 + 10 = 64. The outer modulo
    // turns 64 into 0 when the sum is aligned already.
    std::size_t start = (kAlign - (base + have) % kAlign) % kAlign;  // the carried part goes here
    if (have > 0 && start != in_at_) std::memmove(in_.get() + start, in_.get() + in_at_, have);
    in_at_ = start;
    in_size_ = start + have;
    // Can be negative at the head of a file: offset 0 with start 48 gives -48, and position() is
    // still 0.
    in_offset_ = have_offset - static_cast<std::int64_t>(start);
    const std::int64_t next = in_offset_ + static_cast<std::int64_t>(in_size_);
    long got = host::read_bytes_at(fd_.fd, next, in_.get() + in_size_, kReadChunk);
    if (got < 0) return false;
    in_size_ += static_cast<std::size_t>(got);
    // A short read is not taken for the end; only a read of 0 bytes is.
    if (got == 0) at_eof_ = true;
    return true;
}

// A line longer than the limit comes in several pieces. With capacity 4, "abc" CR LF gives "abc"
// with line end none, then "\n" with crlf.
ReadResult PieceReader::read_piece(std::string& piece, std::size_t capacity) {
    piece.clear();
    last_end_ = LineEnd::none;
    if (fd_.fd < 0 || failed_) return ReadResult::failed;
    const std::size_t limit = capacity > 0 ? capacity - 1 : 0;

    while (piece.size() < limit) {
        if (in_at_ >= in_size_) {
            if (at_eof_) break;
            if (!fill()) {
                failed_ = true;
                return ReadResult::failed;
            }
            continue;
        }
        // Copy the plain run up to the next character that needs a look.
        const char* from = in_.get() + in_at_;
        std::size_t room = std::min(in_size_ - in_at_, limit - piece.size());
        std::size_t run = static_cast<std::size_t>(find_line_break(from, from + room) - from);
        piece.append(from, run);
        in_at_ += run;
        // No special character in reach: the loop ends at the limit or goes on to refill.
        if (run == room) continue;

        char c = in_[in_at_];
        if (c == kCtrlZ) {
            at_eof_ = true;
            ctrl_z_offset_ = position();
            in_size_ = in_at_;
            break;
        }
        if (c == '\n') {
            piece += '\n';
            ++in_at_;
            last_end_ = LineEnd::lf;
            return ReadResult::piece;
        }
        // A CR: one "\n" together with a following LF, a character of its own otherwise.
        if (in_at_ + 1 >= in_size_ && !at_eof_) {
            // The CR is the last byte held, so its LF may be in the next block. It is not
            // consumed, fill carries it over, and the loop looks at it again.
            if (!fill()) {
                failed_ = true;
                return ReadResult::failed;
            }
            continue;
        }
        if (in_at_ + 1 < in_size_ && in_[in_at_ + 1] == '\n') {
            piece += '\n';
            in_at_ += 2;
            last_end_ = LineEnd::crlf;
            return ReadResult::piece;
        }
        piece += '\r';
        ++in_at_;
    }
    return piece.empty() ? ReadResult::end : ReadResult::piece;
}

ReadResult PieceReader::read_piece_view(std::string_view& piece, std::size_t capacity) {
    const std::size_t limit = capacity > 0 ? capacity - 1 : 0;
    if (fd_.fd >= 0 && !failed_ && in_at_ < in_size_) {
        char* from = in_.get() + in_at_;
        const std::size_t have = in_size_ - in_at_;
        const std::size_t room = std::min(have, limit);
        const char* stop = find_line_break(from, from + room);
        const auto run = static_cast<std::size_t>(stop - from);
        if (run < room && *stop == '\n') {
            piece = std::string_view(from, run + 1);
            in_at_ += run + 1;
            last_end_ = LineEnd::lf;
            return ReadResult::piece;
        }
        // Tests against have, not room: the LF may lie just past the limit, since the pair counts
        // as one character.
        if (run < room && *stop == '\r' && run + 1 < have && from[run + 1] == '\n') {
            from[run] = '\n';
            piece = std::string_view(from, run + 1);
            in_at_ += run + 2;
            last_end_ = LineEnd::crlf;
            return ReadResult::piece;
        }
    }
    // Nothing has been consumed so far, so read_piece starts at the same byte.
    ReadResult result = read_piece(copied_piece_, capacity);
    piece = copied_piece_;
    return result;
}

bool PieceReader::seek(std::int64_t offset) {
    if (fd_.fd < 0 || offset < 0) return false;
    in_size_ = 0;
    in_at_ = 0;
    in_offset_ = offset;
    // Bytes jumped over are not told to the follower.
    followed_to_ = offset;
    at_eof_ = false;
    failed_ = false;
    ctrl_z_offset_.reset();
    return true;
}

// May fill the buffer but consumes nothing. A failed read also gives true, which read_failed()
// tells apart.
bool PieceReader::at_data_end() {
    if (fd_.fd < 0 || failed_) return true;
    if (in_at_ < in_size_) return in_[in_at_] == kCtrlZ;
    if (at_eof_) return true;
    if (!fill()) {
        failed_ = true;
        return true;
    }
    return in_at_ >= in_size_ || in_[in_at_] == kCtrlZ;
}

bool PieceReader::holds_at(std::int64_t offset, std::string_view bytes) {
    std::string found(bytes.size(), '\0');
    if (fd_.fd < 0) return false;
    // Reads past the buffer and leaves the position alone; a short or failed read counts as no
    // match.
    return host::read_bytes_at(fd_.fd, offset, found.data(), found.size()) ==
               static_cast<long>(bytes.size()) &&
           found == bytes;
}

void PieceReader::follow_raw(RawFollower* follower) {
    follower_ = follower;
    followed_to_ = position();
}

void PieceReader::follow_up_to(std::int64_t offset) {
    // Bytes before in_offset_ are no longer in the buffer and cannot be told.
    if (follower_ == nullptr || offset <= followed_to_ || followed_to_ < in_offset_) return;
    const auto from = static_cast<std::size_t>(followed_to_ - in_offset_);
    const auto to = std::min(static_cast<std::size_t>(offset - in_offset_), in_size_);
    if (from >= to) return;
    follower_->passed(in_.get() + from, to - from);
    followed_to_ = in_offset_ + static_cast<std::int64_t>(to);
}

long PieceReader::read_raw_at(std::int64_t offset, char* into, std::size_t size) {
    if (fd_.fd < 0) return -1;
    return host::read_bytes_at(fd_.fd, offset, into, size);
}

}  // namespace marvolen
