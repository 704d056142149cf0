#include "app/log_mode.h"

#include <optional>

#include "app/journal.h"
#include "app/log_positions.h"
#include "host/console.h"
#include "logscan/log_scanner.h"
#include "text/messages.h"
#include "text/string_ops.h"
#include "text/text_reader.h"

namespace marvolen {
namespace {

enum class LogResult { scanned, missing, aborted, stopped };

LogResult scan_named_log(const std::string& log_name, ScanContext& context,
                         LogPositions* positions) {
    TextReader log;
    if (!log.open(log_name, TextReader::Mode::read)) {
        say(messages::missing_file(log_name));
        return LogResult::missing;
    }
    if (positions != nullptr) {
        const std::int64_t start = positions->begin(log_name, log);
        if (start > 0 && !log.seek(start)) return LogResult::scanned;
    }
    ScanResult scanned = scan_log(log, log_name, context, positions);
    if (positions != nullptr) positions->finish();
    switch (scanned) {
    case ScanResult::request_list_missing:
    case ScanResult::journal_failed: return LogResult::aborted;
    case ScanResult::stopped: return LogResult::stopped;
    case ScanResult::finished: break;
    }
    return LogResult::scanned;
}

ExitCode scan_both_logs(const Settings& settings, ScanContext& context,
                        LogPositions* positions) {
    LogResult first = scan_named_log(settings.log_name, context, positions);
    if (first == LogResult::aborted) return ExitCode::failure;
    if (first == LogResult::stopped) return ExitCode::ok;

    if (equals_ignoring_case(settings.second_log_name, "geen")) return ExitCode::ok;
    if (scan_named_log(settings.second_log_name, context, positions) == LogResult::aborted)
        return ExitCode::failure;
    return ExitCode::ok;
}

}  // namespace

ExitCode run_log_mode(const Settings& settings, const Options& options, ListLookup& lookup) {
    std::optional<LogPositions> positions;
    if (options.once) {
        positions.emplace();
        switch (positions->open(options.dry_run)) {
        case PositionsStatus::ready: break;
        case PositionsStatus::locked: say_error(messages::kPositionsLocked); return ExitCode::failure;
        case PositionsStatus::failed: say_error(messages::kPositionsFailed); return ExitCode::failure;
        }
    }
    // A dry run journals nothing: it counts nothing.
    Journal journal;
    const bool journalled = !options.journal.empty() && !options.dry_run;
    if (journalled && !journal.open(options.journal)) {
        say_error(messages::journal_not_opened(options.journal));
        return ExitCode::failure;
    }
    ScanReport report(options.verbose);
    ScanContext context{settings.format, settings.request_list_name, lookup, report};
    if (journalled) context.journal = &journal;
    ExitCode code = scan_both_logs(settings, context, positions ? &*positions : nullptr);
    if (context.journal_failed) {
        flush_output();
        say_error(messages::journal_not_written(options.journal));
        journal.finish();
        code = ExitCode::failure;
    } else if (!journal.finish()) {
        say_error(messages::journal_not_synced(options.journal));
        code = ExitCode::failure;
    }
    if (options.verbose) say_error(report.summary());
    return code;
}

}  // namespace marvolen
