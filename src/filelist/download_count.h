// Counting one download in the entry a lookup found: its counter raised in place, or a first
// counter inserted.
#pragma once

#include <string>
#include <string_view>

#include "filelist/counter_format.h"
#include "filelist/counter_insertion.h"
#include "filelist/list_lookup.h"

namespace marvolen {

// The counter digits after one increment, wrapping from the top value to 0: "07" -> "08",
// "99" -> "00", letters count as 0.
std::string next_counter_digits(std::string_view digits);

// Raises the counter of `entry`, which find_entry found for `target` in the list the session
// holds. A counter raised in place is written back only while the list is as it was read, and
// the write checked as a close of the list would check it; the list stays held.
CountResult bump_counter(ListSession& session, FoundEntry& entry, const DownloadTarget& target,
                         const CounterFormat& format);

enum class ListCount { not_found, counted_in_place, counted_by_insertion, not_counted };

inline bool was_counted(ListCount count) {
    return count == ListCount::counted_in_place || count == ListCount::counted_by_insertion;
}

// What became of a download: how it was counted, or why not.
struct DownloadCount {
    ListCount count = ListCount::not_found;
    Miss miss = Miss::none;  // when not counted
};

// Looks up the entry of the file `target` names and counts the download there, looking again
// when another program changed the list meanwhile. A list that was only looked in, or counted
// in in place, stays held for the next lookup (see find_entry); after a failure it is let go.
DownloadCount count_download(ListSession& session, const DownloadTarget& target,
                             const CounterFormat& format);

}  // namespace marvolen
