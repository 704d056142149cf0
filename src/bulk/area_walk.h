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
#include "text/piece_reader.h"
#include "text/whole_line.h"

namespace marvolen {

enum class WalkStatus { done, failed, area_list_missing };
enum class RewriteOutcome { done, not_found, failed };

// The word an area line begins with, as written: the blanks around the line gone, cut at the
// first space. It names the area's directory.
std::string area_word(std::string_view area_line);

// The paths of one area line, or nothing when the line names neither drive nor directory and
// so ends the area list.
std::optional<ListPaths> build_area_paths(std::string_view area_line);

enum class AreaListEnd { done, stopped, read_failed };

// An area line too long to hold whole: what the rest of it, read past, tells of the part held.
// The area is the directory of the line's first word, which most often lies within that part.
class LongAreaLine {
public:
    explicit LongAreaLine(std::string_view held);
    void operator()(std::string_view rest);
    // Whether the part held gives the line's own paths: its first word begins there, with its
    // drive, and no separator of that word lies behind it.
    bool held_names_area() const;

private:
    bool word_started_ = false;
    bool word_ended_ = false;
    bool ended_in_held_ = false;
    bool drive_held_ = false;       // the word's first two characters lie in the part held
    bool word_started_late_ = false;  // behind the part held
    bool separator_behind_ = false;
};

// The note on standard error for an area line whose directory is longer than any path (`number`
// counts from 1): it is passed over, and the walk goes on with the next line.
void note_long_area_line(std::string_view area_list_name, long number);

// Goes through the open area list in order, calling visit(area_line, paths) for every area up
// to the line that ends the list; a visit that returns false stops the walk there. Every line
// is taken whole; of one longer than kLongestPathText characters only that many are held, which
// serve when they hold its area's directory, and the line is passed over with a note if not.
template <class Visit>
AreaListEnd for_each_area(PieceReader& area_list, std::string_view area_list_name, Visit&& visit) {
    std::string area_line;
    for (long number = 1;; ++number) {
        std::optional<LongAreaLine> long_line;
        const LineRead read =
            read_whole_line(area_list, area_line, kLongestPathText, [&](std::string_view rest) {
                if (!long_line) long_line.emplace(area_line);
                (*long_line)(rest);
            });
        if (read == LineRead::end) return AreaListEnd::done;
        if (read == LineRead::failed) return AreaListEnd::read_failed;
        if (read == LineRead::too_long && !long_line->held_names_area()) {
            note_long_area_line(area_list_name, number);
            continue;
        }
        auto paths = build_area_paths(area_line);
        if (!paths) return AreaListEnd::done;
        if (!visit(std::string_view(area_line), *paths)) return AreaListEnd::stopped;
    }
}

// What a bulk mode does to every list.
enum class BulkRule {
    add_zero_counters,   // `all`
    strip_counters,      // `strip`
    convert_counters,    // `all --from`: the format names the style the lists hold now
    strip_old_counters,  // `strip --from`
};

RewriteOutcome rewrite_list(const ListPaths& paths, BulkRule rule, const CounterFormat& format);

// Every area's list rewritten through `rule`, in the order of the area list, under the mode's
// header.
WalkStatus walk_area_list(BulkRule rule, std::string_view area_list_name,
                          const CounterFormat& format);

}  // namespace marvolen
