/*
 * Makes a uniquely named directory and removes its whole tree on destruction unless keep() was
 * called.
 */
#include "scratch_dir.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unistd.h>

namespace e2e {

ScratchDir::ScratchDir(std::string_view name) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base ? base : "/tmp") + "/" + std::string(name) + "-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so pattern holds the real path afterwards.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a directory like " + pattern);
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    if (keep_) return;
    std::error_code ignored;  // a destructor has no one to tell
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace e2e
