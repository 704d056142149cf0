/*
 * Gathers the text of a copy in a buffer and writes it to the file in whole chunks, the rest at
 * flush(), sync() or close(). The first failed write sets write_failed_, after which writes and
 * flushes give false until open() starts a new copy. The buffer outlives a copy and is used again
 * by the next.
 */
#include "text/copy_writer.h"

#include <algorithm>

#include "host/faults.h"

namespace marvolen {

// The result of this close is lost; a caller that must know whether the copy is complete calls
// close() itself.
CopyWriter::~CopyWriter() {
    if (fd_ >= 0) close();
}

// A copy still open is flushed and closed first, whatever comes of it, and the counters start anew
// for the next file.
bool CopyWriter::open(std::string_view dos_path, int list_fd) {
    if (fd_ >= 0) close();
    out_size_ = 0;
    write_failed_ = false;
    written_ = 0;
    written_back_ = 0;
    fd_ = host::create_copy(dos_path, list_fd, &host_path_);
    return fd_ >= 0;
}

bool CopyWriter::write_unbroken_slowly(std::string_view bytes) {
    if (fd_ < 0 || write_failed_) return false;
    if (bytes.empty()) return true;
    // Compared by subtraction, as out_size_ never exceeds the capacity and a sum could overflow.
    if (bytes.size() > out_capacity_ - out_size_) make_room(bytes.size());
    std::memcpy(out_.get() + out_size_, bytes.data(), bytes.size());
    out_size_ += bytes.size();
    if (out_size_ >= kWriteChunk) return flush_whole_chunks();
    return true;
}

// "ab\ncd" becomes write_line("ab") and write_unbroken("cd"): text behind the last line feed gets
// no line end.
bool CopyWriter::write(std::string_view text) {
    for (;;) {
        std::size_t line_feed = text.find('\n');
        if (line_feed == std::string_view::npos) return write_unbroken(text);
        if (!write_line(text.substr(0, line_feed))) return false;
        text.remove_prefix(line_feed + 1);
    }
}

bool CopyWriter::write_line_slowly(std::string_view text) {
    if (fd_ < 0 || write_failed_) return false;
    // Two bytes more than the text, enough for a CR and LF behind it.
    make_room(text.size() + 2);
    return write_line(text);
}

// The line feed of the piece is taken off and the line end named by `end` put in its place; for
// other values of `end` the line stays open.
bool CopyWriter::write_line_as_read(std::string_view piece, LineEnd end) {
    if (!piece.empty() && piece.back() == '\n') piece.remove_suffix(1);
    if (!write_unbroken(piece)) return false;
    if (end == LineEnd::crlf) return write_unbroken("\r\n");
    if (end == LineEnd::lf) return write_unbroken("\n");
    return true;
}

bool CopyWriter::flush() {
    if (fd_ < 0) return false;
    // Asked before the empty buffer, so that a failed copy does not pass for a flushed one.
    if (write_failed_) return false;
    if (out_size_ == 0) return true;
    if (fault_hits(FaultKind::flush) || !host::write_bytes(fd_, out_.get(), out_size_)) {
        write_failed_ = true;
        return false;
    }
    written_ += static_cast<std::int64_t>(out_size_);
    out_size_ = 0;
    return true;
}

// Writes the whole chunks buffered and keeps the rest: writes that begin and end on page
// boundaries of the file cost the kernel less than ones that straddle them.
bool CopyWriter::flush_whole_chunks() {
    if (fd_ < 0 || write_failed_) return false;
    // Rounds down to a multiple of the chunk: with two and a half chunks held, two are written and
    // the half moves to the front.
    const std::size_t whole = out_size_ / kWriteChunk * kWriteChunk;
    if (fault_hits(FaultKind::flush) || !host::write_bytes(fd_, out_.get(), whole)) {
        write_failed_ = true;
        return false;
    }
    out_size_ -= whole;
    std::memmove(out_.get(), out_.get() + whole, out_size_);
    written_ += static_cast<std::int64_t>(whole);
    return start_write_back();
}

bool CopyWriter::start_write_back() {
    // Two MiB. With 5 MiB written and 2 MiB already handed on, the next range starts at 2 MiB and
    // is 3 MiB long; smaller gains wait.
    constexpr std::int64_t kWriteBackStep = std::int64_t{2} << 20;
    if (written_ - written_back_ < kWriteBackStep) return true;
    if (!host::start_write_back(fd_, written_back_, written_ - written_back_)) {
        write_failed_ = true;
        return false;
    }
    written_back_ = written_;
    return true;
}

// Room for `more` bytes behind the ones held; at least a chunk beyond the chunk that is written
// as soon as it is full, so that the buffer rarely needs to grow.
void CopyWriter::make_room(std::size_t more) {
    std::size_t capacity = std::max(out_size_ + more, 2 * kWriteChunk);
    auto larger = std::make_unique_for_overwrite<char[]>(capacity);
    // Only the bytes held are copied; the rest of the new buffer is uninitialised and must be
    // written before it is read.
    if (out_size_ > 0) std::memcpy(larger.get(), out_.get(), out_size_);
    out_ = std::move(larger);
    out_capacity_ = capacity;
}

bool CopyWriter::sync() {
    // Bytes still in the buffer are unknown to the system, so they have to be written before the
    // file is synced.
    if (!flush()) return false;
    return host::sync_file(fd_);
}

bool CopyWriter::close() {
    if (fd_ < 0) return false;
    bool ok = flush();
    // close_file stands first so that the file is closed even when the flush failed.
    ok = host::close_file(fd_) && ok && !write_failed_;
    // Keeps the destructor from closing the file again; a second close() gives false.
    fd_ = -1;
    out_size_ = 0;
    return ok;
}

}  // namespace marvolen
