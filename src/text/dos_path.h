// DOS paths: the split of a path into drive, directory, name and extension, and the composition
// of a path from such parts. No part is cut to a DOS length: names and directories are as long
// as the host makes them.
#pragma once

#include <string>
#include <string_view>

namespace marvolen {

inline constexpr std::size_t kMaxDrive = 2;

struct PathParts {
    std::string drive;      // "C:" or empty
    std::string directory;  // up to and including the last separator
    std::string name;       // up to its extension, or the whole name
    std::string extension;  // begins with its dot, or empty
};

bool is_separator(char c);

// Ends a file's name: a blank, tab, CR or line end.
bool ends_file_name(char c);

// Only a colon as second character makes a drive, and only the last separator matters. The
// file's name runs from behind it to its first blank, tab, CR or line end (what follows, such
// as a size or a version behind a name in a log line, is no part of it); the extension begins
// at the last dot inside that name.
PathParts split_path(std::string_view path);

// Composes drive letter and colon, directory with a separator behind it, name, and an extension
// with its dot. Empty parts are left out.
std::string make_path(std::string_view drive, std::string_view directory, std::string_view name,
                      std::string_view extension);

}  // namespace marvolen
