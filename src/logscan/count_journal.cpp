/*
 * Passes each landed count to the report and then, if the scan has a journal, to that as a record
 * drawn from the scan context.
 */
#include "logscan/count_journal.h"

#include "filelist/entry_line.h"
#include "filelist/line_edit.h"
#include "logscan/scan_context.h"

namespace marvolen {
namespace {

// The counter of the entry line a count in place has just written back.
unsigned count_in_place(const FoundEntry& entry, const CounterFormat& format) {
    std::string_view text = split_line_end(entry.line).text;
    return format.value_at(text, field_place(text, entry.name_length));
}

}  // namespace

void count_landed(ScanContext& context, ListCount how) {
    context.report.counted(how);
    if (context.journal == nullptr) return;
    const bool inserted = how == ListCount::counted_by_insertion;
    // The record holds only views, so this named string must outlive the call to the journal.
    const std::string file = file_path(context.target);
    LandedCount count{context.log_name,
                      context.line_offset,
                      file,
                      context.target.list_path,
                      inserted ? 1u : count_in_place(context.session.entry(), context.format),
                      inserted};
    // A refusal only sets the flag; a later success does not clear it.
    if (!context.journal->record(count)) context.journal_failed = true;
}

}  // namespace marvolen
