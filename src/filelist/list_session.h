// What a run keeps from one download to the next: the list it holds open and locked, the
// indexes of the lists it has looked in, and the list paths of the directories it has seen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "filelist/list_index.h"
#include "filelist/list_paths.h"
#include "text/locked_text.h"

namespace marvolen {

// The file a download's path names: its key (name and extension as the path split yields
// them) and the list of its directory.
struct DownloadTarget {
    std::string key;
    std::string list_path;    // FILES.BBS in the file's directory
    std::string backup_path;  // FILES.BAK beside it
};

// Whether the key names a file at all: an empty or blank one names none and counts nothing.
bool names_a_file(const DownloadTarget& target);

// The DOS path of the downloaded file as the target knows it: the list's directory and the key.
std::string file_path(const DownloadTarget& target);

// The entry line a lookup found: its first piece (at most 511 characters, its line end one
// "\n"), where it stands on disk and how it ended there.
struct FoundEntry {
    std::string line;
    std::int64_t offset = 0;
    LineEnd end = LineEnd::none;
    std::size_t name_length = 0;  // of the entry's name, its first word
    // Read under the lock before the list's state was taken, and found as indexed: nothing
    // about the list needs checking again before the counter goes back.
    bool vouched = false;
};

class ListSession {
public:
    ListSession() = default;
    explicit ListSession(ListIndexes indexes) : indexes_(std::move(indexes)) {}
    ListSession(const ListSession&) = delete;
    ListSession& operator=(const ListSession&) = delete;

    // Sets `target` to the file that `path` names, as split_path splits it: whatever follows the
    // name in a log line (a blank, the line end) is no part of it. A directory's list paths are
    // composed once; `target` keeps its room from one download to the next.
    void aim(std::string_view path, DownloadTarget& target);

    // The list that `list_path` names, open and locked, in place of whatever list was held: the
    // one held already when it is that list and still stands under its name (its state taken
    // again), opened otherwise. While a list is held, what the run says waits, so that a slow
    // reader of the output cannot keep it locked. False when it could not be opened; nothing
    // is held then.
    bool take_up(const std::string& list_path, const std::optional<host::FileState>& clean_state,
                 host::ReadAhead* ahead);
    // Lets go of the held list, if any: at the end of a log, so that other runs need not wait
    // for it, and after a failure.
    void let_go();
    bool holds_a_list() const { return list_.is_open(); }

    LockedText& list() { return list_; }
    ListIndexes& indexes() { return indexes_; }
    // The entry the last lookup found; it keeps its room from one lookup to the next.
    FoundEntry& entry() { return entry_; }

private:
    const ListPaths& paths_of(std::string_view directory_part);

    LockedText list_;
    std::string held_path_;  // the list path `list_` was opened by
    ListIndexes indexes_;
    FoundEntry entry_;
    PathMap<ListPaths> paths_;             // by the directory part of a download's path
    const ListPaths* last_paths_ = nullptr;  // of the last download, which the next often shares
    std::string last_directory_;           // its directory part
};

}  // namespace marvolen
