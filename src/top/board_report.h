// Reading the board for the report: every list of the area list, in order, every line of it,
// opened for reading only. An entry counts when its line has a counter field at the field's
// place, by the same rule marvolen counts by, and the field holds more than 0.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bulk/area_walk.h"
#include "filelist/counter_format.h"
#include "top/exclusions.h"
#include "top/journal_tally.h"
#include "top/ranking.h"
#include "text/text_reader.h"

namespace marvolen {

struct TopReport {
    std::vector<std::string> areas;  // the first word of each area line, as written
    std::vector<RankedEntry> rows;   // best first; rank i + 1
    // Ranked from the journals (--journal): the days they were read for.
    std::optional<ReportPeriod> period;
};

enum class ListTrouble { not_found, read_failed };
enum class BoardRead { done, area_list_failed };

// The entry of a list line, when it is one that counts: a piece that begins its line, without
// its "\n". Its description is the text behind the field, blanks and tabs at both ends gone.
struct CountedEntry {
    std::string_view name;
    std::string_view description;
    unsigned downloads = 0;
};
std::optional<CountedEntry> counted_entry(std::string_view text, const CounterFormat& format);

// Two area lines name one list when they lead to one file, however they spell its path: a
// mapped drive and a driveless path, another case, a linked directory. Where the host cannot
// tell which file it is, the path found stands for it, its case and separators aside.
std::string list_identity(const TextReader& list);

// Goes over the open area list in order: each area's word into `report.areas`, and each of its
// lists opened once (a list that two area lines name goes with the first) and handed to
// `read(list, identity, area)`, which says whether it was read whole. A list that cannot be
// opened or read is told to `trouble` and passed over.
AreaListEnd for_each_list_once(
    TextReader& area_list, std::string_view area_list_name, TopReport& report,
    const std::function<void(std::string_view list_path, ListTrouble)>& trouble,
    const std::function<bool(TextReader& list, const std::string& identity, std::size_t area)>&
        read);

// Reads every list of the open area list into `report`, keeping the best `count` entries that
// `exclusions` does not leave out. A list that cannot be opened or read is told to `trouble`
// and passed over; what it gave before a failed read stays. A list that two area lines name
// is read once, for the first.
BoardRead read_board(TextReader& area_list, std::string_view area_list_name,
                     const CounterFormat& format, const Exclusions& exclusions, std::size_t count,
                     TopReport& report,
                     const std::function<void(std::string_view list_path, ListTrouble)>& trouble);

}  // namespace marvolen
