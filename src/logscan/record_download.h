// One download that a log line reports with the file's path: the entry looked up in the list
// of the file's directory, and counted there.
#pragma once

#include <cstddef>
#include <string_view>

#include "logscan/scan_context.h"

namespace marvolen {

// `piece` holds the log piece; the path begins one character after `before_name`.
void record_download(std::string_view piece, std::size_t before_name, ScanContext& context);

}  // namespace marvolen
