// The hook through which every download counted is told, once its count has landed in the
// list: a journal of the counts, kept by whoever gives the scan one.
#pragma once

#include <cstdint>
#include <string_view>

#include "filelist/download_count.h"

namespace marvolen {

struct ScanContext;

// One count as it landed.
struct LandedCount {
    std::string_view log_name;  // as the configuration names the log
    std::int64_t log_offset = 0;  // of the log line that reported the download
    std::string_view file_path;   // the file's DOS path as it was looked up
    std::string_view list_path;   // the DOS path of the list it was counted in
    unsigned count = 0;           // the counter as it now stands in the list
    bool inserted = false;        // a first counter inserted; otherwise raised in place
};

class CountJournal {
public:
    virtual ~CountJournal() = default;
    // False when the count could not be recorded: the scan ends behind it.
    virtual bool record(const LandedCount& count) = 0;
};

// A download counted as `how` says: told to the run's report and to its journal, if any.
void count_landed(ScanContext& context, ListCount how);

}  // namespace marvolen
