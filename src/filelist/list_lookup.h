// The file list of a downloaded file's directory, and the entry line of that file in it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "filelist/entry_line.h"
#include "filelist/list_index.h"
#include "text/locked_text.h"

namespace marvolen {


// Why a download was not counted, for the reports of a verbose run.
enum class Miss {
    none,
    no_list,
    drive_unmapped,
    not_writable,
    locked,
    not_in_list,
    failed,
    path_too_long,  // longer than the host takes
};

// The list paths of one directory as a log line spells it (drive and directory, up to the
// name), so that the downloads of one directory compose them once.
struct ListPlace {
    std::string list_path;
    std::string backup_path;
};
using ListPlaces = PathMap<ListPlace>;

// What the lookup, the increment and the insertion share for the list being worked on.
struct ListLookup {
    std::string search_key;   // name and extension as the path split yields them
    std::string list_path;    // FILES.BBS in the file's directory
    std::string backup_path;  // FILES.BAK beside it
    LockedText list_stream;   // open and locked from a lookup to the next in another list
    std::string open_list;    // the list_path it was opened by
    std::string current_line;  // the entry line (a piece of at most 511 characters)
    std::int64_t line_offset = 0;
    std::size_t key_index = 0;             // where the name column begins: the line's start
    LineEnd line_end = LineEnd::none;      // how current_line ended on disk
    Miss miss = Miss::none;                // why the last download was not counted
    // current_line was read under the lock before the list's state was taken and found as
    // indexed: nothing about the list needs checking again before the counter goes back.
    bool line_vouched = false;
    ListIndexes indexes;                   // of the lists this run has looked in
    ListPlaces places;                     // by the directory part of a download's path
    const ListPlace* last_place = nullptr;  // of the last download, which the next often shares
    std::string last_directory;             // its directory part
};

enum class FindResult { found, not_found };

// The key and the list paths of a download's path, split as split_path splits it.
void build_list_paths(ListLookup& lookup, std::string_view path);

// Whether the key names a file at all: an empty or blank one names none and counts nothing.
bool names_a_file(const ListLookup& lookup);

// The DOS path of the downloaded file as the lookup knows it: the list's directory and the key.
std::string file_path(const ListLookup& lookup);

// Whether a piece of the list is the first piece of a line longer than one read: a piece of
// the full capacity without its line end.
bool piece_goes_on(std::string_view piece);

// The first entry line, within the first pieces, whose name is the key; the list is left open
// for update when it could be opened. A list that this run has an index of, and that is still
// in the state the index describes, is not read again: only the entry line is, to make sure.
//
// The list the last lookup opened may still be open and locked: a lookup in the same list goes
// on with it, a lookup in another one lets it go first.
FindResult find_entry(ListLookup& lookup);

// Lets go of the list a lookup left open and locked: at the end of a log, so that other runs
// need not wait for it.
void let_go_of_list(ListLookup& lookup);

// Whether the run knows, without opening the list that `lookup`'s paths name, that it holds no
// entry of the key: the list was missing from a directory that has not changed since, or the
// index of the list, which is still as it was indexed, has no such name. Costs one look at the
// directory or the list, or none with `reports_taken` (the host's change reports taken in just
// before) when no change was reported there. Sets the reason in `lookup.miss` when it knows.
bool known_not_to_hold(ListLookup& lookup, bool reports_taken);

}  // namespace marvolen
