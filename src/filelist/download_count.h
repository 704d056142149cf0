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

// Precondition: find_entry found the entry. A counter raised in place is written back only
// while the list is as it was read, and the write checked as a close of the list would check
// it; the list stays open and locked.
CountResult bump_counter(ListLookup& lookup, const CounterFormat& format);

enum class ListCount { not_found, counted_in_place, counted_by_insertion, not_counted };

inline bool was_counted(ListCount count) {
    return count == ListCount::counted_in_place || count == ListCount::counted_by_insertion;
}

// Looks up the entry of the file that `lookup`'s paths name and counts the download there,
// looking again when another program changed the list meanwhile. A list that was only looked
// in, or counted in in place, stays open and locked for the next lookup (see find_entry);
// after a failure it is closed.
ListCount count_download(ListLookup& lookup, const CounterFormat& format);

}  // namespace marvolen
