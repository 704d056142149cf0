// The walk over the area list: the areas in their order (also for marvolen-top, which only
// reads), and the rewrite of every area's FILES.BBS through a line rule, the common ground of
// the `all` and `strip` modes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "bulk/line_rules.h"
#include "filelist/counter_format.h"
#include "filelist/list_paths.h"
#include "text/text_reader.h"

namespace marvolen {

inline constexpr std::size_t kAreaListCapacity = 100;

enum class WalkStatus { done, failed, area_list_missing };
enum class RewriteOutcome { done, not_found, failed };

// The word an area line begins with, as written: the blanks around the line gone, cut at the
// first space. It names the area's directory.
std::string area_word(std::string_view area_line);

// The paths of one area line, or nothing when the line names neither drive nor directory and
// so ends the area list.
std::optional<ListPaths> build_area_paths(std::string_view area_line);

enum class AreaListEnd { done, stopped, read_failed };

// Goes through the open area list in order, calling visit(area_line, paths) for every area up
// to the line that ends the list; a visit that returns false stops the walk there. The rest of
// an area line longer than one read is no area line of its own.
template <class Visit>
AreaListEnd for_each_area(TextReader& area_list, Visit&& visit) {
    std::string area_line;
    bool at_line_start = true;
    for (;;) {
        ReadResult read = area_list.read_piece(area_line, kAreaListCapacity);
        if (read == ReadResult::end) return AreaListEnd::done;
        if (read == ReadResult::failed) return AreaListEnd::read_failed;
        bool is_rest = !at_line_start;
        at_line_start = area_line.back() == '\n';
        if (is_rest) continue;

        auto paths = build_area_paths(area_line);
        if (!paths) return AreaListEnd::done;
        if (!visit(std::string_view(area_line), *paths)) return AreaListEnd::stopped;
    }
}

RewriteOutcome rewrite_list(const ListPaths& paths, EditRule rule, const CounterFormat& format);

WalkStatus walk_area_list(std::string_view header, EditRule rule, std::string_view area_list_name,
                          const CounterFormat& format);

WalkStatus add_all_counters(std::string_view area_list_name, const CounterFormat& format);
WalkStatus strip_counters(std::string_view area_list_name, const CounterFormat& format);
// `all --from` and `strip --from`: the format names the style the lists hold now.
WalkStatus convert_counters(std::string_view area_list_name, const CounterFormat& format);
WalkStatus strip_old_counters(std::string_view area_list_name, const CounterFormat& format);

}  // namespace marvolen
