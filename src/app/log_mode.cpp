#include "app/log_mode.h"

#include "logscan/log_scanner.h"
#include "text/console.h"
#include "text/string_ops.h"
#include "text/text_file.h"

namespace marvolen {
namespace {

enum class LogResult { scanned, missing, aborted };

LogResult scan_named_log(const Settings& settings, ListLookup& lookup) {
    TextFile log;
    if (!log.open(settings.log_name, TextFile::Mode::read)) {
        say("\n >> Kan " + settings.log_name + " niet vinden \n");
        return LogResult::missing;
    }
    if (scan_log(log, settings.log_name, settings, lookup) == ScanResult::request_list_missing)
        return LogResult::aborted;
    return LogResult::scanned;
}

}  // namespace

ExitCode run_log_mode(Settings& settings, ListLookup& lookup) {
    if (scan_named_log(settings, lookup) == LogResult::aborted) return ExitCode::failure;

    settings.log_name = settings.second_log_name;
    if (equals_ignoring_case(settings.log_name, "geen")) return ExitCode::ok;
    if (scan_named_log(settings, lookup) == LogResult::aborted) return ExitCode::failure;
    return ExitCode::ok;
}

}  // namespace marvolen
