/*
 * Remembers, for one run, which host path a DOS path led to, the index of each list there, and
 * which lists are missing, too large or last written by the run itself. Indexes belong to one map
 * by host path; the DOS path entries keep pointers into it, which hold only while the count of
 * indexes made and dropped stands still. A lookup asks for what is expected first, then confirms
 * path and state once the list is open, and begins a new index when none fits.
 */
#include "filelist/list_index.h"

#include "host/change_reports.h"
#include "host/file_clock.h"

namespace marvolen {
namespace {

// What the run remembers of lists besides their indexes, in entries of each kind: a log that
// names more lists than this only makes the run look at some of them afresh.
constexpr std::size_t kMaxRemembered = 1 << 14;

// Empties the whole map instead of choosing what to drop. It has to run before the insertion, so
// that the new entry survives.
template <class Map>
void make_room(Map& map) {
    if (map.size() >= kMaxRemembered) map.clear();
}

}  // namespace

// Erasing destroys the index, so the count must move with it: pointers kept in the DOS path
// entries are then looked up again before use.
void ListIndexes::forget(PathMap<ListIndex>::iterator it) {
    by_host_path_.erase(it);
    ++changes_;
}

// The count moves only when an index really went, as each move makes all the kept pointers stale.
void ListIndexes::forget(const std::string& host_path) {
    if (by_host_path_.erase(host_path) > 0) ++changes_;
}

// A null result is kept too, so a list without an index costs no second search either. Growth of
// the map does not move its elements, which is why only an index made or dropped matters here.
ListIndex* ListIndexes::index_of(HostPath& host_path) {
    if (host_path.index_found_at != changes_) {
        auto it = by_host_path_.find(host_path.path);
        host_path.index = it == by_host_path_.end() ? nullptr : &it->second;
        host_path.index_found_at = changes_;
    }
    return host_path.index;
}

ListIndex* ListIndexes::current(const std::string& host_path, const host::FileState& state) {
    auto it = by_host_path_.find(host_path);
    if (it == by_host_path_.end()) return nullptr;
    if (it->second.state == state) return &it->second;
    forget(it);
    return nullptr;
}

ListIndex* ListIndexes::begin(const std::string& host_path, const host::FileState& state,
                              bool ends_clean) {
    forget(host_path);
    if (too_large_.contains(host_path)) return nullptr;
    auto written = written_.find(host_path);
    // The whole state must match, not only the path: once another program has changed the list,
    // its age decides again.
    const bool own_change = written != written_.end() && written->second == state;
    if (!own_change && host::changed_too_recently(state.changed_ns, host::file_clock_now()))
        return nullptr;
    ListIndex& index = by_host_path_[host_path];
    // Without this, a DOS path entry that kept a null for this list would go on hiding the new
    // index.
    ++changes_;
    index.state = state;
    index.ends_clean = ends_clean;
    return &index;
}

std::size_t ListIndexes::bytes_except(const std::string& host_path) const {
    std::size_t bytes = 0;
    for (const auto& [path, index] : by_host_path_)
        if (path != host_path) bytes += index.entries.bytes();
    return bytes;
}

// The sizes are unsigned, so the comparison comes before the subtraction: with a budget of 32 MiB
// and 30 MiB in other indexes 2 MiB are left, with 33 MiB there none are.
std::size_t ListIndexes::room_for(const std::string& host_path) const {
    const std::size_t others = bytes_except(host_path);
    return others >= budget_ ? 0 : budget_ - others;
}

void ListIndexes::give_up(const std::string& host_path) {
    forget(host_path);
    make_room(too_large_);
    too_large_.insert(host_path);
}

void ListIndexes::drop(const std::string& host_path) { forget(host_path); }

void ListIndexes::written_in_place(const std::string& host_path, const host::FileState& state,
                                   bool ends_clean) {
    // The list written is often the one last asked for, and its kept pointer then saves a search
    // by path.
    ListIndex* known = last_asked_ != nullptr && last_asked_->path == host_path
                           ? index_of(*last_asked_)
                           : nullptr;
    auto it = known != nullptr ? by_host_path_.end() : by_host_path_.find(host_path);
    if (known == nullptr && it == by_host_path_.end()) {
        make_room(written_);
        // This state lets begin index the list at once, although its change time is recent.
        written_.insert_or_assign(host_path, state);
        return;
    }
    ListIndex& index = known != nullptr ? *known : it->second;
    // The recorded offsets hold only for the same file at the same length.
    if (!index.state.same_file(state) || index.state.size != state.size) {
        forget(host_path);
        return;
    }
    // The index is changed where it stands, so pointers to it stay good and the count need not
    // move.
    index.state = state;
    index.ends_clean = ends_clean;
}

// One look at `path`, unless the host's reports, as `taken` took them in, tell of no change in
// `directory` since it was last seen in `state`. The count is asked for before the look: a
// change after it is reported later.
bool ListIndexes::still_as_seen(const std::string& directory, const std::string& path,
                                const host::FileState& state,
                                std::optional<std::uint64_t>& seen_at,
                                const host::ReportsTaken&) {
    const std::optional<std::uint64_t> count = host::change_count(directory);
    // An empty count does not pass here, so where the host cannot tell, each question costs a look
    // at the path.
    if (count && count == seen_at) return true;
    if (!host::path_in_state(path, state)) return false;
    seen_at = count;
    return true;
}

// Only a list found under the name as written is sure to be the one the name leads to while it
// stays as it is: another spelling of a part may appear that the name would lead to instead.
bool ListIndexes::known_without(const std::string& dos_path, std::string_view key,
                                const host::ReportsTaken& taken) {
    auto path = host_path_of_.find(dos_path);
    if (path == host_path_of_.end() || !path->second.as_written) return false;
    const std::string& host_path = path->second.path;
    auto it = by_host_path_.find(host_path);
    // A hit may be another name with the same hash; answering false then only means that the list
    // itself has to be read.
    if (it == by_host_path_.end() || it->second.entries.find(key)) return false;
    ListIndex& index = it->second;
    return still_as_seen(host::directory_of(host_path), host_path, index.state, index.seen_at,
                         taken);
}

void ListIndexes::note_missing(const std::string& dos_path, const std::string& directory,
                               const host::FileState& state) {
    make_room(missing_);
    // No change count is known for the moment the state was taken, so the first question always
    // takes a look at the directory.
    missing_.insert_or_assign(dos_path, MissingList{directory, state, std::nullopt});
}

bool ListIndexes::known_missing(const std::string& dos_path) {
    // Reports are taken in only for a path that was noted, which keeps the common case to one
    // search.
    if (missing_.empty() || !missing_.contains(dos_path)) return false;
    return known_missing(dos_path, host::take_change_reports());
}

bool ListIndexes::known_missing(const std::string& dos_path, const host::ReportsTaken& taken) {
    if (missing_.empty()) return false;
    auto it = missing_.find(dos_path);
    if (it == missing_.end()) return false;
    MissingList& missing = it->second;
    // The directory is both the place watched and the thing looked at, since the list itself has
    // no state to compare.
    if (still_as_seen(missing.directory, missing.directory, missing.state, missing.seen_at, taken))
        return true;
    missing_.erase(it);
    return false;
}

void ListIndexes::remember_path(const std::string& dos_path, const std::string& host_path) {
    // A path already in the map needs no room, so only a new one can cause the clearing.
    if (!host_path_of_.contains(dos_path) && host_path_of_.size() >= kMaxRemembered) {
        host_path_of_.clear();
        // It pointed into the map just emptied.
        last_asked_ = nullptr;
    }
    auto [it, fresh] = host_path_of_.try_emplace(dos_path);
    // For the same host path the kept index pointer and the answer on the spelling still hold.
    if (!fresh && it->second.path == host_path) return;
    it->second.path = host_path;
    it->second.as_written = host::as_written(dos_path) == host_path;
    // The count does not reach this value in practice, so the pointer kept for the former host
    // path is not used for the new one.
    it->second.index_found_at = ~std::uint64_t{0};
}

ListIndexes::Expected ListIndexes::expected(const std::string& dos_path, std::string_view key) {
    Expected expected;
    auto path = host_path_of_.find(dos_path);
    if (path == host_path_of_.end()) return expected;
    last_asked_ = &path->second;
    expected.host_path = &path->second.path;
    ListIndex* found = index_of(path->second);
    if (found == nullptr) return expected;
    ListIndex& index = *found;
    expected.index = &index;
    // The match is by hash alone; the line read there still has to be compared with the key.
    expected.entry = index.entries.find(key);
    expected.table = &index.entries;
    if (index.ends_clean) expected.clean_state = index.state;
    return expected;
}

void ListIndexes::remember_path(const std::string& dos_path, const std::string& host_path,
                                Expected& known) {
    if (known.host_path != nullptr && *known.host_path == host_path) return;
    // The DOS path leads elsewhere now: what was found before is of another list.
    known.host_path = nullptr;
    // Both are cleared before the call below, which may overwrite or destroy the very string that
    // was pointed to.
    known.index = nullptr;
    remember_path(dos_path, host_path);
}

ListIndex* ListIndexes::current(const std::string& host_path, const host::FileState& state,
                                const Expected& known) {
    if (known.host_path == nullptr || *known.host_path != host_path)
        return current(host_path, state);
    // A null is taken as the answer without a search, which holds only if no index was made since
    // expected was asked.
    if (known.index == nullptr) return nullptr;
    if (known.index->state == state) return known.index;
    // The index that `known` points to is destroyed here, so only the returned null may be relied
    // on afterwards.
    forget(host_path);
    return nullptr;
}

}  // namespace marvolen
