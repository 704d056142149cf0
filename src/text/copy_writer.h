// Writing the copy of a list: a new DOS text file, every "\n" written as CR LF, buffered and
// written in whole blocks. Whether the copy is complete on disk is known only after sync() and
// close() both succeed.
#pragma once

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/host_files.h"
#include "text/line_end.h"

namespace marvolen {

class CopyWriter {
public:
    CopyWriter() = default;
    CopyWriter(const CopyWriter&) = delete;
    CopyWriter& operator=(const CopyWriter&) = delete;
    ~CopyWriter();

    // Creates the copy of the list open at `list_fd` as a new file: whatever stood under the
    // name goes first, and the copy has the list's permission bits, owner and attributes from
    // its first byte.
    bool open(std::string_view dos_path, int list_fd);
    bool is_open() const { return fd_ >= 0; }
    const std::string& host_path() const { return host_path_; }

    // Writes `text` with every "\n" as CR LF.
    bool write(std::string_view text);
    // Writes `text` as it stands: no line end in it is translated.
    bool write_unbroken(std::string_view text) {
        if (!buffers(text.size())) return write_unbroken_slowly(text);
        char* at = out_.get() + out_size_;
        if (text.size() >= 4 && text.size() <= 8) {
            // A counter field, as the bulk copies put in at every other line: two moves of
            // four bytes that overlap, rather than a call.
            std::memcpy(at, text.data(), 4);
            std::memcpy(at + text.size() - 4, text.data() + text.size() - 4, 4);
        } else if (!text.empty()) {
            std::memcpy(at, text.data(), text.size());
        }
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

    // Writes a piece as it was read: its characters, then the line end it had on disk.
    bool write_line_as_read(std::string_view piece, LineEnd end);

    bool flush();
    bool sync();
    // Closes; false when buffered data could not be written or the close failed.
    bool close();

private:
    // A copy is written in whole chunks of this size; what is left over waits in the buffer.
    static constexpr std::size_t kWriteChunk = 64 * 1024;

    // Whether `size` more bytes go straight into the buffer: the common case, which the inline
    // writes above take.
    bool buffers(std::size_t size) const {
        return fd_ >= 0 && !write_failed_ && size <= out_capacity_ - out_size_;
    }
    bool write_unbroken_slowly(std::string_view text);
    bool write_line_slowly(std::string_view text);
    bool flush_whole_chunks();
    // After every 2 MiB written, the disk is set to work on them while the copy goes on:
    // the sync at its end then has little left to wait for.
    bool start_write_back();
    void make_room(std::size_t more);

    int fd_ = -1;
    std::string host_path_;
    std::unique_ptr<char[]> out_;  // translated bytes not yet written
    std::size_t out_size_ = 0;
    std::size_t out_capacity_ = 0;
    bool write_failed_ = false;
    std::int64_t written_ = 0;     // bytes handed to the file
    std::int64_t written_back_ = 0;  // of those, bytes whose write-back has been started
};

}  // namespace marvolen
