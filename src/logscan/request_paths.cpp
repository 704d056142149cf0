#include "logscan/request_paths.h"

#include "filelist/download_count.h"
#include "filelist/entry_line.h"
#include "logscan/count_journal.h"
#include "host/change_reports.h"
#include "host/console.h"
#include "text/messages.h"
#include "text/string_ops.h"
#include "text/whole_line.h"

namespace marvolen {
namespace {

constexpr long kDirectoryColumn = 19;

}  // namespace

bool try_request_path(PieceReader& request_list, RequestSearch& search, ScanContext& context) {
    ListLookup& lookup = context.lookup;
    std::string directory;
    bool blank_behind = true;
    const LineRead read = read_whole_line(request_list, directory, kLongestPathText,
                                          [&](std::string_view rest) {
                                              for (const char c : rest)
                                                  blank_behind = blank_behind && is_white(c);
                                          });
    if (read == LineRead::end || read == LineRead::failed) return false;
    // Text behind the part held makes a directory longer than any candidate path may be.
    if (read == LineRead::too_long && !blank_behind) return true;
    if (!find_text("Request path", directory)) return true;
    drop_front(directory, kDirectoryColumn);
    trim_right(trim_left(directory));

    // A path that does not fit behind what stands in front of the name is passed over, as if
    // not found there.
    if (search.name_at + directory.size() + search.name.size() > kPieceLimit) return true;
    std::string candidate = directory + search.name;

    // A directory whose list the run has seen to be missing, or to lack the name, is passed
    // over with one look at it.
    build_list_paths(lookup, candidate);
    ListCount counted = known_not_to_hold(lookup, true) ? ListCount::not_found
                                                  : count_download(lookup, context.format);
    if (counted == ListCount::not_found) return true;
    if (!was_counted(counted)) {
        note_if_waiting(context, file_path(lookup), lookup.miss);
        // Found but not counted: the next directories go in front of this candidate.
        search.name = std::move(candidate);
        return true;
    }
    count_landed(context, counted);
    context.found = true;
    return false;
}

SearchResult search_request_paths(std::string_view name, std::size_t name_at,
                                  ScanContext& context) {
    if (context.halted()) return SearchResult::done;
    TextReader request_list;
    if (!request_list.open(context.request_list_name)) {
        say(messages::missing_file(context.request_list_name));
        return SearchResult::list_missing;
    }
    RequestSearch search{std::string(name), name_at};
    context.found = false;
    // A directory that could not count the file waits only when no later one counts it.
    const bool waiting_before = context.waiting_why != Miss::none;
    // What changed in the lists' directories since the last search, as the host tells.
    host::take_change_reports();
    while (try_request_path(request_list, search, context)) {
    }
    if (!context.found && !name.empty())
        context.report.missed_everywhere(name, context.request_list_name);
    if (context.found && !waiting_before) context.waiting_why = Miss::none;
    request_list.close();
    return SearchResult::done;
}

}  // namespace marvolen
