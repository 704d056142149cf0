#include "filelist/list_lookup.h"

#include <algorithm>

#include "filelist/line_edit.h"
#include "filelist/list_paths.h"
#include "host/console.h"
#include "host/file_clock.h"
#include "host/host_files.h"
#include "text/dos_path.h"
#include "text/messages.h"
#include "text/line_walker.h"
#include "text/string_ops.h"

namespace marvolen {

namespace {

// Where split_path puts the end of the directory: behind the drive and the last separator.
std::size_t name_start(std::string_view path) {
    const std::size_t drive = path.size() >= 2 && path[1] == ':' ? 2 : 0;
    for (std::size_t i = path.size(); i > drive; --i)
        if (path[i - 1] == '\\' || path[i - 1] == '/') return i;
    return drive;
}

// The name as split_path ends it: at its first blank, tab, CR or line end.
std::string_view name_part(std::string_view rest) {
    std::size_t end = 0;
    while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t' && rest[end] != '\r' &&
           rest[end] != '\n')
        ++end;
    return rest.substr(0, end);
}

const ListPlace& place_of(ListLookup& lookup, std::string_view directory_part) {
    if (lookup.last_place != nullptr && lookup.last_directory == directory_part)
        return *lookup.last_place;
    auto it = lookup.places.find(directory_part);
    if (it == lookup.places.end()) {
        // A log of very many directories only composes some of them again.
        constexpr std::size_t kMaxPlaces = 1 << 14;
        if (lookup.places.size() >= kMaxPlaces) lookup.places.clear();
        PathParts parts = split_path(directory_part);
        ListPaths paths = list_paths_in(parts.drive, parts.directory);
        it = lookup.places
                 .try_emplace(std::string(directory_part),
                              ListPlace{std::move(paths.list_path), std::move(paths.backup_path)})
                 .first;
    }
    lookup.last_place = &it->second;
    lookup.last_directory.assign(directory_part);
    return it->second;
}

}  // namespace

