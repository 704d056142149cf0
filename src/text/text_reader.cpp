/*
 * Ties one host descriptor to the piece reader: open starts the reader on a fresh descriptor, and
 * close stops it before the descriptor goes.
 */
#include "text/text_reader.h"

#include "host/host_files.h"

namespace marvolen {

TextReader::Descriptor& TextReader::Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        close();
        fd = std::exchange(other.fd, -1);
    }
    return *this;
}

bool TextReader::Descriptor::close() {
    // fd becomes -1 in the same step, so a repeated close returns false and closes nothing.
    return fd >= 0 && host::close_file(std::exchange(fd, -1));
}

bool TextReader::open(std::string_view dos_path) {
    close();
    host_path_.clear();
    file_ = Descriptor(host::open_file(dos_path, host::OpenMode::read, &host_path_));
    if (!is_open()) return false;
    start(file_.fd);
    return true;
}

bool TextReader::close() {
    stop();
    return file_.close();
}

}  // namespace marvolen
