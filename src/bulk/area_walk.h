// The walk over the area list that rewrites the FILES.BBS of every file area through a line
// rule: the common ground of the `all` and `strip` modes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/settings.h"
#include "bulk/line_rules.h"

namespace marvolen {

inline constexpr std::size_t kAreaListCapacity = 100;

enum class WalkStatus { done, failed, area_list_missing };
enum class RewriteOutcome { done, not_found, failed };

struct AreaPaths {
    std::string list_path;
    std::string backup_path;
};

// The paths of one area line, or nothing when the line names neither drive nor directory and
// so ends the area list.
std::optional<AreaPaths> build_area_paths(std::string_view area_line);

RewriteOutcome rewrite_list(const AreaPaths& paths, EditRule rule, const Settings& settings);

WalkStatus walk_area_list(std::string_view header, EditRule rule, const Settings& settings);

WalkStatus add_all_counters(const Settings& settings);
WalkStatus strip_counters(const Settings& settings);

}  // namespace marvolen
