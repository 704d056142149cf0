// DOS paths never leave their drive: ".." stops at the root, as on DOS, and a path without a
// drive stays below the current directory whether or not it begins with a separator. Both
// hosts turn the part of a path behind its drive into this form before they touch a file.
#pragma once

#include <string>
#include <string_view>

namespace marvolen::host {

// `rest` with "." and ".." worked out and no separator at its start, its parts joined by
// `separator`; a separator at its end stays. Backslashes and slashes both separate.
std::string contained_path(std::string_view rest, char separator);

}  // namespace marvolen::host
