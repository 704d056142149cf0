// What the log scanning needs to count a download: the counter format, the request-path list
// for names without a directory, the lookup record that each download fills anew, and the
// report of what became of every download.
#pragma once

#include <string_view>

#include "filelist/counter_format.h"
#include "filelist/list_lookup.h"
#include "logscan/scan_report.h"

namespace marvolen {

struct ScanContext {
    const CounterFormat& format;
    std::string_view request_list_name;
    ListLookup& lookup;
    ScanReport& report;
    bool found = false;  // during a request-path search: a directory has counted the file
};

}  // namespace marvolen
