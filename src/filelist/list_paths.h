// Where a file area's list lives: FILES.BBS in the area's directory, and FILES.BAK beside it
// for the copy that replaces it.
#pragma once

#include <string>
#include <string_view>

namespace marvolen {

struct ListPaths {
    std::string list_path;
    std::string backup_path;
};

// Composed from the drive and directory of a path as the split yields them; both empty is the
// current directory.
ListPaths list_paths_in(std::string_view drive, std::string_view directory);

}  // namespace marvolen
