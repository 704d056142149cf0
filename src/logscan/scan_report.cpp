#include "logscan/scan_report.h"

#include "host/console.h"

namespace marvolen {

std::string_view miss_reason(Miss why) {
    switch (why) {
    case Miss::no_list: return "geen lijst";
    case Miss::drive_unmapped: return "schijf niet gekoppeld";
    case Miss::not_writable: return "lijst niet schrijfbaar";
    case Miss::locked: return "lijst bezet door een andere run";
    case Miss::not_in_list: return "niet in de lijst";
    case Miss::path_too_long: return "pad te lang voor dit systeem";
    case Miss::failed:
    case Miss::none: break;
    }
    return "lijst niet bij te werken";
}

void ScanReport::counted(ListCount how) {
    ++recognised_;
    if (how == ListCount::counted_in_place) ++in_place_;
    if (how == ListCount::counted_by_insertion) ++inserted_;
}

void ScanReport::missed(std::string_view path, Miss why) {
    ++recognised_;
    ++not_counted_;
    if (!verbose_) return;
    say_error("marvolen: niet geteld: " + std::string(path) + ": " + std::string(miss_reason(why)) +
              "\n");
}

void ScanReport::missed_everywhere(std::string_view name, std::string_view request_list_name) {
    ++recognised_;
    ++not_counted_;
    if (!verbose_) return;
    say_error("marvolen: niet geteld: " + std::string(name) + ": in geen map van " +
              std::string(request_list_name) + "\n");
}

std::string ScanReport::summary() const {
    return "marvolen: herkend " + std::to_string(recognised_) + ", ter plekke geteld " +
           std::to_string(in_place_) + ", geteld door invoegen " + std::to_string(inserted_) +
           ", niet geteld " + std::to_string(not_counted_) + "\n";
}

}  // namespace marvolen
