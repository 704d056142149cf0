// Files of a board as exact bytes, for the tests that lay out and read back a board themselves.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "harness.h"

namespace e2e {

// Makes the parent directories too; throws when the bytes cannot be written.
void write_file(const std::filesystem::path& path, std::string_view bytes);
// Empty when the file cannot be read.
std::string read_file(const std::filesystem::path& path);

void write_tree(const std::filesystem::path& dir, const FileTree& tree);
// Every regular file below the directory, by its path relative to it (with "/").
FileTree read_tree(const std::filesystem::path& dir);

// Copies the directory with everything in it to `to`, which must not exist yet.
void copy_tree(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace e2e
