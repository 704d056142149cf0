// The walk over the area list that rewrites the FILES.BBS of every file area through a line
// rule: the common ground of the `all` and `strip` modes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "bulk/line_rules.h"
#include "filelist/counter_format.h"
#include "filelist/list_paths.h"

namespace marvolen {

inline constexpr std::size_t kAreaListCapacity = 100;

enum class WalkStatus { done, failed, area_list_missing };
enum class RewriteOutcome { done, not_found, failed };

// The paths of one area line, or nothing when the line names neither drive nor directory and
// so ends the area list.
std::optional<ListPaths> build_area_paths(std::string_view area_line);

RewriteOutcome rewrite_list(const ListPaths& paths, EditRule rule, const CounterFormat& format);

WalkStatus walk_area_list(std::string_view header, EditRule rule, std::string_view area_list_name,
                          const CounterFormat& format);

WalkStatus add_all_counters(std::string_view area_list_name, const CounterFormat& format);
WalkStatus strip_counters(std::string_view area_list_name, const CounterFormat& format);

}  // namespace marvolen
