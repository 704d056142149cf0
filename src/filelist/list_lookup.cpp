#include "filelist/list_lookup.h"

#include <algorithm>

#include "text/console.h"
#include "text/dos_path.h"
#include "text/string_ops.h"

namespace marvolen {

void build_list_paths(ListLookup& lookup, std::string_view path) {
    PathParts parts = split_path(path);
    lookup.search_key = parts.name + parts.extension;
    lookup.list_path = make_path(parts.drive, parts.directory, "FILES", ".BBS");
    lookup.backup_path = make_path(parts.drive, parts.directory, "FILES", ".BAK");
}

// An empty or blank key would match the first line of some list and count the wrong file.
static bool is_blank(std::string_view key) {
    return std::all_of(key.begin(), key.end(), is_white);
}

FindResult find_entry(ListLookup& lookup) {
    if (is_blank(lookup.search_key)) return FindResult::not_found;
    if (!lookup.list_stream.open(lookup.list_path, TextFile::Mode::update))
        return FindResult::not_found;

    for (long line = 0; line < kMaxListLines; ++line) {
        auto offset = lookup.list_stream.tell();
        if (!offset) {
            say(" >> Kan filepointer niet saven!\n");
            return FindResult::not_found;
        }
        if (lookup.list_stream.read_piece(lookup.current_line, kListCapacity) != ReadResult::piece)
            return FindResult::not_found;
        auto at = find_text(lookup.search_key, lookup.current_line);
        if (!at) continue;
        lookup.line_offset = *offset;
        lookup.key_index = *at;
        lookup.line_end = lookup.list_stream.last_line_end();
        return FindResult::found;
    }
    return FindResult::not_found;
}

}  // namespace marvolen
