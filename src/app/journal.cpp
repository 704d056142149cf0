#include "app/journal.h"

#include "host/wall_clock.h"
#include "text/utc_time.h"

namespace marvolen {
namespace {

// A field is quoted only when it holds a comma, a quote or a line end; a quote in it doubled.
void append_field(std::string& line, std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        line += field;
        return;
    }
    line += '"';
    for (char c : field) {
        if (c == '"') line += '"';
        line += c;
    }
    line += '"';
}

}  // namespace

std::string journal_line(const LandedCount& count, std::int64_t seconds) {
    std::string line = utc_stamp(seconds);
    line += ',';
    append_field(line, count.log_name);
    line += ',';
    line += std::to_string(count.log_offset);
    line += ',';
    append_field(line, count.file_path);
    line += ',';
    append_field(line, count.list_path);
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
    if (!open_) return true;
    open_ = false;
    return file_.sync_and_close();
}

}  // namespace marvolen
