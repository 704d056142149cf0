#include "app/log_mode.h"

#include "host/console.h"
#include "logscan/log_scanner.h"
#include "text/messages.h"
#include "text/string_ops.h"
#include "text/text_reader.h"

namespace marvolen {
namespace {

enum class LogResult { scanned, missing, aborted, stopped };

LogResult scan_named_log(const std::string& log_name, ScanContext& context) {
    TextReader log;
    if (!log.open(log_name, TextReader::Mode::read)) {
        say(messages::missing_file(log_name));
        return LogResult::missing;
    }
    switch (scan_log(log, log_name, context)) {
    case ScanResult::request_list_missing: return LogResult::aborted;
    case ScanResult::stopped: return LogResult::stopped;
    case ScanResult::finished: break;
    }
    return LogResult::scanned;
}

}  // namespace

ExitCode run_log_mode(const Settings& settings, ListLookup& lookup) {
    ScanContext context{settings.format, settings.request_list_name, lookup};
    LogResult first = scan_named_log(settings.log_name, context);
    if (first == LogResult::aborted) return ExitCode::failure;
    if (first == LogResult::stopped) return ExitCode::ok;

    if (equals_ignoring_case(settings.second_log_name, "geen")) return ExitCode::ok;
    if (scan_named_log(settings.second_log_name, context) == LogResult::aborted)
        return ExitCode::failure;
    return ExitCode::ok;
}

}  // namespace marvolen
