// One download that a log line reports with the file's path: the entry looked up in the list
// of the file's directory, and counted there.
#pragma once

#include <cstddef>
#include <string_view>

#include "logscan/scan_context.h"

namespace marvolen {

// `path` as the log line gives it, up to where its format ends it.
void record_download(std::string_view path, ScanContext& context);

}  // namespace marvolen
