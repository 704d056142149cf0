/*
 * Runs the scanner over the configured logs and turns what became of each into one exit code.
 * run_log_mode readies the positions, the journal and the scan context, then takes one of two
 * paths: scan_both_logs, or with --once scan_logs_once, which passes each reading to scan_reading.
 * The context goes from log to log, and a journal failure or the path a log waits for is read back
 * from it. The journal is finished after the last scan, whichever path was taken.
 */
#include "app/log_mode.h"

#include <optional>
#include <string>
#include <vector>

#include "app/journal.h"
#include "app/log_positions.h"
#include "host/console.h"
#include "logscan/log_scanner.h"
#include "text/messages.h"
#include "text/string_ops.h"
#include "text/text_reader.h"

namespace marvolen {
namespace {

// After missing or scanned the run goes on to the next log; aborted ends it with a failure,
// stopped ends it with success.
enum class LogResult { scanned, missing, aborted, stopped };

LogResult scan_named_log(const std::string& log_name, ScanContext& context) {
    TextReader log;
    if (!log.open(log_name)) {
        say(messages::missing_file(log_name));
        return LogResult::missing;
    }
    switch (scan_log(log, log_name, context)) {
    case ScanResult::request_list_missing:
    case ScanResult::journal_failed: return LogResult::aborted;
    case ScanResult::stopped: return LogResult::stopped;
    // No positions are passed to scan_log here, so there is no progress to keep, and these three
    // results all count as a log scanned.
    case ScanResult::finished:
    case ScanResult::waiting:
    case ScanResult::progress_lost: break;
    }
    return LogResult::scanned;
}

ExitCode scan_both_logs(const Settings& settings, ScanContext& context) {
    LogResult first = scan_named_log(settings.log_name, context);
    if (first == LogResult::aborted) return ExitCode::failure;
    if (first == LogResult::stopped) return ExitCode::ok;

    if (equals_ignoring_case(settings.second_log_name, "geen")) return ExitCode::ok;
    // A second log that is missing has been reported by now and leaves the exit code at ok, as a
    // missing first log does.
    if (scan_named_log(settings.second_log_name, context) == LogResult::aborted)
        return ExitCode::failure;
    return ExitCode::ok;
}

// With --once: what became of one file read for a log.
enum class ReadingEnd { done, waits, ends_run, state_lost };

// Scans one file of a log and tells the caller how far the run may go on. code is set to failure
// or left alone, never set back to ok, so a failure in an earlier log survives a later log that
// goes well.
ReadingEnd scan_reading(const LogReading& reading, ScanContext& context,
                        LogPositions& positions, ExitCode& code) {
    if (!positions.begin(reading)) {
        say(messages::reading_log(reading.name));
        say("\n\n");
        say_error(messages::log_waits(reading.name, positions.counted(), messages::kLogUnreadable));
        code = ExitCode::failure;
        return ReadingEnd::waits;
    }
    TextReader& log = *reading.reader;
    switch (scan_log(log, reading.name, context, &positions)) {
    case ScanResult::finished: break;
    case ScanResult::waiting:
        say_error(messages::log_waits(reading.name, positions.counted(),
                                      context.waiting_path + ": " +
                                          std::string(miss_reason(context.waiting_why))));
        code = ExitCode::failure;
        return ReadingEnd::waits;
    case ScanResult::progress_lost:
        say_error(messages::kPositionsUpdateFailed);
        code = ExitCode::failure;
        return ReadingEnd::state_lost;
    case ScanResult::request_list_missing:
    case ScanResult::journal_failed: code = ExitCode::failure; return ReadingEnd::ends_run;
    case ScanResult::stopped: return ReadingEnd::ends_run;
    }
    // A scan can come back as finished because reading failed. This test must stay ahead of
    // read_to_end, or an old file read only in part would be marked as read to its end.
    if (log.read_failed()) {
        say_error(messages::log_waits(reading.name, positions.counted(), messages::kLogUnreadable));
        code = ExitCode::failure;
        return ReadingEnd::waits;
    }
    if (reading.old_file && log.at_data_end()) positions.read_to_end();
    return ReadingEnd::done;
}

// Every log is opened first: the state of all of them is on disk before a download is
// counted. A log is read once however many names it has in the configuration; a log that
// waits for a later run at one line is read no further, and the run goes on with the next.
ExitCode scan_logs_once(const std::vector<std::string>& names, ScanContext& context,
                        LogPositions& positions) {
    std::vector<TextReader> logs(names.size());
    // A failed open is not acted on here; the entry keeps its index, so that logs[i] still belongs
    // to names[i], and is_open tells it apart in the loop below.
    for (std::size_t i = 0; i < names.size(); ++i) logs[i].open(names[i]);
    if (!positions.prepare(names, logs)) {
        say_error(messages::kPositionsNotWritten);
        return ExitCode::failure;
    }
    ExitCode code = ExitCode::ok;
    ReadingEnd end = ReadingEnd::done;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // A log that waits does not stop this loop; only the end of the run or lost state does, as
        // going on after lost state would count downloads whose progress is not kept.
        if (end == ReadingEnd::ends_run || end == ReadingEnd::state_lost) break;
        if (!logs[i].is_open()) {
            say(messages::missing_file(names[i]));
            continue;
        }
        if (auto first = positions.same_file_as(i)) {
            say_error(messages::same_log(names[i], names[*first]));
            continue;
        }
        for (const LogReading& reading : positions.readings(i)) {
            end = scan_reading(reading, context, positions, code);
            // Leaves only the readings of this log: what comes after a reading that waits is held
            // back, so that the next run can take it up in order.
            if (end != ReadingEnd::done) break;
        }
    }
    // After a write that failed, the state is written whole once more, and said no more of.
    if (!positions.finish() && end != ReadingEnd::state_lost) {
        // finish stands first in the condition and so runs after lost state too; only this second
        // message is held back, the code being a failure already.
        say_error(messages::kPositionsNotFinished);
        code = ExitCode::failure;
    }
    return code;
}

}  // namespace

ExitCode run_log_mode(const Settings& settings, const Options& options, ListSession& session,
                      DownloadTarget& target) {
    // Filled only with --once; whether it holds a value later chooses between the two ways of
    // scanning.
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
    // Opened before any log is scanned, so that a journal that cannot be written stops the run
    // before a download is counted.
    if (journalled && !journal.open(options.journal)) {
        say_error(messages::journal_not_opened(options.journal));
        return ExitCode::failure;
    }
    ScanReport report(options.verbose);
    ScanContext context{settings.format, settings.request_list_name, session, report, target};
    if (journalled) context.journal = &journal;
    std::vector<std::string> names = {settings.log_name};
    if (!equals_ignoring_case(settings.second_log_name, "geen"))
        names.push_back(settings.second_log_name);
    ExitCode code = positions ? scan_logs_once(names, context, *positions)
                              : scan_both_logs(settings, context);
    if (context.journal_failed) {
        // Output still held back goes out ahead of the error. The result of finish is not looked
        // at here, because the journal has already failed and the code is a failure either way.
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
