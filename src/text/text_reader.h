// A DOS text file opened for reading: a piece reader over a descriptor of its own.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "text/piece_reader.h"

namespace marvolen {

class TextReader : public PieceReader {
public:
    // A file this reader had open is closed first.
    bool open(std::string_view dos_path);
    bool is_open() const { return file_.fd >= 0; }
    const std::string& host_path() const { return host_path_; }
    int descriptor() const { return file_.fd; }
    bool close();

private:
    // The descriptor, closed with the reader.
    struct Descriptor {
        int fd = -1;
        Descriptor() = default;
        explicit Descriptor(int descriptor) : fd(descriptor) {}
        Descriptor(Descriptor&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
        Descriptor& operator=(Descriptor&& other) noexcept;
        ~Descriptor() { close(); }
        bool close();
    };

    Descriptor file_;
    std::string host_path_;
};

}  // namespace marvolen
