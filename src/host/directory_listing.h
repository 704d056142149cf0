// The names in a directory as DOS looks them up, without regard to the case of A-Z. A run reads
// a directory's names once and again only when the directory has changed since, so that a name
// looked up many times in a large directory costs one look at the directory's state each time.
// For a POSIX host; Windows finds names regardless of case itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace marvolen::host {

// The first name in byte order in `directory` (a host path; empty for the current directory)
// that equals `part` ignoring the case of A-Z; nothing when none does or the directory cannot
// be read.
std::optional<std::string> find_ignoring_case(const std::string& directory, std::string_view part);

}  // namespace marvolen::host
