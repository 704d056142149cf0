// The journal's files, named by host paths as the user typed them (no DOS path, no drive
// mapping): the runs of marvolen only ever add whole lines at the end, several runs at once;
// marvolen-top only reads them, from the start.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace marvolen::host {

// A journal opened for adding lines. Each line goes to the file in one write at its end, as
// the system appends it for every writer of the file (O_APPEND, FILE_APPEND_DATA): lines of
// two runs never mix.
class AppendFile {
public:
    AppendFile() = default;
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;
    ~AppendFile();  // closes a file still open, nothing checked

    // Opens the file, or makes it. Under a lock that only these opens take, an empty file gets
    // `first_line`, and a file whose last line was left without its end (a run stopped in its
    // write, a full disk) gets a line end, so that the lines to come stand whole.
    bool open(const std::string& path, std::string_view first_line);
    // The bytes in one write; a write that put fewer (a full disk) failed.
    bool append(std::string_view line);
    // Synced to disk and closed.
    bool sync_and_close();

private:
    int fd_ = -1;
};

// A journal for reading: "-" is standard input. -1 when it cannot be opened.
int open_for_reading(const std::string& path);
// What one read gave: the bytes got, 0 at the end, -1 on failure.
long read_some(int fd, char* into, std::size_t size);
void close_reading(int fd);

}  // namespace marvolen::host
