// Where the report goes: standard output, or a file that it replaces whole.
#pragma once

#include <string>
#include <string_view>

namespace marvolen {

enum class OutputStatus { done, not_a_file, create_failed, write_failed, rename_failed };

// Every byte, or failed: a full disk or a closed pipe is a failure.
OutputStatus write_to_standard_output(std::string_view report);

// The report in a new file beside `path`, written, synced and closed, then renamed over the
// file at `path`. On any failure the new file goes again and the old one stays as it was.
OutputStatus write_to_file(const std::string& path, std::string_view report);

}  // namespace marvolen
