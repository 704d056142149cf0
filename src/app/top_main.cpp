// marvolen-top: the most downloaded files of a board, from the counters marvolen keeps in its
// FILES.BBS lists, as a bulletin, a table or a web page. It reads the same configuration and
// walks the same area list, and it changes nothing but its own output file.
#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings.h"
#include "app/version.h"
#include "host/console.h"
#include "host/host_files.h"
#include "host/journal_files.h"
#include "host/wall_clock.h"
#include "text/messages.h"
#include "text/text_reader.h"
#include "text/utc_time.h"
#include "top/board_report.h"
#include "top/exclusions.h"
#include "top/journal_report.h"
#include "top/journal_tally.h"
#include "top/report_format.h"
#include "top/report_output.h"
#include "top/top_messages.h"
#include "top/top_options.h"

using namespace marvolen;

namespace {

// The process's exit status. 2 is kept for a command line that cannot be used; what goes wrong
// after that check gives 1.
enum class TopExit { ok = 0, failure = 1, usage = 2 };

int code(TopExit exit) { return static_cast<int>(exit); }

// The length is passed on, since a view need not end in a null character, and a percent sign in a
// path is written as it stands. A failed write goes unreported.
void tell(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); }

// Returns a view into the caller's text, which must outlive it. "full\n\n" gives "full"; a text of
// line ends alone gives an empty view.
std::string_view without_line_end(std::string_view text) {
    while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    return text;
}

// The configuration's messages are marvolen's own, on standard error: standard output is the
// report's.
bool report_settings_failure(const SettingsResult& result) {
    switch (result.status) {
    case SettingsStatus::ok:
        return false;
    case SettingsStatus::not_found:
        tell(top_messages::complaint(messages::kSettingsNotFound));
        return true;
    case SettingsStatus::unreadable:
        tell(top_messages::complaint(messages::kSettingsUnreadable));
        return true;
    case SettingsStatus::invalid:
        tell(top_messages::complaint(std::string(messages::kSettingsInvalid) +
                                     std::to_string(result.bad_line)));
        return true;
    }
    // Each case above returns, so only a value outside the enumeration gets here; it counts as a
    // failure and ends the run.
    return true;
}

// The files add up in one set. The first that cannot be read ends the run, so no report appears
// with files in it that were meant to be left out.
bool read_exclusions(const TopOptions& options, Exclusions& exclusions) {
    for (const std::string& path : options.exclusion_files) {
        switch (exclusions.read(path)) {
        case ExclusionsRead::done:
            // Goes on with the next file of the for loop, not with the switch.
            continue;
        case ExclusionsRead::not_found:
            tell(top_messages::exclusions_missing(path));
            return false;
        case ExclusionsRead::failed:
            tell(top_messages::exclusions_unreadable(path));
            return false;
        }
    }
    return true;
}

// Handed to the board readers as a callback. It returns nothing, and run() keeps no note of it, so
// a list in trouble does not change the exit status.
void tell_list_trouble(std::string_view list_path, ListTrouble trouble) {
    if (trouble == ListTrouble::not_found)
        tell(top_messages::list_missing(list_path));
    else
        tell(top_messages::list_unreadable(list_path));
}

TopExit write_report(const TopOptions& options, std::string_view report) {
    if (!options.output_file) {
        if (write_to_standard_output(report) == OutputStatus::done) return TopExit::ok;
        tell(top_messages::kStdoutFailed);
        return TopExit::failure;
    }
    const std::string& path = *options.output_file;
    switch (write_to_file(path, report)) {
    case OutputStatus::done:
        return TopExit::ok;
    case OutputStatus::not_a_file:
        tell(top_messages::output_not_a_file(path));
        break;
    case OutputStatus::create_failed:
        tell(top_messages::output_not_created(path));
        break;
    case OutputStatus::write_failed:
        tell(top_messages::output_not_written(path));
        break;
    case OutputStatus::rename_failed:
        tell(top_messages::output_not_renamed(path));
        break;
    }
    // The failed cases above break out to here once their message is told.
    return TopExit::failure;
}

