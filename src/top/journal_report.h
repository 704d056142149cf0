// marvolen-top from the journals: the files ranked by their journal lines in the period
// instead of by the counters in the lists. A file is its list and its name: the spellings
// the logs gave (a drive or none, the case of letters, either separator) are one file when
// they name one list on disk and one name. Descriptions and areas still come from the lists,
// as the area list orders them; a file whose entry is gone is shown by the name the journal
// gives, without a description, and a list the area list does not name has no area.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "filelist/counter_format.h"
#include "text/text_reader.h"
#include "top/board_report.h"
#include "top/exclusions.h"
#include "top/journal_tally.h"

namespace marvolen {

// Fills `report` with the best `count` files of the tally that `exclusions` leaves in, reading
// the lists they were counted in. A list of the area list that cannot be opened or read is
// told to `trouble`, as read_board tells it.
BoardRead read_journal_board(const JournalTally& tally, TextReader& area_list,
                             std::string_view area_list_name, const CounterFormat& format,
                             const Exclusions& exclusions, std::size_t count, TopReport& report,
                             const std::function<void(std::string_view, ListTrouble)>& trouble);

}  // namespace marvolen
