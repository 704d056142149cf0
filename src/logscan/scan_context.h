// What the log scanning needs to count a download: the counter format, the request-path list
// for names without a directory, the run's session with the lists, the target that each
// download sets anew, and the report of what became of every download; with a journal, where in which log the line being
// scanned stands.
#pragma once

#include <string>
#include <cstdint>
#include <string_view>

#include "filelist/counter_format.h"
#include "filelist/list_lookup.h"
#include "logscan/count_journal.h"
#include "logscan/scan_report.h"

namespace marvolen {

struct ScanContext {
    const CounterFormat& format;
    std::string_view request_list_name;
    ListSession& session;
    ScanReport& report;
    DownloadTarget& target;  // of the download in hand
    // A download of the piece in hand that was not counted for a reason that may pass (a write
    // that failed, a list locked or not writable): its path and why. A log counted once waits
    // there for a later run.
    std::string waiting_path{};
    Miss waiting_why = Miss::none;

    CountJournal* journal = nullptr;  // told every count that landed, when the run keeps one
    std::string_view log_name{};      // of the log being scanned
    std::int64_t line_offset = 0;     // of the log line being scanned
    bool journal_failed = false;      // a count could not be journalled: nothing more is counted
    // A log line as it was read, kept aside by a recogniser that cuts it: its room is kept from
    // line to line.
    std::string piece_as_read{};

    bool halted() const { return journal_failed; }
};

// Whether a download not counted for this reason may be counted by a later run.
inline bool may_pass(Miss why) {
    return why == Miss::failed || why == Miss::locked || why == Miss::not_writable;
}

inline void note_if_waiting(ScanContext& context, std::string_view path, Miss why) {
    if (!may_pass(why) || context.waiting_why != Miss::none) return;
    context.waiting_path.assign(path);
    context.waiting_why = why;
}

}  // namespace marvolen
