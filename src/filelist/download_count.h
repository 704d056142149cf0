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

// Precondition: find_entry found the entry.
CountResult bump_counter(ListLookup& lookup, const CounterFormat& format);

}  // namespace marvolen
