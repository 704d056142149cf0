#include "logscan/request_paths.h"

#include "filelist/download_count.h"
#include "filelist/entry_line.h"
#include "logscan/count_journal.h"
#include "host/change_reports.h"
#include "host/console.h"
#include "text/messages.h"
#include "text/string_ops.h"

namespace marvolen {
namespace {

constexpr long kDirectoryColumn = 19;

}  // namespace

bool try_request_path(TextReader& request_list, std::string& piece, std::size_t name_at,
                      ScanContext& context) {
    ListLookup& lookup = context.lookup;
    std::string directory;
    if (request_list.read_piece(directory, kRequestListCapacity) != ReadResult::piece) return false;
    if (!find_text("Request path", directory)) return true;
    drop_front(directory, kDirectoryColumn);
    trim_right(trim_left(directory));

    // A path that no longer fits the piece buffer is passed over, as if not found there.
    if (name_at + directory.size() + (piece.size() - name_at) > kPieceLimit) return true;
    piece.insert(name_at, directory);

    // A directory whose list the run has seen to be missing, or to lack the name, is passed
    // over with one look at it.
    build_list_paths(lookup, std::string_view(piece).substr(name_at));
    ListCount counted = known_not_to_hold(lookup, true) ? ListCount::not_found
                                                  : count_download(lookup, context.format);
    if (counted == ListCount::not_found) {
        std::string name = piece.substr(name_at);
        drop_front(name, static_cast<long>(directory.size()));
        trim_right(trim_left(name));
        piece.replace(name_at, std::string::npos, name);
        return true;
    }
    if (!was_counted(counted)) return true;
    count_landed(context, counted);
    context.found = true;
    return false;
}

SearchResult search_request_paths(std::string& piece, std::size_t name_at, ScanContext& context) {
    if (context.halted()) return SearchResult::done;
    TextReader request_list;
    if (!request_list.open(context.request_list_name, TextReader::Mode::read)) {
        say(messages::missing_file(context.request_list_name));
        return SearchResult::list_missing;
    }
    // The name as the log gave it, for the report when no directory holds it.
    std::string name(name_key(std::string_view(piece).substr(name_at)));
    context.found = false;
    // What changed in the lists' directories since the last search, as the host tells.
    host::take_change_reports();
    while (try_request_path(request_list, piece, name_at, context)) {
    }
    if (!context.found && !name.empty())
        context.report.missed_everywhere(name, context.request_list_name);
    request_list.close();
    return SearchResult::done;
}

}  // namespace marvolen
