// The journal of a run's counts (--journal FILE): one CSV line for every download counted, added
// to the file once the count has landed in its list. Lines are
//   time,log,offset,file,list,count,how
// as RFC 4180 has them, with CR LF: the time of the count in UTC ("2027-01-01T21:05:11Z"), the
// log's name as the configuration gives it, the byte offset of the log line in that log, the
// file's DOS path as it was looked up, the list's DOS path, the counter as it now stands and
// "in place" or "inserted". Names are the lists' and logs' bytes as they are. The program only
// ever writes the journal; marvolen-top reads it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/journal_files.h"
#include "logscan/count_journal.h"

namespace marvolen {

inline constexpr std::string_view kJournalHeader = "time,log,offset,file,list,count,how\r\n";

// The journal's line for a count made at `seconds` (since 1970 UTC).
std::string journal_line(const LandedCount& count, std::int64_t seconds);

class Journal : public CountJournal {
public:
    // Opens the file, or makes it with the header line.
    bool open(const std::string& path);
    bool record(const LandedCount& count) override;
    // Synced to disk and closed; the journal takes no more lines.
    bool finish();

private:
    host::AppendFile file_;
    bool open_ = false;
};

}  // namespace marvolen
