#include "filelist/list_lookup.h"

#include "filelist/entry_line.h"
#include "host/console.h"
#include "host/file_clock.h"
#include "host/host_files.h"
#include "text/messages.h"
#include "text/line_walker.h"

namespace marvolen {
namespace {

Miss miss_of_open(const LockedText& list) {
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

// The first word of a line's first piece as it is on disk: nothing for a continuation line or a
// line without a name.
std::string_view name_in(std::string_view bytes) {
    if (bytes.empty() || bytes.front() == ' ' || bytes.front() == '\t') return {};
    return name_key(bytes);
}

// The entry line found, as reading it in pieces gives it.
EntryAnswer take_entry(FoundEntry& entry, std::string_view bytes, std::size_t name_length,
                       std::int64_t offset, LineEnd end, bool vouched) {
    if (end == LineEnd::crlf) bytes.remove_suffix(1);
    entry.line.assign(bytes);
    if (end == LineEnd::crlf) entry.line.back() = '\n';
    entry.offset = offset;
    entry.end = end;
    entry.name_length = name_length;
    entry.vouched = vouched;
    return {&entry, Miss::none};
}

constexpr EntryAnswer kNotInList{nullptr, Miss::not_in_list};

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

// What the index of the list tells: the entry, none, or nothing sure (the list is read then).
enum class IndexAnswer { found, not_in_list, unsure };

// The line the index names must be the first piece of an entry line of that name, as the
// index pass saw it: one read of the line and the byte behind it shows it. The read made ahead
// under the lock serves when it was of that line; the state taken behind it vouches for it.
IndexAnswer find_through_index(ListSession& session, const DownloadTarget& target,
                               const ListIndex& index, EntryAhead& ahead) {
    std::optional<IndexedEntry> entry =
        ahead.table == &index.entries ? ahead.expected : index.entries.find(target.key);
    if (!entry) return IndexAnswer::not_in_list;
    if (!worth_reading(*entry)) return IndexAnswer::unsure;
    char* bytes = ahead.bytes;
    const bool read_ahead = ahead.entry && ahead.entry->offset == entry->offset &&
                            ahead.entry->length == entry->length && ahead.read.got >= 0;
    const long got = read_ahead
                         ? ahead.read.got
                         : session.list().read_raw_at(entry->offset, bytes, entry->length + 1);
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
    const std::string_view name = name_in(line);
    if (!names_match(name, target.key)) return IndexAnswer::unsure;
    take_entry(session.entry(), line, name.size(), entry->offset, end, read_ahead);
    return IndexAnswer::found;
}

// Reads the list from its first line; while at it, makes the index of the list when it may.
EntryAnswer find_by_reading(ListSession& session, const DownloadTarget& target) {
    LockedText& list = session.list();
    ListIndexes& indexes = session.indexes();
    const std::string& host_path = list.host_path();
    ListIndex* index = indexes.begin(host_path, *list.state(), list.clean_state().has_value());
    const std::size_t room = index ? indexes.room_for(host_path) : 0;
    EntryAnswer answer = kNotInList;
    auto visit = [&](const LineHead& head) {
        const std::string_view name = name_in(head.bytes);
        if (name.empty()) return true;
        if (!answer && names_match(name, target.key)) {
            answer = take_entry(session.entry(), head.bytes, name.size(), head.offset, head.end,
                                false);
            if (!index) return false;
        }
        if (index && !index->entries.add(name, {head.offset, head.bytes.size(), head.piece}, room)) {
            indexes.give_up(host_path);
            index = nullptr;
            return !answer;
        }
        return true;
    };
    if (walk_lines(list, kListCapacity, kMaxListLines, visit) == ReadResult::failed) {
        if (index) indexes.drop(host_path);
        return kNotInList;
    }
    return answer;
}

// A list that the open found missing is remembered with its directory's state, when that
// directory is the one the name leads to (every part of it as written) and the state was taken
// before a second look found the list still missing: a list that appears later changes it.
void note_missing_list(ListIndexes& indexes, const std::string& list_path) {
    std::optional<std::string> written = host::as_written(list_path);
    if (!written) return;
    const std::string directory = host::directory_of(*written);
    const std::int64_t now = host::file_clock_now();
    std::optional<host::FileState> state = host::path_state(directory);
    if (!state || host::changed_too_recently(state->changed_ns, now)) return;
    std::optional<std::string> again = host::resolve(list_path);
    if (!again || host::path_state(*again)) return;
    indexes.note_missing(list_path, directory, *state);
}

}  // namespace

bool piece_goes_on(std::string_view piece) {
    return piece.size() == kListCapacity - 1 && piece.back() != '\n';
}

DirectorySearch::DirectorySearch(ListSession& session)
    : session_(session), reports_(host::take_change_reports()) {}

std::optional<Miss> DirectorySearch::known_miss(const DownloadTarget& target) {
    ListIndexes& indexes = session_.indexes();
    if (!names_a_file(target)) return Miss::not_in_list;
    if (indexes.known_missing(target.list_path, reports_)) return Miss::no_list;
    if (indexes.known_without(target.list_path, target.key, reports_)) return Miss::not_in_list;
    return std::nullopt;
}

EntryAnswer find_entry(ListSession& session, const DownloadTarget& target) {
    if (!names_a_file(target)) return kNotInList;
    ListIndexes& indexes = session.indexes();
    if (indexes.known_missing(target.list_path)) return {nullptr, Miss::no_list};
    EntryAhead ahead;
    ListIndexes::Expected expected = indexes.expected(target.list_path, target.key);
    ahead.entry = expected.entry;
    ahead.expected = expected.entry;
    ahead.table = expected.table;
    if (ahead.entry && !worth_reading(*ahead.entry)) ahead.entry.reset();
    if (ahead.entry) ahead.read = {ahead.entry->offset, ahead.bytes, ahead.entry->length + 1, -1};
    if (!session.take_up(target.list_path, expected.clean_state,
                         ahead.entry ? &ahead.read : nullptr)) {
        const Miss miss = miss_of_open(session.list());
        if (miss == Miss::no_list && host::last_open_error() == host::OpenError::missing)
            note_missing_list(indexes, target.list_path);
        return {nullptr, miss};
    }

    LockedText& list = session.list();
    indexes.remember_path(target.list_path, list.host_path(), expected);
    if (ListIndex* index = indexes.current(list.host_path(), *list.state(), expected)) {
        switch (find_through_index(session, target, *index, ahead)) {
        case IndexAnswer::found: return {&session.entry(), Miss::none};
        case IndexAnswer::not_in_list: return kNotInList;
        case IndexAnswer::unsure: indexes.drop(list.host_path()); break;
        }
    }
    return find_by_reading(session, target);
}

}  // namespace marvolen
