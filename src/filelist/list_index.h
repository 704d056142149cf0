// The entries of a list by name, so that a run finds an entry in a list it has read once with
// one read of the entry line, instead of reading the list again from its first line. An index
// describes its list in one state (which file, its size, its change time) and is used only
// while the list is in that state. The run's own counters written in place keep it true: they
// change no name and no line's length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "filelist/entry_table.h"
#include "host/change_reports.h"
#include "host/host_files.h"

namespace marvolen {

// Paths as keys: found by a hash of the whole path, also when the map holds only a few (the
// standard hash of a string makes a small map compare the key with each of its paths), and
// by a view as well.
struct PathHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view path) const noexcept {
        return std::hash<std::string_view>{}(path);
    }
};
template <class Value>
using PathMap = std::unordered_map<std::string, Value, PathHash, std::equal_to<>>;

struct ListIndex {
    host::FileState state;    // of the list as indexed, or as the run last wrote a counter in it
    bool ends_clean = false;  // in that state the list ends in no Ctrl-Z
    EntryTable entries;
    // The change count of the list's directory when the list was last seen in `state`.
    std::optional<std::uint64_t> seen_at;
};

// The indexes of one run, by the lists' host paths, all within one memory budget: a list whose
// index would not fit is read from its first line on each lookup, as without an index.
class ListIndexes {
public:
    static constexpr std::size_t kBudget = std::size_t{32} << 20;
    explicit ListIndexes(std::size_t budget = kBudget) : budget_(budget) {}
    // What is kept of the maps' entries points into them: moved they stay where they are,
    // copied they would not.
    ListIndexes(const ListIndexes&) = delete;
    ListIndexes& operator=(const ListIndexes&) = delete;
    ListIndexes(ListIndexes&&) = default;
    ListIndexes& operator=(ListIndexes&&) = default;

    // The index of the list at `host_path` when it describes the list in `state`. An index of
    // another state of the list is dropped.
    ListIndex* current(const std::string& host_path, const host::FileState& state);

    // A new, empty index of the list in `state`, to be filled by one walk over it; nothing when
    // the list may not be indexed: another program changed it too recently for a next change
    // to show in its state, or its index did not fit before. A change time that the run's own
    // last write gave the list counts as old: a change made within the same tick would escape
    // an index kept through that write just as well.
    ListIndex* begin(const std::string& host_path, const host::FileState& state, bool ends_clean);
    // How large the index of `host_path` may grow.
    std::size_t room_for(const std::string& host_path) const;
    // The index did not fit: it goes, and the list is not indexed again in this run.
    void give_up(const std::string& host_path);
    void drop(const std::string& host_path);

    // After the run wrote a counter in place into the list, which is now in `state`: the index
    // takes the new state when nothing but the change time moved, and goes otherwise; without an
    // index, the state is noted as the run's own.
    void written_in_place(const std::string& host_path, const host::FileState& state,
                          bool ends_clean);

    // Whether the list that `dos_path` names is known not to hold `key`: its index has no such
    // name, and the list is still in the state the index describes. That takes a look at the
    // host's change reports, as `taken` took them in, and one at the list when they report a
    // change in its directory since the last look or cannot tell.
    bool known_without(const std::string& dos_path, std::string_view key,
                       const host::ReportsTaken& taken);

    // The list that `dos_path` names was found missing from `directory`, its directory as
    // written, which was in `state` then.
    void note_missing(const std::string& dos_path, const std::string& directory,
                      const host::FileState& state);
    // Whether the list is known to be missing: its directory is still in that state, as the
    // change reports tell (taken in now, or as `taken` took them), or one look at it shows, as
    // for known_without.
    bool known_missing(const std::string& dos_path);
    bool known_missing(const std::string& dos_path, const host::ReportsTaken& taken);

    // Which host path a DOS list path led to when it was last opened.
    void remember_path(const std::string& dos_path, const std::string& host_path);

    // Where the entry line of `key` stands by the index of the list that `dos_path` last led
    // to: what is worth reading as soon as the list is locked, before its state is known. And
    // the state in which that list is known to end in no Ctrl-Z. One look-up for both.
    struct Expected {
        std::optional<IndexedEntry> entry;
        std::optional<host::FileState> clean_state;
        const EntryTable* table = nullptr;  // that `entry` was found in
        // The host path the DOS path led to, and the index of the list there, as found then:
        // while nothing else is asked of the indexes, the list opened at that host path needs
        // no second look-up of its index.
        const std::string* host_path = nullptr;
        ListIndex* index = nullptr;
    };
    Expected expected(const std::string& dos_path, std::string_view key);
    // remember_path and current, for the list opened just after `expected` was asked.
    void remember_path(const std::string& dos_path, const std::string& host_path,
                       Expected& known);
    ListIndex* current(const std::string& host_path, const host::FileState& state,
                       const Expected& known);

private:
    struct HostPath {
        std::string path;
        bool as_written = false;  // every part exists as written: no other file can take over
        // The index of the list at `path`, as found while the indexes were as `changes_` says.
        ListIndex* index = nullptr;
        std::uint64_t index_found_at = ~std::uint64_t{0};
    };
    // The index of the list `host_path` leads to, looked up only after an index came or went.
    ListIndex* index_of(HostPath& host_path);
    void forget(PathMap<ListIndex>::iterator it);
    void forget(const std::string& host_path);
    std::size_t bytes_except(const std::string& host_path) const;
    static bool still_as_seen(const std::string& directory, const std::string& path,
                              const host::FileState& state, std::optional<std::uint64_t>& seen_at,
                              const host::ReportsTaken& taken);

    std::size_t budget_;
    PathMap<ListIndex> by_host_path_;
    std::uint64_t changes_ = 0;  // indexes made or dropped
    PathMap<HostPath> host_path_of_;  // by DOS path
    HostPath* last_asked_ = nullptr;  // by the last `expected`, which the next write often concerns
    std::unordered_set<std::string, PathHash, std::equal_to<>> too_large_;
    PathMap<host::FileState> written_;  // by the run, unindexed
    struct MissingList {
        std::string directory;
        host::FileState state;
        std::optional<std::uint64_t> seen_at;  // change count when last seen in that state
    };
    PathMap<MissingList> missing_;  // by DOS path
};

}  // namespace marvolen
