// Finding the entry line of a downloaded file in the file list of its directory.
#pragma once

#include <optional>
#include <string_view>

#include "filelist/list_session.h"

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

// What a lookup found: the entry (the session's, until the next lookup), or why there is none.
struct EntryAnswer {
    FoundEntry* entry = nullptr;
    Miss miss = Miss::none;
    explicit operator bool() const { return entry != nullptr; }
};

// Whether a piece of the list is the first piece of a line longer than one read: a piece of
// the full capacity without its line end.
bool piece_goes_on(std::string_view piece);

// The first entry line, within the first pieces, whose name is the target's key; the list is
// left held by the session when it could be opened. A list that the session has an index of,
// and that is still in the state the index describes, is not read again: only the entry line
// is, to make sure.
EntryAnswer find_entry(ListSession& session, const DownloadTarget& target);

// A search for one name through many directories, which passes over those the session knows
// to lack it: the host's reports of changes are taken in once, as the search begins, and
// stand for every directory it asks about.
class DirectorySearch {
public:
    explicit DirectorySearch(ListSession& session);
    // Why the target's list holds no entry of its key, when the session knows that without
    // opening the list: the list was missing from a directory that has not changed since, or
    // the index of the list, which is still as it was indexed, has no such name. Costs a look
    // at the directory or the list only where the reports cannot tell.
    std::optional<Miss> known_miss(const DownloadTarget& target);

private:
    ListSession& session_;
    host::ReportsTaken reports_;
};

}  // namespace marvolen
