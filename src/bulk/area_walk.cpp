#include "bulk/area_walk.h"

#include <vector>

#include "filelist/list_copy.h"
#include "filelist/list_lookup.h"
#include "filelist/list_replacement.h"
#include "host/console.h"
#include "host/stop_signal.h"
#include "text/copy_writer.h"
#include "text/dos_path.h"
#include "text/messages.h"
#include "text/string_ops.h"
#include "text/locked_text.h"
#include "text/text_reader.h"

namespace marvolen {

std::string area_word(std::string_view area_line) {
    std::string word(area_line);
    trim_right(trim_left(word));
    if (auto space = find_text(" ", word)) word.resize(*space);
    return word;
}

std::optional<ListPaths> build_area_paths(std::string_view area_line) {
    PathParts parts = split_path(area_word(area_line) + "files.bbs");
    ListPaths paths = list_paths_in(parts.drive, parts.directory);
    if (equals_ignoring_case(paths.list_path, "files.bbs")) return std::nullopt;
    return paths;
}

LongAreaLine::LongAreaLine(std::string_view held) {
    std::size_t start = 0;
    while (start < held.size() && is_white(held[start])) ++start;
    if (start == held.size()) return;
    word_started_ = true;
    drive_held_ = held.size() - start >= 2;
    ended_in_held_ = held.find(' ', start) != std::string_view::npos;
    word_ended_ = ended_in_held_;
}

void LongAreaLine::operator()(std::string_view rest) {
    for (const char c : rest) {
        if (word_ended_ || word_started_late_) return;
        if (!word_started_) {
            if (is_white(c)) continue;
            word_started_late_ = true;
            return;
        }
        if (c == ' ' || c == '\n') {
            word_ended_ = true;
            return;
        }
        if (is_separator(c)) separator_behind_ = true;
    }
}

bool LongAreaLine::held_names_area() const {
    if (word_started_late_) return false;
    if (!word_started_) return true;  // a blank line: the end of the list
    return ended_in_held_ || (drive_held_ && !separator_behind_);
}

void note_long_area_line(std::string_view area_list_name, long number) {
    say_error(messages::long_line_passed_over(program_name(), area_list_name, number,
                                              kLongestPathText));
}

namespace {

// Only a piece that begins a line goes through the rule, and only within the first pieces;
// everything else is copied as it stands, so no line is cut or lost. The lines that the rule's
// quick look sorts out do not go to the rule.
template <class Rule, class Quick>
CopyStatus copy_through(PieceReader& list, CopyWriter& copy, Rule&& rule,
                        const CounterFormat& format, Quick& quick) {
    std::string scratch;
    auto edit_for = [&](const PieceInList& piece) -> std::optional<LineEdit> {
        if (!piece.starts_line || piece.number >= kMaxListLines) return std::nullopt;
        // A line that begins with a blank or a tab, or an empty one, names no file: no rule
        // changes it. Most lines of a list that are no entry are such lines.
        const char first = piece.text.front();
        if (first == ' ' || first == '\t' || first == '\n') return std::nullopt;
        return rule(piece.text, format, scratch);
    };
    return copy_list(list, copy, edit_for, quick);
}

template <class LookAt>
QuickLook<LookAt> quick_look(LookAt look, const LineEdit& common) {
    return {look, common, 0};
}

// The entries of a list whose count did not fit the configured digits, with that count.
struct KeptCount {
    std::string name;
    unsigned count;
};

// `all --from`: the names of the entries whose old field stays go to `kept`.
CopyStatus copy_converting(PieceReader& list, CopyWriter& copy, const CounterFormat& format,
                           std::vector<KeptCount>& kept) {
    auto convert = [&](std::string_view line, const CounterFormat& f, std::string& scratch) {
        Conversion conversion = convert_counter(line, f, scratch);
        if (conversion.kept) kept.push_back({std::string(*conversion.kept), conversion.count});
        return conversion.edit;
    };
    const std::optional<LineEdit> common = convert_counter_splice(format);
    auto quick = quick_look(
        [&, splices = common.has_value()](std::string_view text) {
            return convert_counter_look(text, format, splices);
        },
        common.value_or(LineEdit{}));
    return copy_through(list, copy, convert, format, quick);
}

CopyStatus copy_through_rule(PieceReader& list, CopyWriter& copy, BulkRule rule,
                             const CounterFormat& format, std::vector<KeptCount>& kept) {
    switch (rule) {
    case BulkRule::add_zero_counters: {
        auto quick = quick_look(
            [&](std::string_view text) { return zero_counter_look(text, format); },
            zero_counter_splice(format));
        return copy_through(list, copy, zero_counter_edit, format, quick);
    }
    case BulkRule::strip_counters: {
        auto quick = quick_look(
            [&](std::string_view text) { return strip_counter_look(text, format); },
            strip_counter_splice(format));
        return copy_through(list, copy, strip_counter_edit, format, quick);
    }
    case BulkRule::convert_counters: return copy_converting(list, copy, format, kept);
    case BulkRule::strip_old_counters: {
        auto quick = quick_look(
            [&](std::string_view text) { return strip_from_look(text, format); },
            strip_from_splice(format));
        return copy_through(list, copy, strip_from_edit, format, quick);
    }
    }
    return CopyStatus::failed;
}

std::string_view header_of(BulkRule rule) {
    switch (rule) {
    case BulkRule::add_zero_counters:
    case BulkRule::convert_counters: return messages::kAllHeader;
    case BulkRule::strip_counters:
    case BulkRule::strip_old_counters: break;
    }
    return messages::kStripHeader;
}

}  // namespace

RewriteOutcome rewrite_list(const ListPaths& paths, BulkRule rule, const CounterFormat& format) {
    // A list that another program changed while its copy was made is copied again from what
    // it holds now.
    constexpr int kAttempts = 3;
    std::vector<KeptCount> kept;
    // Said once the list is done with: the copy of the last attempt had these.
    auto say_kept = [&] {
        for (const KeptCount& entry : kept)
            say_error(messages::count_kept(paths.list_path, entry.name, entry.count,
                                           format.digits));
    };
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        kept.clear();
        LockedText list;
        if (!list.open(paths.list_path)) {
            say(messages::kListNotFound);
            return RewriteOutcome::not_found;
        }
        CopyWriter copy;
        if (!copy.open(paths.backup_path, list.descriptor())) {
            say(messages::cannot_open(paths.backup_path, true));
            return RewriteOutcome::failed;
        }
        CopyStatus copied = copy_through_rule(list, copy, rule, format, kept);
        if (copied == CopyStatus::failed) {
            say(messages::kRewriteFailed);
            return RewriteOutcome::failed;
        }
        // Nothing to change: the list stays as it is, the same file.
        if (copied == CopyStatus::unchanged) {
            discard_copy(copy);
            say_kept();
            return RewriteOutcome::done;
        }
        ReplaceStatus replaced = replace_with_copy(copy, list);
        if (replaced == ReplaceStatus::done) {
            say_kept();
            return RewriteOutcome::done;
        }
        if (replaced != ReplaceStatus::list_changed) {
            say_replace_failure(replaced);
            say_kept();
            return RewriteOutcome::failed;
        }
    }
    say(messages::kRewriteFailed);
    say_kept();
    return RewriteOutcome::failed;
}

WalkStatus walk_area_list(BulkRule rule, std::string_view area_list_name,
                          const CounterFormat& format) {
    TextReader area_list;
    if (!area_list.open(area_list_name)) {
        say(messages::missing_file(area_list_name));
        flush_output();
        return WalkStatus::area_list_missing;
    }
    say(header_of(rule));
    // A list that could not be rewritten stops the walk; a read that fails ends it as the end
    // of the area list does, and so does a stop signal, behind the list in hand.
    bool failed = false;
    for_each_area(area_list, area_list_name, [&](std::string_view, const ListPaths& paths) {
        say("\n" + paths.list_path);
        failed = rewrite_list(paths, rule, format) == RewriteOutcome::failed;
        return !failed && host::stop_signal() == 0;
    });
    return failed ? WalkStatus::failed : WalkStatus::done;
}

}  // namespace marvolen
