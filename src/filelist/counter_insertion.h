// A first counter for an entry that has none: the list is rewritten through FILES.BAK with the
// entry line recomposed around the counter field.
#pragma once

#include <string>
#include <string_view>

#include "app/settings.h"
#include "filelist/list_lookup.h"

namespace marvolen {

enum class CountResult { counted, not_counted };

// The entry line with `field` between its name column and the rest, counted from `key_index`;
// an entry with nothing behind its name column gets `description` too.
std::string compose_entry(std::string_view line, std::size_t key_index, std::string_view field,
                          std::string_view description);
// The same into `composed`, whose storage is used again: the bulk rewrite composes every line.
void compose_entry(std::string_view line, std::size_t key_index, std::string_view field,
                   std::string_view description, std::string& composed);

// Precondition: find_entry found the entry and it has no counter field.
CountResult insert_counter(ListLookup& lookup, const Settings& settings);

}  // namespace marvolen
