#include "text/text_file.h"

#include <utility>

#include "text/faults.h"

namespace marvolen {
namespace {

constexpr std::size_t kReadChunk = 64 * 1024;
constexpr std::size_t kWriteChunk = 64 * 1024;
constexpr char kCtrlZ = 26;

}  // namespace

TextFile::TextFile(TextFile&& other) noexcept { *this = std::move(other); }

TextFile& TextFile::operator=(TextFile&& other) noexcept {
    if (this == &other) return *this;
    if (fd_ >= 0) close();
    fd_ = std::exchange(other.fd_, -1);
    mode_ = other.mode_;
    host_path_ = std::move(other.host_path_);
    in_ = std::move(other.in_);
    in_at_ = other.in_at_;
    in_offset_ = other.in_offset_;
    at_eof_ = other.at_eof_;
    failed_ = other.failed_;
    last_end_ = other.last_end_;
    out_ = std::move(other.out_);
    write_failed_ = other.write_failed_;
    return *this;
}

TextFile::~TextFile() {
    if (fd_ >= 0) close();
}

bool TextFile::open(std::string_view dos_path, Mode mode) {
    if (fd_ >= 0) close();
    *this = TextFile();
    fd_ = host::open_file(dos_path, mode, &host_path_);
    if (fd_ < 0) return false;
    mode_ = mode;
    if (mode != Mode::update) return true;

    // A DOS editor may have left a Ctrl-Z as the last byte; updating the file drops it.
    auto size = host::file_size(fd_);
    char last = 0;
    bool ok = size.has_value();
    if (ok && *size > 0) ok = host::read_byte_at(fd_, *size - 1, last);
    if (ok && *size > 0 && last == kCtrlZ) ok = host::truncate_file(fd_, *size - 1);
    if (!ok) {
        host::close_file(fd_);
        fd_ = -1;
    }
    return ok;
}

bool TextFile::fill() {
    in_.erase(0, in_at_);
    in_offset_ += static_cast<std::int64_t>(in_at_);
    in_at_ = 0;
    std::size_t have = in_.size();
    in_.resize(have + kReadChunk);
    long got = host::read_bytes(fd_, in_.data() + have, kReadChunk);
    if (got < 0) {
        in_.resize(have);
        return false;
    }
    in_.resize(have + static_cast<std::size_t>(got));
    if (got == 0) at_eof_ = true;
    return true;
}

ReadResult TextFile::read_piece(std::string& piece, std::size_t capacity) {
    piece.clear();
    last_end_ = LineEnd::none;
    if (fd_ < 0 || failed_) return ReadResult::failed;
    const std::size_t limit = capacity > 0 ? capacity - 1 : 0;

    while (piece.size() < limit) {
        if (in_at_ >= in_.size()) {
            if (at_eof_) break;
            if (!fill()) {
                failed_ = true;
                return ReadResult::failed;
            }
            continue;
        }
        // Copy the plain run up to the next character that needs a look.
        const char* from = in_.data() + in_at_;
        std::size_t room = std::min(in_.size() - in_at_, limit - piece.size());
        std::size_t run = 0;
        while (run < room && from[run] != '\n' && from[run] != '\r' && from[run] != kCtrlZ) ++run;
        piece.append(from, run);
        in_at_ += run;
        if (run == room) continue;

        char c = in_[in_at_];
        if (c == kCtrlZ) {
            at_eof_ = true;
            in_.resize(in_at_);
            break;
        }
        if (c == '\n') {
            piece += '\n';
            ++in_at_;
            last_end_ = LineEnd::lf;
            return ReadResult::piece;
        }
        // A CR: one "\n" together with a following LF, a character of its own otherwise.
        if (in_at_ + 1 >= in_.size() && !at_eof_) {
            if (!fill()) {
                failed_ = true;
                return ReadResult::failed;
            }
            continue;
        }
        if (in_at_ + 1 < in_.size() && in_[in_at_ + 1] == '\n') {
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

std::optional<std::int64_t> TextFile::tell() {
    if (fd_ < 0 || fault_hits(FaultKind::tell)) return std::nullopt;
    return in_offset_ + static_cast<std::int64_t>(in_at_);
}

bool TextFile::seek(std::int64_t offset) {
    if (fd_ < 0 || !flush()) return false;
    if (!host::seek_to(fd_, offset)) return false;
    in_.clear();
    in_at_ = 0;
    in_offset_ = offset;
    at_eof_ = false;
    failed_ = false;
    return true;
}

bool TextFile::put(std::string_view bytes) {
    if (fd_ < 0 || write_failed_) return false;
    if (mode_ == Mode::update) {
        // Updates go straight to the file, at the position the last seek set.
        if (!host::write_bytes(fd_, bytes.data(), bytes.size())) return false;
        in_offset_ += static_cast<std::int64_t>(bytes.size());
        return true;
    }
    out_ += bytes;
    if (out_.size() >= kWriteChunk) return flush();
    return true;
}

bool TextFile::write(std::string_view text) {
    if (mode_ == Mode::update) {
        std::string translated;
        for (char c : text) {
            if (c == '\n') translated += '\r';
            translated += c;
        }
        return put(translated);
    }
    if (fd_ < 0 || write_failed_) return false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t nl = text.find('\n', start);
        if (nl == std::string_view::npos) {
            out_.append(text.substr(start));
            break;
        }
        out_.append(text.substr(start, nl - start));
        out_.append("\r\n");
        start = nl + 1;
    }
    if (out_.size() >= kWriteChunk) return flush();
    return true;
}

bool TextFile::write_line_as_read(std::string_view piece, LineEnd end) {
    std::string_view content = piece;
    if (!content.empty() && content.back() == '\n') content.remove_suffix(1);
    std::string bytes(content);
    if (end == LineEnd::crlf) bytes += "\r\n";
    if (end == LineEnd::lf) bytes += '\n';
    return put(bytes);
}

bool TextFile::flush() {
    if (fd_ < 0) return false;
    if (write_failed_) return false;
    if (out_.empty()) return true;
    if (fault_hits(FaultKind::flush) || !host::write_bytes(fd_, out_.data(), out_.size())) {
        write_failed_ = true;
        return false;
    }
    out_.clear();
    return true;
}

bool TextFile::sync() {
    if (!flush()) return false;
    return host::sync_file(fd_);
}

std::optional<host::PermissionBits> TextFile::permission_bits() const {
    if (fd_ < 0) return std::nullopt;
    return host::permission_bits(fd_);
}

bool TextFile::set_permission_bits(host::PermissionBits bits) {
    return fd_ >= 0 && host::set_permission_bits(fd_, bits);
}

bool TextFile::close() {
    if (fd_ < 0) return false;
    bool ok = mode_ != Mode::write || flush();
    ok = host::close_file(fd_) && ok && !write_failed_;
    fd_ = -1;
    out_.clear();
    return ok;
}

}  // namespace marvolen
