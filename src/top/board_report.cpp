/*
 * Gathers the best entries of a whole board in one pass over its area list. for_each_list_once
 * opens the lists and drops repeats; read_board gives it read_list, which puts the start of each
 * line through counted_entry and offers what passes to a selection shared by all lists. The rows
 * are taken from that selection only after the walk has ended.
 */
#include "top/board_report.h"

#include <algorithm>
#include <set>

#include "bulk/area_walk.h"
#include "filelist/entry_line.h"
#include "host/ascii_case.h"
#include "host/host_files.h"

namespace marvolen {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

// Every line of the list: the report writes nothing, so no line is beyond its reach.
bool read_list(TextReader& list, const CounterFormat& format, const Exclusions& exclusions,
               std::size_t area, TopSelection& selection) {
    bool at_line_start = true;
    long line = 0;
    for (;;) {
        std::string_view piece;
        ReadResult read = list.read_piece_view(piece, kListCapacity);
        if (read == ReadResult::end) return true;
        if (read == ReadResult::failed) return false;
        // The rest of a line longer than one read is no entry of its own.
        const bool starts_line = at_line_start;
        at_line_start = piece.back() == '\n';
        if (!starts_line) continue;
        // Counts lines from 0, those without an entry included, but not the further pieces of a
        // long line.
        const long this_line = line++;

        if (at_line_start) piece.remove_suffix(1);
        auto entry = counted_entry(piece, format);
        if (!entry) continue;
        EntryKey key{entry->downloads, entry->name, area, this_line};
        // The selection is asked first, so the patterns are tried only on entries it would keep,
        // and the texts are copied only once both tests are passed.
        if (!selection.would_keep(key) || exclusions.excludes(entry->name)) continue;
        selection.offer({entry->downloads, std::string(entry->name),
                         std::string(entry->description), area, this_line});
    }
}

}  // namespace

std::string list_identity(const TextReader& list) {
    if (auto state = host::file_state(list.descriptor()))
        return std::to_string(state->volume) + ":" + std::to_string(state->file);
    // The prefix keeps a path from ever equaling a "volume:file" pair of numbers.
    std::string identity = "path:" + list.host_path();
    for (char& c : identity) {
        c = host::ascii_upper(c);
        if (c == '\\') c = '/';
    }
    return identity;
}

// The description is a view into `text`, so `text` must outlive the result.
std::optional<CountedEntry> counted_entry(std::string_view text, const CounterFormat& format) {
    auto name = entry_name(text);
    if (!name || name->empty()) return std::nullopt;
    const std::size_t at = field_place(text, name->size());
    if (!format.field_at(text, at)) return std::nullopt;
    const unsigned downloads = format.value_at(text, at);
    if (downloads == 0) return std::nullopt;
    // A field may end right at the end of the line; the minimum keeps substr from starting past
    // it, which would throw.
    std::string_view behind = text.substr(std::min(text.size(), at + format.width()));
    return CountedEntry{*name, trim_blanks(behind), downloads};
}

AreaListEnd for_each_list_once(
    TextReader& area_list, std::string_view area_list_name, TopReport& report,
    const std::function<void(std::string_view, ListTrouble)>& trouble,
    const std::function<bool(TextReader&, const std::string&, std::size_t)>& read) {
    std::set<std::string> lists_read;
    return for_each_area(area_list, area_list_name, [&](std::string_view area_line,
                                                        const ListPaths& paths) {
        // The index is taken before the word is added, and the word is added before the list is
        // opened. Areas whose list is missing or repeated therefore keep their place, and an index
        // always matches its area line.
        const std::size_t area = report.areas.size();
        report.areas.push_back(area_word(area_line));
        TextReader list;
        if (!list.open(paths.list_path)) {
            trouble(paths.list_path, ListTrouble::not_found);
            return true;
        }
        const std::string identity = list_identity(list);
        // The identity is noted before reading, so a list whose read failed is not tried again for
        // a later area line. One that could not be opened is never noted: two lines naming it
        // report it twice.
        if (!lists_read.insert(identity).second) return true;
        if (!read(list, identity, area)) trouble(paths.list_path, ListTrouble::read_failed);
        return true;
    });
}

BoardRead read_board(TextReader& area_list, std::string_view area_list_name,
                     const CounterFormat& format, const Exclusions& exclusions, std::size_t count,
                     TopReport& report,
                     const std::function<void(std::string_view, ListTrouble)>& trouble) {
    // One selection serves every list, so `count` limits the board as a whole, not each area.
    TopSelection selection(count);
    const AreaListEnd end = for_each_list_once(
        area_list, area_list_name, report, trouble,
        [&](TextReader& list, const std::string&, std::size_t area) {
            return read_list(list, format, exclusions, area, selection);
        });
    // Rows are filled in even when the area list fails partway; the result alone tells the caller
    // that they are incomplete.
    report.rows = selection.take();
    return end == AreaListEnd::read_failed ? BoardRead::area_list_failed : BoardRead::done;
}

}  // namespace marvolen