void build_list_paths(ListLookup& lookup, std::string_view path) {
    const std::size_t start = name_start(path);
    // Whatever follows the name in a log line (a blank, the line end) is no part of it.
    lookup.search_key.assign(name_key(name_part(path.substr(start))));
    const ListPlace& place = place_of(lookup, path.substr(0, start));
    lookup.list_path.assign(place.list_path);
    lookup.backup_path.assign(place.backup_path);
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

static Miss miss_of_open(const LockedText& list) {
    if (list.locked_out()) return Miss::locked;
    switch (host::last_open_error()) {
    case host::OpenError::drive_unmapped: return Miss::drive_unmapped;
    case host::OpenError::denied: return Miss::not_writable;
    case host::OpenError::too_long: return Miss::path_too_long;
    case host::OpenError::none:
    case host::OpenError::missing:
    case host::OpenError::not_a_file: break;
    }
    return Miss::no_list;
}

namespace {

// The first word of a line's first piece as it is on disk: nothing for a continuation line or a
// line without a name.
std::string_view name_in(std::string_view bytes) {
    if (bytes.empty() || bytes.front() == ' ' || bytes.front() == '\t') return {};
    return name_key(bytes);
}

// The entry line the lookup found, as reading it in pieces gives it.
void take_entry(ListLookup& lookup, std::string_view bytes, std::int64_t offset, LineEnd end) {
    if (end == LineEnd::crlf) bytes.remove_suffix(1);
    lookup.current_line.assign(bytes);
    if (end == LineEnd::crlf) lookup.current_line.back() = '\n';
    lookup.line_offset = offset;
    lookup.key_index = 0;
    lookup.line_end = end;
    lookup.miss = Miss::none;
    lookup.line_vouched = false;
}

enum class IndexAnswer { found, not_in_list, unsure };

// What to read of the list as soon as it is locked: the line its index names for the key, and
// the byte behind it.
struct EntryAhead {
    std::optional<IndexedEntry> entry;
    // What the index had for the key before the lock, and which table said so: the same
    // table, found again under the lock, need not be asked again.
    std::optional<IndexedEntry> expected;
    const EntryTable* table = nullptr;
    char bytes[kListCapacity + 2];
    host::ReadAhead read;
};

bool worth_reading(const IndexedEntry& entry) {
    return entry.length > 0 && entry.length <= kListCapacity;
}

// The line the index names must be the first piece of an entry line of that name, as the
// index pass saw it: one read of the line and the byte behind it shows it. The read made ahead
// under the lock serves when it was of that line; the state taken behind it vouches for it.
IndexAnswer find_through_index(ListLookup& lookup, const ListIndex& index, EntryAhead& ahead) {
    std::optional<IndexedEntry> entry = ahead.table == &index.entries
                                            ? ahead.expected
                                            : index.entries.find(lookup.search_key);
    if (!entry) return IndexAnswer::not_in_list;
    if (!worth_reading(*entry)) return IndexAnswer::unsure;
    char* bytes = ahead.bytes;
    const bool read_ahead = ahead.entry && ahead.entry->offset == entry->offset &&
                            ahead.entry->length == entry->length && ahead.read.got >= 0;
    const long got = read_ahead ? ahead.read.got
                                : lookup.list_stream.read_raw_at(entry->offset, bytes,
                                                                 entry->length + 1);
    if (got < static_cast<long>(entry->length)) return IndexAnswer::unsure;
    const std::string_view line(bytes, entry->length);
    if (line.find(kCtrlZ) != std::string_view::npos) return IndexAnswer::unsure;
    const std::size_t line_feed = line.find('\n');
    LineEnd end = LineEnd::none;
    if (line_feed == line.size() - 1) {
        end = line.size() > 1 && line[line.size() - 2] == '\r' ? LineEnd::crlf : LineEnd::lf;
    } else {
        // A piece without a line end is a full one, or the last of the text.
        const bool full = line.size() == kListCapacity - 1;
        const bool last = got == static_cast<long>(entry->length) || bytes[entry->length] == kCtrlZ;
        if (line_feed != std::string_view::npos || !(full || last)) return IndexAnswer::unsure;
    }
    if (!names_match(name_in(line), lookup.search_key)) return IndexAnswer::unsure;
    take_entry(lookup, line, entry->offset, end);
    lookup.line_vouched = read_ahead;
    return IndexAnswer::found;
}

// Reads the list from its first line; while at it, makes the index of the list when it may.
FindResult find_by_reading(ListLookup& lookup) {
    LockedText& list = lookup.list_stream;
    ListIndexes& indexes = lookup.indexes;
    const std::string& host_path = list.host_path();
    ListIndex* index = indexes.begin(host_path, *list.state(), list.clean_state().has_value());
    const std::size_t room = index ? indexes.room_for(host_path) : 0;
    bool found = false;
    auto visit = [&](const LineHead& head) {
        const std::string_view name = name_in(head.bytes);
        if (name.empty()) return true;
        if (!found && names_match(name, lookup.search_key)) {
            found = true;
            take_entry(lookup, head.bytes, head.offset, head.end);
            if (!index) return false;
        }
        if (index && !index->entries.add(name, {head.offset, head.bytes.size(), head.piece}, room)) {
            indexes.give_up(host_path);
            index = nullptr;
            return !found;
        }
        return true;
    };
    if (walk_lines(list, kListCapacity, kMaxListLines, visit) == ReadResult::failed) {
        if (index) indexes.drop(host_path);
        lookup.miss = Miss::not_in_list;
        return FindResult::not_found;
    }
    return found ? FindResult::found : FindResult::not_found;
}

// A list that the open found missing is remembered with its directory's state, when that
// directory is the one the name leads to (every part of it as written) and the state was taken
// before a second look found the list still missing: a list that appears later changes it.
void note_missing_list(ListLookup& lookup) {
    std::optional<std::string> written = host::as_written(lookup.list_path);
    if (!written) return;
    const std::string directory = host::directory_of(*written);
    const std::int64_t now = host::file_clock_now();
    std::optional<host::FileState> state = host::path_state(directory);
    if (!state || host::changed_too_recently(state->changed_ns, now)) return;
    std::optional<std::string> again = host::resolve(lookup.list_path);
    if (!again || host::path_state(*again)) return;
    lookup.indexes.note_missing(lookup.list_path, directory, *state);
}

}  // namespace

bool known_not_to_hold(ListLookup& lookup, bool reports_taken) {
    if (!names_a_file(lookup)) {
        lookup.miss = Miss::not_in_list;
        return true;
    }
    if (lookup.indexes.known_missing(lookup.list_path, reports_taken)) {
        lookup.miss = Miss::no_list;
        return true;
    }
    if (lookup.indexes.known_without(lookup.list_path, lookup.search_key, reports_taken)) {
        lookup.miss = Miss::not_in_list;
        return true;
    }
    return false;
}

FindResult find_entry(ListLookup& lookup) {
    lookup.miss = Miss::not_in_list;
    if (!names_a_file(lookup)) return FindResult::not_found;
    LockedText& list = lookup.list_stream;
    ListIndexes& indexes = lookup.indexes;
    if (indexes.known_missing(lookup.list_path)) {
        lookup.miss = Miss::no_list;
        return FindResult::not_found;
    }
    EntryAhead ahead;
    ListIndexes::Expected expected = indexes.expected(lookup.list_path, lookup.search_key);
    ahead.entry = expected.entry;
    ahead.expected = expected.entry;
    ahead.table = expected.table;
    if (ahead.entry && !worth_reading(*ahead.entry)) ahead.entry.reset();
    if (ahead.entry) ahead.read = {ahead.entry->offset, ahead.bytes, ahead.entry->length + 1, -1};
    host::ReadAhead* read_ahead = ahead.entry ? &ahead.read : nullptr;
    const std::optional<host::FileState>& clean = expected.clean_state;
    const bool held = list.is_open() && lookup.open_list == lookup.list_path;
    if (list.is_open() && !held) let_go_of_list(lookup);
    if (!held || !list.take_state_again(clean, read_ahead)) {
        release_output();
        if (!list.open(lookup.list_path, clean, read_ahead)) {
            lookup.miss = miss_of_open(list);
            if (lookup.miss == Miss::no_list &&
                host::last_open_error() == host::OpenError::missing)
                note_missing_list(lookup);
            return FindResult::not_found;
        }
        lookup.open_list = lookup.list_path;
    }
    hold_output();

    indexes.remember_path(lookup.list_path, list.host_path(), expected);
    if (ListIndex* index = indexes.current(list.host_path(), *list.state(), expected)) {
        switch (find_through_index(lookup, *index, ahead)) {
        case IndexAnswer::found: return FindResult::found;
        case IndexAnswer::not_in_list: return FindResult::not_found;
        case IndexAnswer::unsure: indexes.drop(list.host_path()); break;
        }
    }
    return find_by_reading(lookup);
}

void let_go_of_list(ListLookup& lookup) {
    if (lookup.list_stream.is_open()) lookup.list_stream.close();
    release_output();
}

}  // namespace marvolen
