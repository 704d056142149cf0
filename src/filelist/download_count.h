// Counting one download: the entry's counter raised in place, or a first counter inserted.
#pragma once

#include <string>
#include <string_view>

#include "app/settings.h"
#include "filelist/counter_insertion.h"
#include "filelist/list_lookup.h"

namespace marvolen {

// The counter digits after one increment, wrapping from the top value to 0: "07" -> "08",
// "99" -> "00", letters count as 0.
std::string next_counter_digits(std::string_view digits);

// Precondition: find_entry found the entry.
CountResult bump_counter(ListLookup& lookup, const Settings& settings);

// `piece` holds the log piece; the path begins one character after `before_name`.
void record_download(std::string_view piece, std::size_t before_name, const Settings& settings,
                     ListLookup& lookup);

}  // namespace marvolen
