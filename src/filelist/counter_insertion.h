// A first counter for an entry that has none: the list is rewritten through FILES.BAK with the
// entry line recomposed around the counter field.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "filelist/counter_format.h"
#include "filelist/entry_line.h"
#include "filelist/line_edit.h"
#include "filelist/list_session.h"

namespace marvolen {

// list_changed: another program changed the list since it was read, so nothing was written;
// the download is to be looked up again.
enum class CountResult { counted_in_place, counted_by_insertion, not_counted, list_changed };

// The edit that puts `field` into the entry line `line` (a piece) at its field place. A name
// padded to the name column gets the field at column 14, or, with nothing behind the column,
// the padding, the field, `description` and a line end. Any other entry gets the field where
// its text behind the name begins; with no text there, a blank, the field, `description` and
// a line end. The first piece of a long line (`goes_on`) gets the field and nothing else.
// Nothing when the field would not stand whole in the first read of the line, where every
// later read would have to find it again. Inserted text may live in `scratch`.
std::optional<LineEdit> counter_field_edit(std::string_view line, bool goes_on,
                                           std::string_view field, std::string_view description,
                                           std::string& scratch);
// The same for a line whose field place is known already.
std::optional<LineEdit> counter_field_edit(std::string_view line, bool goes_on, FieldPlace place,
                                           std::string_view field, std::string_view description,
                                           std::string& scratch);

// The entry line as that edit leaves it.
std::optional<std::string> compose_entry(std::string_view line, bool goes_on,
                                         std::string_view field, std::string_view description);

// Puts a first counter into `entry`, which find_entry found for `target` in the list the
// session holds and which has no counter field. The list stays held until the copy takes its
// place; the list is read for the copy through a stream of its own.
CountResult insert_counter(ListSession& session, const FoundEntry& entry,
                           const DownloadTarget& target, const CounterFormat& format);

}  // namespace marvolen
