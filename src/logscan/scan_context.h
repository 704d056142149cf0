// What the log scanning needs to count a download: the counter format, the request-path list
// for names without a directory, and the lookup record that each download fills anew.
#pragma once

#include <string_view>

#include "filelist/counter_format.h"
#include "filelist/list_lookup.h"

namespace marvolen {

struct ScanContext {
    const CounterFormat& format;
    std::string_view request_list_name;
    ListLookup& lookup;
};

}  // namespace marvolen
