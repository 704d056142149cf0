#include "text/text_reader.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "host/change_reports.h"
#include "host/console.h"
#include "host/faults.h"
#include "text/messages.h"
#include "text/byte_scan.h"

namespace marvolen {
namespace {

constexpr std::size_t kReadChunk = 64 * 1024;

}  // namespace

TextReader::TextReader(TextReader&& other) noexcept { *this = std::move(other); }

TextReader& TextReader::operator=(TextReader&& other) noexcept {
    if (this == &other) return *this;
    if (fd_ >= 0) close();
    fd_ = std::exchange(other.fd_, -1);
    mode_ = other.mode_;
    host_path_ = std::move(other.host_path_);
    in_ = std::move(other.in_);
    in_size_ = std::exchange(other.in_size_, 0);
    in_capacity_ = std::exchange(other.in_capacity_, 0);
    in_at_ = other.in_at_;
    in_offset_ = other.in_offset_;
    at_eof_ = other.at_eof_;
    failed_ = other.failed_;
    last_end_ = other.last_end_;
    copied_piece_ = std::move(other.copied_piece_);
    line_out_ = std::move(other.line_out_);
    ctrl_z_offset_ = other.ctrl_z_offset_;
    locked_ = std::move(other.locked_);
    ends_clean_ = other.ends_clean_;
    locked_out_ = other.locked_out_;
    follower_ = std::exchange(other.follower_, nullptr);
    followed_to_ = other.followed_to_;
    return *this;
}

TextReader::~TextReader() {
    if (fd_ >= 0) close();
}

bool TextReader::open(std::string_view dos_path, Mode mode,
                      const std::optional<host::FileState>& clean_state, host::ReadAhead* ahead) {
    if (fd_ >= 0) close();
    // The paths and the line written keep their room: a list is opened again and again.
    std::string path = std::move(host_path_);
    std::string line_out = std::move(line_out_);
    host::LockedFile locked = std::move(locked_);
    *this = TextReader();
    locked_ = std::move(locked);
    host_path_ = std::move(path);
    host_path_.clear();
    line_out_ = std::move(line_out);
    mode_ = mode;
    if (mode == Mode::read) {
        fd_ = host::open_file(dos_path, host::OpenMode::read, &host_path_);
        return fd_ >= 0;
    }
    const int seconds = lock_wait_seconds();
    const host::LockedFile::Open opened = locked_.open(dos_path, seconds, ahead);
    if (opened != host::LockedFile::Open::opened) {
        locked_out_ = opened == host::LockedFile::Open::busy;
        if (locked_out_) say_error(messages::list_locked(dos_path, seconds));
        return false;
    }
    fd_ = locked_.descriptor();
    host_path_ = locked_.host_path();
    if (!settle(*locked_.state(), clean_state)) {
        close();
        return false;
    }
    return true;
}

bool TextReader::settle(const host::FileState& locked,
                        const std::optional<host::FileState>& clean_state) {
    ends_clean_ = false;
    if (locked == clean_state) {
        ends_clean_ = true;
        return true;
    }

    // A DOS editor may have left a Ctrl-Z as the last byte; updating the file drops it.
    const std::int64_t size = locked.size;
    char last = 0;
    if (size > 0 && host::read_bytes_at(fd_, size - 1, &last, 1) != 1) return false;
    if (size == 0 || last != kCtrlZ) {
        ends_clean_ = true;
        return true;
    }
    // What stands before the dropped one is not known: it may be a Ctrl-Z too.
    return locked_.truncate(size - 1) && locked_.take_state_from_file();
}

bool TextReader::take_state_again(const std::optional<host::FileState>& clean_state,
                                  host::ReadAhead* ahead) {
    if (fd_ < 0 || mode_ != Mode::update) return false;
    in_size_ = 0;
    in_at_ = 0;
    in_offset_ = 0;
    at_eof_ = false;
    failed_ = false;
    last_end_ = LineEnd::none;
    copied_piece_.clear();
    ctrl_z_offset_.reset();
    if (!locked_.take_state_again(ahead) || !settle(*locked_.state(), clean_state)) {
        close();
        return false;
    }
    return true;
}

bool TextReader::check_writes() {
    if (fd_ < 0) return false;
    return mode_ != Mode::update || locked_.check_writes();
}

bool TextReader::replace_with(const std::string& copy_host_path) {
    if (fd_ < 0 || mode_ != Mode::update) return false;
    fd_ = -1;
    return locked_.replace(copy_host_path);
}

bool TextReader::unchanged() const {
    return fd_ >= 0 && mode_ == Mode::update && locked_.unchanged();
}

// Keeps what is not consumed yet and reads the next block right behind it. The block goes to a
// place aligned to 64 bytes: the kernel copies into a buffer that starts a few bytes past a
// page boundary several times slower than into an aligned one. The buffer is never cleared
// first; only the bytes read are ever looked at.
bool TextReader::fill() {
    constexpr std::size_t kAlign = 64;
    const std::size_t have = in_size_ - in_at_;
    const std::int64_t have_offset = in_offset_ + static_cast<std::int64_t>(in_at_);
    follow_up_to(have_offset);
    if (in_capacity_ < have + kAlign + kReadChunk) {
        // Room for a block behind the part of a line that is carried over.
        std::size_t capacity = std::max(have, kReadChunk) + kAlign + kReadChunk;
        auto larger = std::make_unique_for_overwrite<char[]>(capacity);
        if (have > 0) std::memcpy(larger.get(), in_.get() + in_at_, have);
        in_ = std::move(larger);
        in_capacity_ = capacity;
        in_at_ = 0;
    }
    auto base = reinterpret_cast<std::uintptr_t>(in_.get());
    std::size_t start = (kAlign - (base + have) % kAlign) % kAlign;  // the carried part goes here
    if (have > 0 && start != in_at_) std::memmove(in_.get() + start, in_.get() + in_at_, have);
    in_at_ = start;
    in_size_ = start + have;
    in_offset_ = have_offset - static_cast<std::int64_t>(start);
    const std::int64_t next = in_offset_ + static_cast<std::int64_t>(in_size_);
    long got = host::read_bytes_at(fd_, next, in_.get() + in_size_, kReadChunk);
    if (got < 0) return false;
    in_size_ += static_cast<std::size_t>(got);
    if (got == 0) at_eof_ = true;
    return true;
}

ReadResult TextReader::read_piece(std::string& piece, std::size_t capacity) {
    piece.clear();
    last_end_ = LineEnd::none;
    if (fd_ < 0 || failed_) return ReadResult::failed;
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

ReadResult TextReader::read_piece_view(std::string_view& piece, std::size_t capacity) {
    const std::size_t limit = capacity > 0 ? capacity - 1 : 0;
    if (fd_ >= 0 && !failed_ && in_at_ < in_size_) {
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
        if (run < room && *stop == '\r' && run + 1 < have && from[run + 1] == '\n') {
            from[run] = '\n';
            piece = std::string_view(from, run + 1);
            in_at_ += run + 2;
            last_end_ = LineEnd::crlf;
            return ReadResult::piece;
        }
    }
    ReadResult result = read_piece(copied_piece_, capacity);
    piece = copied_piece_;
    return result;
}

std::optional<std::int64_t> TextReader::tell() {
    if (fd_ < 0 || fault_hits(FaultKind::tell)) return std::nullopt;
    return in_offset_ + static_cast<std::int64_t>(in_at_);
}

// Reads and updates go to the stream's own position with positional calls: the write-back of
// a counter is one system call.
bool TextReader::seek(std::int64_t offset) {
    if (fd_ < 0 || offset < 0 || fault_hits(FaultKind::seek)) return false;
    in_size_ = 0;
    in_at_ = 0;
    in_offset_ = offset;
    followed_to_ = offset;
    at_eof_ = false;
    failed_ = false;
    ctrl_z_offset_.reset();
    return true;
}

// What was read ahead of the position is dropped: the file has changed there.
bool TextReader::write_line_as_read(std::string_view piece, LineEnd end) {
    if (fd_ < 0 || mode_ != Mode::update) return false;
    std::string_view content = piece;
    if (!content.empty() && content.back() == '\n') content.remove_suffix(1);
    std::string& bytes = line_out_;
    bytes.assign(content);
    if (end == LineEnd::crlf) bytes += "\r\n";
    if (end == LineEnd::lf) bytes += '\n';
    const std::int64_t at = in_offset_ + static_cast<std::int64_t>(in_at_);
    if (!locked_.write_at(at, bytes)) return false;
    const std::optional<host::FileState>& state = locked_.state();
    if (!bytes.empty() && bytes.back() == kCtrlZ && state &&
        at + static_cast<std::int64_t>(bytes.size()) == state->size)
        ends_clean_ = false;
    in_offset_ = at + static_cast<std::int64_t>(bytes.size());
    in_size_ = 0;
    in_at_ = 0;
    at_eof_ = false;
    return true;
}

bool TextReader::at_data_end() {
    if (fd_ < 0 || failed_) return true;
    if (in_at_ < in_size_) return in_[in_at_] == kCtrlZ;
    if (at_eof_) return true;
    if (!fill()) {
        failed_ = true;
        return true;
    }
    return in_at_ >= in_size_ || in_[in_at_] == kCtrlZ;
}

bool TextReader::holds_at(std::int64_t offset, std::string_view bytes) {
    std::string found(bytes.size(), '\0');
    if (fd_ < 0) return false;
    return host::read_bytes_at(fd_, offset, found.data(), found.size()) ==
               static_cast<long>(bytes.size()) &&
           found == bytes;
}

void TextReader::follow_raw(RawFollower* follower) {
    follower_ = follower;
    followed_to_ = position();
}

void TextReader::follow_up_to(std::int64_t offset) {
    if (follower_ == nullptr || offset <= followed_to_ || followed_to_ < in_offset_) return;
    const auto from = static_cast<std::size_t>(followed_to_ - in_offset_);
    const auto to = std::min(static_cast<std::size_t>(offset - in_offset_), in_size_);
    if (from >= to) return;
    follower_->passed(in_.get() + from, to - from);
    followed_to_ = in_offset_ + static_cast<std::int64_t>(to);
}

long TextReader::read_raw_at(std::int64_t offset, char* into, std::size_t size) {
    if (fd_ < 0) return -1;
    return host::read_bytes_at(fd_, offset, into, size);
}

bool TextReader::close() {
    if (fd_ < 0) return false;
    bool ok = mode_ == Mode::update ? locked_.close() : host::close_file(fd_);
    fd_ = -1;
    return ok;
}

}  // namespace marvolen
