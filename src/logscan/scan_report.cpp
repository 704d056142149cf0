/*
 * Keeps the four tallies of a run and turns a miss into its message. The tallies rise whether or
 * not the run is verbose, so summary() gives the same numbers either way; only the lines on
 * standard error depend on it.
 */
#include "logscan/scan_report.h"

#include "host/console.h"
#include "text/messages.h"

namespace marvolen {

std::string_view miss_reason(Miss why) {
    switch (why) {
    case Miss::no_list: return messages::kMissNoList;
    case Miss::drive_unmapped: return messages::kMissDriveUnmapped;
    case Miss::not_writable: return messages::kMissNotWritable;
    case Miss::locked: return messages::kMissLocked;
    case Miss::not_in_list: return messages::kMissNotInList;
    case Miss::path_too_long: return messages::kMissPathTooLong;
    // Both leave the switch for the general text behind it, so a value outside the cases gets a
    // reason too.
    case Miss::failed:
    case Miss::none: break;
    }
    return messages::kMissFailed;
}

// A `how` that is neither of the two raises only the recognised tally.
void ScanReport::counted(ListCount how) {
    ++recognised_;
    if (how == ListCount::counted_in_place) ++in_place_;
    if (how == ListCount::counted_by_insertion) ++inserted_;
}

void ScanReport::missed(std::string_view path, Miss why) {
    ++recognised_;
    ++not_counted_;
    if (!verbose_) return;
    say_error(messages::not_counted(path, miss_reason(why)));
}

void ScanReport::missed_everywhere(std::string_view name, std::string_view request_list_name) {
    ++recognised_;
    ++not_counted_;
    if (!verbose_) return;
    say_error(messages::not_counted_anywhere(name, request_list_name));
}

std::string ScanReport::summary() const {
    return messages::scan_summary(recognised_, in_place_, inserted_, not_counted_);
}

}  // namespace marvolen
