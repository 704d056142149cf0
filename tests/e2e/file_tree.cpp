/*
 * Writes, reads and copies whole directories of files for tests, with a FileTree as the form in
 * memory. The tree functions are loops over write_file and read_file, which work on binary streams
 * so that line ends stay as they are.
 */
#include "file_tree.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace e2e {

void write_file(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write_tree(const fs::path& dir, const FileTree& tree) {
    for (const auto& [path, bytes] : tree) write_file(dir / path, bytes);
}

FileTree read_tree(const fs::path& dir) {
    FileTree tree;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        // The path is made relative lexically, so a link to a file is listed under its own name.
        tree[entry.path().lexically_relative(dir).generic_string()] = read_file(entry.path());
    }
    return tree;
}

void copy_tree(const fs::path& from, const fs::path& to) {
    fs::copy(from, to, fs::copy_options::recursive);
}

}  // namespace e2e
