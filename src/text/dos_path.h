// DOS paths: the split of a path into drive, directory, name and extension with their fixed
// length limits, and the composition of a path from such parts.
#pragma once

#include <string>
#include <string_view>

namespace marvolen {

inline constexpr std::size_t kMaxDrive = 2;
inline constexpr std::size_t kMaxDirectory = 129;
inline constexpr std::size_t kMaxName = 8;
inline constexpr std::size_t kMaxExtension = 4;  // the dot included

struct PathParts {
    std::string drive;      // "C:" or empty
    std::string directory;  // up to and including the last separator
    std::string name;
    std::string extension;  // begins with its dot, or empty
};

bool is_separator(char c);

// Only a colon as second character makes a drive, and only the last separator and the last
// dot matter; every other character, a line end included, is part of a name.
PathParts split_path(std::string_view path);

// Composes drive letter and colon, directory with a separator behind it, name, and an extension
// with its dot. Empty parts are left out.
std::string make_path(std::string_view drive, std::string_view directory, std::string_view name,
                      std::string_view extension);

}  // namespace marvolen
