// What a run did with the downloads it recognised, for a nightly job to read: with --verbose,
// one line on standard error for every download that was not counted and why, and a summary.
#pragma once

#include <string>
#include <string_view>

#include "filelist/download_count.h"
#include "filelist/list_lookup.h"

namespace marvolen {

// The reason a verbose run gives for a download not counted: "niet in de lijst".
std::string_view miss_reason(Miss why);

class ScanReport {
public:
    explicit ScanReport(bool verbose) : verbose_(verbose) {}

    void counted(ListCount how);
    // A download of `path` that was not counted.
    void missed(std::string_view path, Miss why);
    // A file named without directory that no directory of the request-path list holds.
    void missed_everywhere(std::string_view name, std::string_view request_list_name);

    bool verbose() const { return verbose_; }
    std::string summary() const;

private:
    bool verbose_;
    long recognised_ = 0;
    long in_place_ = 0;
    long inserted_ = 0;
    long not_counted_ = 0;
};

}  // namespace marvolen
