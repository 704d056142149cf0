#include "filelist/list_lookup.h"

#include <algorithm>

#include "filelist/line_edit.h"
#include "filelist/list_paths.h"
#include "host/console.h"
#include "host/host_files.h"
#include "text/dos_path.h"
#include "text/messages.h"
#include "text/string_ops.h"

namespace marvolen {

void build_list_paths(ListLookup& lookup, std::string_view path) {
    PathParts parts = split_path(path);
    // Whatever follows the name in a log line (a blank, the line end) is no part of it.
    lookup.search_key = std::string(name_key(parts.name + parts.extension));
    ListPaths paths = list_paths_in(parts.drive, parts.directory);
    lookup.list_path = std::move(paths.list_path);
    lookup.backup_path = std::move(paths.backup_path);
}

bool piece_goes_on(std::string_view piece) {
    return piece.size() == kListCapacity - 1 && piece.back() != '\n';
}

bool names_a_file(const ListLookup& lookup) {
    const std::string& key = lookup.search_key;
    return !std::all_of(key.begin(), key.end(), is_white);
}

std::string file_path(const ListLookup& lookup) {
    constexpr std::string_view kListName = "FILES.BBS";
    std::string_view list = lookup.list_path;
    if (list.ends_with(kListName)) list.remove_suffix(kListName.size());
    return std::string(list) + lookup.search_key;
}

static Miss miss_of_open(const TextReader& list) {
    if (list.locked_out()) return Miss::locked;
    switch (host::last_open_error()) {
    case host::OpenError::drive_unmapped: return Miss::drive_unmapped;
    case host::OpenError::denied: return Miss::not_writable;
    case host::OpenError::none:
    case host::OpenError::missing:
    case host::OpenError::not_a_file: break;
    }
    return Miss::no_list;
}

FindResult find_entry(ListLookup& lookup) {
    lookup.miss = Miss::not_in_list;
    if (!names_a_file(lookup)) return FindResult::not_found;
    if (!lookup.list_stream.open(lookup.list_path, TextReader::Mode::update)) {
        lookup.miss = miss_of_open(lookup.list_stream);
        return FindResult::not_found;
    }

    // The offset of every piece is known from the reader; only its own position is asked for,
    // and its failure reported, once per lookup.
    if (!lookup.list_stream.tell()) {
        say(messages::kTellFailed);
        lookup.miss = Miss::failed;
        return FindResult::not_found;
    }
    TextReader& list = lookup.list_stream;
    bool at_line_start = true;
    for (long count = 0; count < kMaxListLines; ++count) {
        const std::int64_t offset = list.position();
        std::string_view piece;
        if (list.read_piece_view(piece, kListCapacity) != ReadResult::piece)
            return FindResult::not_found;
        const bool starts_line = at_line_start;
        at_line_start = piece.back() == '\n';
        if (!starts_line) continue;
        auto name = entry_name(split_line_end(piece).text);
        if (!name || !names_match(*name, lookup.search_key)) continue;
        lookup.current_line.assign(piece);
        lookup.line_offset = offset;
        lookup.key_index = 0;
        lookup.line_end = list.last_line_end();
        lookup.miss = Miss::none;
        return FindResult::found;
    }
    return FindResult::not_found;
}

}  // namespace marvolen
