/*
 * Joins a drive and directory with two fixed file names.
 */
#include "filelist/list_paths.h"

#include "text/dos_path.h"

namespace marvolen {

// The order must match ListPaths' fields: swapped, they still compile.
ListPaths list_paths_in(std::string_view drive, std::string_view directory) {
    return {make_path(drive, directory, "FILES", ".BBS"),
            make_path(drive, directory, "FILES", ".BAK")};
}

}  // namespace marvolen
