/*
 * Sends the finished report to standard output or, by way of a new copy, to a named file. Both
 * routes write through host::write_bytes and turn its result into an OutputStatus. For a file the
 * order is write, sync, close and then replace, so the target is touched only once the copy is
 * complete.
 */
#include "top/report_output.h"

#include "host/host_files.h"
#include "host/output_file.h"

namespace marvolen {

OutputStatus write_to_standard_output(std::string_view report) {
    host::prepare_console();
    constexpr int kStandardOutput = 1;
    if (!host::write_bytes(kStandardOutput, report.data(), report.size()))
        return OutputStatus::write_failed;
    return OutputStatus::done;
}

OutputStatus write_to_file(const std::string& path, std::string_view report) {
    host::OutputCopy copy;
    switch (host::create_output_copy(path, copy)) {
    case host::OutputOpen::ready:
        break;
    case host::OutputOpen::not_a_file:
        return OutputStatus::not_a_file;
    case host::OutputOpen::failed:
        return OutputStatus::create_failed;
    }
    // A failed write skips the sync, and either failure ends as write_failed.
    const bool written = host::write_bytes(copy.fd, report.data(), report.size()) &&
                         host::sync_file(copy.fd);
    // The copy is closed either way; only a copy whose close succeeded is complete.
    const bool closed = host::close_file(copy.fd);
    if (!written || !closed) {
        host::remove_copy(copy.copy_path);
        return OutputStatus::write_failed;
    }
    if (!host::replace(copy.copy_path, copy.target_path)) {
        host::remove_copy(copy.copy_path);
        return OutputStatus::rename_failed;
    }
    return OutputStatus::done;
}

}  // namespace marvolen
