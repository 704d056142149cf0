#include "bulk/area_walk.h"

#include "filelist/list_lookup.h"
#include "filelist/list_replacement.h"
#include "host/console.h"
#include "text/copy_writer.h"
#include "text/dos_path.h"
#include "text/messages.h"
#include "text/string_ops.h"
#include "text/text_reader.h"

namespace marvolen {

std::optional<ListPaths> build_area_paths(std::string_view area_line) {
    std::string word(area_line);
    trim_right(trim_left(word));
    if (auto space = find_text(" ", word)) word.resize(*space);
    PathParts parts = split_path(word + "files.bbs");
    ListPaths paths = list_paths_in(parts.drive, parts.directory);
    if (equals_ignoring_case(paths.list_path, "files.bbs")) return std::nullopt;
    return paths;
}

namespace {

// Copies the list through the rule. Only the first piece of a line longer than a read goes
// through the rule, and only within the first lines; everything else is copied as it stands,
// so no line is cut or lost.
bool copy_through_rule(TextReader& list, CopyWriter& copy, EditRule rule,
                       const CounterFormat& format) {
    std::string_view line;
    std::string scratch;
    bool at_line_start = true;
    for (long count = 0;; ++count) {
        ReadResult read = list.read_piece_view(line, kListCapacity);
        if (read == ReadResult::end) return true;
        if (read == ReadResult::failed) return false;
        bool through_rule = at_line_start && count < kMaxListLines;
        at_line_start = line.back() == '\n';
        std::optional<LineEdit> edit;
        if (through_rule) edit = rule(line, format, scratch);
        bool written = edit ? write_edited(copy, line, *edit) : write_piece(copy, line);
        if (!written) return false;
    }
}

}  // namespace

RewriteOutcome rewrite_list(const ListPaths& paths, EditRule rule, const CounterFormat& format) {
    TextReader list;
    if (!list.open(paths.list_path, TextReader::Mode::update)) {
        say(messages::kListNotFound);
        return RewriteOutcome::not_found;
    }
    CopyWriter copy;
    if (!copy.open(paths.backup_path)) {
        say(messages::cannot_open(paths.backup_path, true));
        return RewriteOutcome::failed;
    }
    if (!copy_through_rule(list, copy, rule, format)) {
        say(messages::kRewriteFailed);
        return RewriteOutcome::failed;
    }
    ReplaceStatus replaced = replace_with_copy(copy, list);
    if (replaced != ReplaceStatus::done) {
        say_replace_failure(replaced);
        return RewriteOutcome::failed;
    }
    return RewriteOutcome::done;
}

WalkStatus walk_area_list(std::string_view header, EditRule rule, std::string_view area_list_name,
                          const CounterFormat& format) {
    TextReader area_list;
    if (!area_list.open(area_list_name, TextReader::Mode::read)) {
        say(messages::missing_file(area_list_name));
        flush_output();
        return WalkStatus::area_list_missing;
    }
    say(header);
    std::string area_line;
    bool at_line_start = true;
    while (area_list.read_piece(area_line, kAreaListCapacity) == ReadResult::piece) {
        // The rest of an area line longer than one read is no area line of its own.
        bool is_rest = !at_line_start;
        at_line_start = area_line.back() == '\n';
        if (is_rest) continue;

        auto paths = build_area_paths(area_line);
        if (!paths) return WalkStatus::done;
        say("\n" + paths->list_path);
        if (rewrite_list(*paths, rule, format) == RewriteOutcome::failed)
            return WalkStatus::failed;
    }
    return WalkStatus::done;
}

WalkStatus add_all_counters(std::string_view area_list_name, const CounterFormat& format) {
    return walk_area_list(messages::kAllHeader, zero_counter_edit, area_list_name, format);
}

WalkStatus strip_counters(std::string_view area_list_name, const CounterFormat& format) {
    return walk_area_list(messages::kStripHeader, strip_counter_edit, area_list_name, format);
}

}  // namespace marvolen
