#include "logscan/request_paths.h"

#include "filelist/download_count.h"
#include "filelist/entry_line.h"
#include "logscan/count_journal.h"
#include "host/console.h"
#include "text/messages.h"
#include "text/string_ops.h"
#include "text/whole_line.h"

namespace marvolen {
namespace {

constexpr long kDirectoryColumn = 19;

}  // namespace

Attempt try_request_path(PieceReader& request_list, RequestSearch& search, ScanContext& context) {
    std::string directory;
    bool blank_behind = true;
    const LineRead read = read_whole_line(request_list, directory, kLongestPathText,
                                          [&](std::string_view rest) {
                                              for (const char c : rest)
                                                  blank_behind = blank_behind && is_white(c);
                                          });
    if (read == LineRead::end || read == LineRead::failed) return Attempt::list_ended;
    // Text behind the part held makes a directory longer than any candidate path may be.
    if (read == LineRead::too_long && !blank_behind) return Attempt::go_on;
    if (!find_text("Request path", directory)) return Attempt::go_on;
    drop_front(directory, kDirectoryColumn);
    trim_right(trim_left(directory));

    // A path that does not fit behind what stands in front of the name is passed over, as if
    // not found there.
    if (search.name_at + directory.size() + search.name.size() > kPieceLimit) return Attempt::go_on;
    std::string candidate = directory + search.name;

    // A directory whose list the run has seen to be missing, or to lack the name, is passed
    // over with a look at the host's change reports, or at it.
    DownloadTarget& target = context.target;
    context.session.aim(candidate, target);
    if (search.directories.known_miss(target)) return Attempt::go_on;
    const DownloadCount counted = count_download(context.session, target, context.format);
    if (counted.count == ListCount::not_found) return Attempt::go_on;
    if (!was_counted(counted.count)) {
        note_if_waiting(context, file_path(target), counted.miss);
        // Found but not counted: the next directories go in front of this candidate.
        search.name = std::move(candidate);
        return Attempt::go_on;
    }
    count_landed(context, counted.count);
    return Attempt::counted;
}

SearchResult search_request_paths(std::string_view name, std::size_t name_at,
                                  ScanContext& context) {
    if (context.halted()) return SearchResult::not_counted;
    TextReader request_list;
    if (!request_list.open(context.request_list_name)) {
        say(messages::missing_file(context.request_list_name));
        return SearchResult::list_missing;
    }
    RequestSearch search{std::string(name), name_at, DirectorySearch(context.session)};
    // A directory that could not count the file waits only when no later one counts it.
    const bool waiting_before = context.waiting_why != Miss::none;
    Attempt attempt = Attempt::go_on;
    while (attempt == Attempt::go_on) attempt = try_request_path(request_list, search, context);
    request_list.close();
    if (attempt == Attempt::counted) {
        if (!waiting_before) context.waiting_why = Miss::none;
        return SearchResult::counted;
    }
    if (!name.empty()) context.report.missed_everywhere(name, context.request_list_name);
    return SearchResult::not_counted;
}

}  // namespace marvolen
