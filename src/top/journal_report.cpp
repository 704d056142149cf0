#include "top/journal_report.h"

#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bulk/area_walk.h"
#include "filelist/entry_line.h"
#include "host/ascii_case.h"
#include "host/host_files.h"

namespace marvolen {
namespace {

constexpr std::size_t kNoArea = static_cast<std::size_t>(-1);

// The name of a DOS path: what follows its last separator or drive.
std::string_view name_of(std::string_view dos_path) {
    const std::size_t cut = dos_path.find_last_of("\\/:");
    return cut == std::string_view::npos ? dos_path : dos_path.substr(cut + 1);
}

// Which list a path names: the file on disk where it opens, else its spelling without regard
// to case or kind of separator.
std::string identity_of_path(std::string_view dos_path) {
    TextReader list;
    if (list.open(dos_path)) return list_identity(list);
    std::string folded = host::ascii_upper(dos_path);
    for (char& c : folded)
        if (c == '/') c = '\\';
    return "gone:" + folded;
}

std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The description of an entry line: behind its counter field, or behind its name when it
// has none.
std::string_view description_of(std::string_view text, std::string_view name,
                                const CounterFormat& format) {
    const std::size_t at = field_place(text, name.size());
    if (format.field_at(text, at))
        return trim_blanks(text.substr(std::min(text.size(), at + format.width())));
    return trim_blanks(text.substr(name.size()));
}

struct JournalFile {
    std::uint64_t downloads = 0;
    std::string name;  // as the list has it, or as the journal does when the entry is gone
    std::string description;
    std::size_t area = kNoArea;
    long line = LONG_MAX;
    bool found = false;
};

// The files of one list, by their names in capitals, and a spelling of the list's path.
struct ListFiles {
    std::string dos_path;
    std::unordered_map<std::string, JournalFile> files;
    bool read = false;
};

using Lists = std::map<std::string, ListFiles>;

Lists files_of(const JournalTally& tally) {
    Lists lists;
    std::unordered_map<std::string, std::string> identities;  // of each spelling of a list
    tally.for_each([&](std::string_view list, std::string_view file, std::uint64_t downloads) {
        auto known = identities.find(std::string(list));
        if (known == identities.end())
            known = identities.emplace(std::string(list), identity_of_path(list)).first;
        ListFiles& files = lists[known->second];
        if (files.dos_path.empty()) files.dos_path = list;
        const std::string_view name = name_of(file);
        JournalFile& entry = files.files[host::ascii_upper(name)];
        if (entry.name.empty() || std::string_view(entry.name) > name) entry.name = name;
        entry.downloads += downloads;
    });
    return lists;
}

// Every line of the list, for the first entry line of each file the journal names.
bool read_descriptions(TextReader& list, const CounterFormat& format, std::size_t area,
                       ListFiles& files) {
    files.read = true;
    // A file whose entry is gone stands in the area of its list all the same.
    for (auto& [key, file] : files.files) file.area = area;
    bool at_line_start = true;
    for (long line = 0;;) {
        std::string_view piece;
        const ReadResult read = list.read_piece_view(piece, kListCapacity);
        if (read == ReadResult::end) return true;
        if (read == ReadResult::failed) return false;
        const bool starts_line = at_line_start;
        at_line_start = piece.back() == '\n';
        if (!starts_line) continue;
        const long this_line = line++;
        if (at_line_start) piece.remove_suffix(1);
        if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
        auto name = entry_name(piece);
        if (!name || name->empty()) continue;
        auto wanted = files.files.find(host::ascii_upper(*name));
        if (wanted == files.files.end() || wanted->second.found) continue;
        JournalFile& file = wanted->second;
        file.found = true;
        file.name = *name;
        file.description = description_of(piece, *name, format);
        file.area = area;
        file.line = this_line;
    }
}

}  // namespace

BoardRead read_journal_board(const JournalTally& tally, TextReader& area_list,
                             std::string_view area_list_name, const CounterFormat& format,
                             const Exclusions& exclusions, std::size_t count, TopReport& report,
                             const std::function<void(std::string_view, ListTrouble)>& trouble) {
    Lists lists = files_of(tally);
    const AreaListEnd end = for_each_list_once(
        area_list, area_list_name, report, trouble,
        [&](TextReader& list, const std::string& identity, std::size_t area) {
            auto files = lists.find(identity);
            return files == lists.end() || read_descriptions(list, format, area, files->second);
        });
    // A list that the area list does not name, read where the journal says it is.
    for (auto& [identity, files] : lists) {
        if (files.read) continue;
        TextReader list;
        if (list.open(files.dos_path))
            read_descriptions(list, format, kNoArea, files);
    }

    const std::size_t no_area = report.areas.size();
    TopSelection selection(count);
    for (auto& [identity, files] : lists) {
        for (auto& [key, file] : files.files) {
            const std::size_t area = file.area == kNoArea ? no_area : file.area;
            const auto downloads = static_cast<unsigned>(
                std::min<std::uint64_t>(file.downloads, UINT_MAX));
            EntryKey rank{downloads, file.name, area, file.line};
            if (!selection.would_keep(rank) || exclusions.excludes(file.name)) continue;
            selection.offer({downloads, std::move(file.name), std::move(file.description), area,
                             file.line});
        }
    }
    report.rows = selection.take();
    for (const RankedEntry& row : report.rows)
        if (row.area == no_area) {
            report.areas.emplace_back();
            break;
        }
    return end == AreaListEnd::read_failed ? BoardRead::area_list_failed : BoardRead::done;
}

}  // namespace marvolen
