#include "filelist/list_lookup.h"

#include <algorithm>

#include "filelist/list_paths.h"
#include "host/console.h"
#include "text/dos_path.h"
#include "text/messages.h"
#include "text/string_ops.h"

namespace marvolen {

void build_list_paths(ListLookup& lookup, std::string_view path) {
    PathParts parts = split_path(path);
    lookup.search_key = parts.name + parts.extension;
    ListPaths paths = list_paths_in(parts.drive, parts.directory);
    lookup.list_path = std::move(paths.list_path);
    lookup.backup_path = std::move(paths.backup_path);
}

// An empty or blank key would match the first line of some list and count the wrong file.
static bool is_blank(std::string_view key) {
    return std::all_of(key.begin(), key.end(), is_white);
}

FindResult find_entry(ListLookup& lookup) {
    if (is_blank(lookup.search_key)) return FindResult::not_found;
    if (!lookup.list_stream.open(lookup.list_path, TextReader::Mode::update))
        return FindResult::not_found;

    // The offset of every line passed over is known from the buffer; only the stream's own
    // position is asked for, and its failure reported, once per lookup.
    if (!lookup.list_stream.tell()) {
        say(messages::kTellFailed);
        return FindResult::not_found;
    }
    auto at = lookup.list_stream.find_piece(lookup.search_key, kListCapacity, kMaxListLines,
                                            lookup.current_line, lookup.line_offset);
    if (!at) return FindResult::not_found;
    lookup.key_index = *at;
    lookup.line_end = lookup.list_stream.last_line_end();
    return FindResult::found;
}

}  // namespace marvolen
