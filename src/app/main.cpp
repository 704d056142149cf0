// marvolen: keeps a download counter in every entry of a board's FILES.BBS lists.
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "app/log_mode.h"
#include "app/options.h"
#include "app/settings.h"
#include "app/version.h"
#include "bulk/area_walk.h"
#include "filelist/list_session.h"
#include "host/console.h"
#include "host/dry_run.h"
#include "host/faults.h"
#include "host/host_files.h"
#include "host/stop_signal.h"
#include "text/messages.h"
#include "text/string_ops.h"

using namespace marvolen;

namespace {

// Every text the program reads has a fixed capacity; its storage is had once, here, so that a
// machine short of memory is told so before anything is read or written.
bool obtain_working_storage(ListSession& session, DownloadTarget& target) {
    if (fault_hits(FaultKind::alloc)) return false;
    try {
        session.entry().line.reserve(kListCapacity);
        target.list_path.reserve(144);
        target.backup_path.reserve(144);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool report_settings_failure(const SettingsResult& result) {
    switch (result.status) {
    case SettingsStatus::ok:
        return false;
    case SettingsStatus::not_found:
        say(messages::kSettingsNotFound);
        return true;
    case SettingsStatus::unreadable:
        say(messages::kSettingsUnreadable);
        return true;
    case SettingsStatus::invalid:
        say(std::string(messages::kSettingsInvalid) + std::to_string(result.bad_line));
        return true;
    }
    return true;
}

void print_banner() {
    say(messages::kTitle);
    say(messages::version_line(kVersion));
}

ExitCode run_bulk_mode(BulkRule rule, const Settings& settings, const Options& options) {
    CounterFormat format = settings.format;
    format.from = options.from;
    if (walk_area_list(rule, settings.area_list_name, format) == WalkStatus::area_list_missing)
        return ExitCode::failure;
    flush_output();
    say("\n");
    return ExitCode::ok;
}

constexpr int kUsageError = 2;

// At the end of a dry run: what the real run would have changed.
void report_dry_run() {
    long lists = 0;
    long lines = 0;
    for (const host::WouldChange& change : host::would_change()) {
        say_error(messages::would_change(change.dos_path, change.lines));
        ++lists;
        lines += change.lines;
    }
    say_error(messages::would_change_total(lists, lines));
}

ExitCode run_mode(const Options& options, const Settings& settings, ListSession& session,
                  DownloadTarget& target) {
    switch (options.mode) {
    case RunMode::all:
        return run_bulk_mode(options.from ? BulkRule::convert_counters : BulkRule::add_zero_counters,
                             settings, options);
    case RunMode::strip:
        return run_bulk_mode(options.from ? BulkRule::strip_old_counters : BulkRule::strip_counters,
                             settings, options);
    case RunMode::log: break;
    }
    return run_log_mode(settings, options, session, target);
}

int run(int argc, char** argv) {
    host::prepare_console();
    // The command line is looked at before anything is read or written.
    ParsedOptions parsed = parse_options(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.ok) {
        say_error(parsed.error);
        return kUsageError;
    }
    const Options& options = parsed.options;
    if (options.help) {
        say(messages::kHelp);
        return 0;
    }
    if (options.version) {
        say(messages::version_text(kVersion));
        return 0;
    }
    host::watch_stop_signals();
    ListSession session;
    DownloadTarget target;
    if (!obtain_working_storage(session, target)) {
        say(messages::kOutOfMemory);
        return static_cast<int>(ExitCode::failure);
    }

    Settings settings;
    if (report_settings_failure(read_settings(settings))) return static_cast<int>(ExitCode::failure);
    print_banner();

    if (options.dry_run && !host::start_dry_run(messages::kDryRunCopyFailed)) {
        say_error(messages::kDryRunUnavailable);
        return static_cast<int>(ExitCode::failure);
    }
    ExitCode code = run_mode(options, settings, session, target);
    if (options.dry_run) {
        flush_output();
        report_dry_run();
        host::end_dry_run();
    }
    if (int signal_number = host::stop_signal()) return 128 + signal_number;
    return static_cast<int>(code);
}

}  // namespace

int main(int argc, char** argv) {
    int code;
    try {
        code = run(argc, argv);
    } catch (const std::bad_alloc&) {
        say(messages::kOutOfMemory);
        code = static_cast<int>(ExitCode::failure);
    }
    flush_output();
    // The work is done; a run that could not say so must not pass for a clean one.
    if (output_lost()) {
        say_error(messages::kOutputLost);
        if (code == 0) code = static_cast<int>(ExitCode::failure);
    }
    return code;
}
