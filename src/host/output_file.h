// The file a report goes to: named by a path of this host as the user typed it (no DOS path,
// no drive mapping), and replaced whole. The report is written into a new file beside it,
// which is renamed over it once it is complete on disk; a reader sees the old file or the new
// one, never a part.
#pragma once

#include <string>

namespace marvolen::host {

struct OutputCopy {
    int fd = -1;
    std::string copy_path;    // the new file beside the target
    std::string target_path;  // the file it is to replace (a link followed)
};

enum class OutputOpen { ready, not_a_file, failed };

// Creates the new file for `path`, with the permission bits of the file it replaces (a new
// one gets those the process gives new files). What stands at `path` and is not a regular
// file (a directory, a device, a link to nothing) is never replaced: not_a_file. The write,
// sync, close and rename are those of host_files.h; remove_copy takes the copy away again.
OutputOpen create_output_copy(const std::string& path, OutputCopy& copy);

}  // namespace marvolen::host
