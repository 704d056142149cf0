// A host that reports no changes: every directory must be looked at each time.
#include "host/change_reports.h"

namespace marvolen::host {

std::optional<std::uint64_t> change_count(const std::string&) { return std::nullopt; }
std::optional<std::uint64_t> name_change_count(const std::string&) { return std::nullopt; }
std::optional<std::uint64_t> file_change_count(const std::string&, const std::string&) {
    return std::nullopt;
}
std::optional<std::uint64_t> file_change_count(const std::string&, const std::string&,
                                               WatchHint&) {
    return std::nullopt;
}
ReportsTaken take_change_reports() { return {}; }
void quiet_write_reports(const std::string&) {}
void resume_write_reports(const std::string&) {}

}  // namespace marvolen::host