// Every journal in the order given, into one tally; false, told, when one cannot be read.
bool read_journals(const TopOptions& options, JournalTally& tally) {
    // One buffer of 1,048,576 bytes serves all the journals in turn.
    std::vector<char> buffer(1 << 20);
    for (const std::string& path : options.journals) {
        const int fd = host::open_for_reading(path);
        if (fd < 0) {
            tell(top_messages::journal_missing(path));
            return false;
        }
        // Declared outside the loop because its last value is needed behind it: 0 is the end of
        // the journal, a negative value a failed read.
        long got;
        while ((got = host::read_some(fd, buffer.data(), buffer.size())) > 0)
            tally.add(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
        // Closed before the result is looked at, so a failed read gives its descriptor back too.
        host::close_reading(fd);
        if (got < 0) {
            tell(top_messages::journal_unreadable(path));
            return false;
        }
        // A piece ends where the read did, not at a line end, so the tally has to be told where a
        // journal stops before the next one's bytes follow.
        tally.end_of_journal();
    }
    // Told once, as the sum over all journals, and no reason to fail: the report is still made.
    if (tally.damaged() != 0) tell(top_messages::journal_damaged(tally.damaged()));
    return true;
}

// Help and version were asked for: they go to standard output, and only there.
TopExit print(std::string_view text) {
    if (write_to_standard_output(text) == OutputStatus::done) return TopExit::ok;
    tell(top_messages::kStdoutFailed);
    return TopExit::failure;
}

// Output comes last: a failure on the way returns before write_report(), so an earlier report file
// is left as it was.
TopExit run(int argc, char** argv) {
    host::prepare_console();
    // The whole command line is checked before anything is read.
    TopParsedOptions parsed = parse_top_options(argc, argv);
    if (!parsed.complaint.empty()) {
        tell(parsed.complaint);
        tell(top_messages::kHelpHint);
        return TopExit::usage;
    }
    const TopOptions& options = parsed.options;
    // Answered before the configuration is read, so both work without one; help wins when both are
    // given.
    if (options.help) return print(std::string(top_messages::kHelp));
    if (options.version) return print(top_messages::version_text(kVersion));

    Settings settings;
    if (report_settings_failure(read_settings(settings))) return TopExit::failure;
    Exclusions exclusions;
    if (!read_exclusions(options, exclusions)) return TopExit::failure;

    TextReader area_list;
    if (!area_list.open(settings.area_list_name)) {
        tell(top_messages::area_list_missing(settings.area_list_name));
        return TopExit::failure;
    }
    TopReport report;
    BoardRead read = BoardRead::done;
    // Without journals the figures come from the counters in the lists, otherwise from the tally
    // of the journals.
    if (options.journals.empty()) {
        read = read_board(area_list, settings.area_list_name, settings.format, exclusions,
                          options.count, report, tell_list_trouble);
    } else {
        // Whole days since 1970 in UTC. The clock is read once, so the tally and the report's
        // period agree even when midnight passes while the journals are read.
        const std::int64_t today = host::utc_now() / kSecondsPerDay;
        JournalTally tally(report_period(options, today));
        if (!read_journals(options, tally)) return TopExit::failure;
        report.period = report_period(options, today);
        read = read_journal_board(tally, area_list, settings.area_list_name, settings.format,
                                  exclusions, options.count, report, tell_list_trouble);
    }
    // Not the end of the run: the report is written with what it holds, and the exit status then
    // depends on that write alone.
    if (read == BoardRead::area_list_failed)
        tell(top_messages::area_list_unreadable(settings.area_list_name));
    return write_report(options, render_report(report, options.format, options.code_page));
}

}  // namespace

int main(int argc, char** argv) {
    set_program_name("marvolen-top");
    try {
        return code(run(argc, argv));
    } catch (const std::bad_alloc&) {
        // The message's own line end is taken off before complaint() builds its text around it.
        tell(top_messages::complaint(without_line_end(messages::kOutOfMemory)));
        return code(TopExit::failure);
    }
}
