// A first counter for an entry that has none: the list is rewritten through FILES.BAK with the
// entry line recomposed around the counter field.
#pragma once

#include <string>
#include <string_view>

#include "filelist/counter_format.h"
#include "filelist/line_edit.h"
#include "filelist/list_lookup.h"

namespace marvolen {

enum class CountResult { counted, not_counted };

// The edit that puts `field` between the name column and the rest of the entry that begins at
// `key_index` of the piece `line`; an entry with nothing behind its name column is padded to
// the column and gets `description` and a line end too. Inserted text may live in `scratch`.
// `key_index` lies within the line, ahead of its "\n".
LineEdit counter_field_edit(std::string_view line, std::size_t key_index, std::string_view field,
                            std::string_view description, std::string& scratch);

// The entry line as that edit leaves it.
std::string compose_entry(std::string_view line, std::size_t key_index, std::string_view field,
                          std::string_view description);

// Precondition: find_entry found the entry and it has no counter field.
CountResult insert_counter(ListLookup& lookup, const CounterFormat& format);

}  // namespace marvolen
