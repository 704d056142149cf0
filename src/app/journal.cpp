/*
 * Turns landed counts into CSV lines and appends them to the file that open has made ready; the
 * open_ flag decides whether record writes and whether finish has anything to close.
 */
#include "app/journal.h"

#include "host/wall_clock.h"
#include "text/csv_field.h"
#include "text/utc_time.h"

namespace marvolen {

std::string journal_line(const LandedCount& count, std::int64_t seconds) {
    std::string line = utc_stamp(seconds);
    line += ',';
    append_csv_field(line, count.log_name);
    line += ',';
    line += std::to_string(count.log_offset);
    line += ',';
    append_csv_field(line, count.file_path);
    line += ',';
    append_csv_field(line, count.list_path);
    line += ',';
    line += std::to_string(count.count);
    line += count.inserted ? ",inserted\r\n" : ",in place\r\n";
    return line;
}

bool Journal::open(const std::string& path) {
    open_ = file_.open(path, kJournalHeader);
    return open_;
}

bool Journal::record(const LandedCount& count) {
    return open_ && file_.append(journal_line(count, host::utc_now()));
}

bool Journal::finish() {
    // A journal that was never opened counts as finished well, so a run without one can call this
    // too.
    if (!open_) return true;
    open_ = false;
    return file_.sync_and_close();
}

}  // namespace marvolen
