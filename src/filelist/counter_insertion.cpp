#include "filelist/counter_insertion.h"

#include "filelist/entry_line.h"
#include "filelist/list_copy.h"
#include "filelist/list_lookup.h"
#include "filelist/list_replacement.h"
#include "host/console.h"
#include "text/messages.h"
#include "text/string_ops.h"
#include "text/text_reader.h"

namespace marvolen {

namespace {

struct PlacedField {
    LineEdit edit;
    std::size_t field_start;  // in the line as the edit leaves it
};

PlacedField place_field(std::string_view line, bool goes_on, FieldPlace place,
                        std::string_view field, std::string_view description,
                        std::string& scratch) {
    const std::string_view text = split_line_end(line).text;
    const std::size_t at = place.at;
    if (goes_on) return {{at, 0, field}, at};
    if (place.padded) {
        if (line.size() > kNameColumn) return {{kNameColumn, 0, field}, kNameColumn};
        // Nothing behind the name column: the name is padded to it and the description added.
        scratch.assign(kNameColumn - text.size(), ' ');
        scratch += field;
        scratch += description;
        return {{text.size(), 0, scratch, true}, kNameColumn};
    }
    if (at < text.size()) return {{at, 0, field}, at};
    // A name with nothing behind it but blanks: the field goes one blank behind the name.
    const bool gap_at_end = !text.empty() && (text.back() == ' ' || text.back() == '\t' ||
                                              text.back() == '\r');
    scratch.clear();
    if (!gap_at_end) scratch += ' ';
    const std::size_t field_start = text.size() + scratch.size();
    scratch += field;
    scratch += description;
    return {{text.size(), 0, scratch, true}, field_start};
}

}  // namespace

std::optional<LineEdit> counter_field_edit(std::string_view line, bool goes_on, FieldPlace place,
                                           std::string_view field, std::string_view description,
                                           std::string& scratch) {
    PlacedField placed = place_field(line, goes_on, place, field, description, scratch);
    if (placed.field_start + field.size() > kListCapacity - 1) return std::nullopt;
    return placed.edit;
}

std::optional<LineEdit> counter_field_edit(std::string_view line, bool goes_on,
                                           std::string_view field, std::string_view description,
                                           std::string& scratch) {
    const std::string_view text = split_line_end(line).text;
    const std::size_t name_length = entry_name(text).value_or(std::string_view()).size();
    return counter_field_edit(line, goes_on, field_place_of(text, name_length), field,
                              description, scratch);
}

std::optional<std::string> compose_entry(std::string_view line, bool goes_on,
                                         std::string_view field, std::string_view description) {
    std::string scratch;
    auto edit = counter_field_edit(line, goes_on, field, description, scratch);
    if (!edit) return std::nullopt;
    std::string composed;
    apply_edit(line, *edit, composed);
    return composed;
}

CountResult insert_counter(ListSession& session, const FoundEntry& entry,
                           const DownloadTarget& target, const CounterFormat& format) {
    // The list is rewritten, or did not hold the entry where it was found: its index, if it has
    // one, is done with.
    LockedText& list = session.list();
    session.indexes().drop(list.host_path());
    TextReader source;
    if (!source.open(target.list_path)) {
        say(messages::cannot_open(target.list_path, false));
        return CountResult::not_counted;
    }
    CopyWriter copy;
    if (!copy.open(target.backup_path, list.descriptor())) {
        say(messages::cannot_open(target.backup_path, true));
        return CountResult::not_counted;
    }

    // The entry is the piece the lookup found: the one that begins a line where it began.
    std::string composed;
    std::string scratch;
    bool recomposed = false;
    auto recompose = [&](const PieceInList& piece) -> std::optional<LineEdit> {
        if (recomposed || !piece.starts_line || piece.offset != entry.offset ||
            piece.number >= kMaxListLines)
            return std::nullopt;
        auto name = entry_name(split_line_end(piece.text).text);
        if (!name || !names_match(*name, target.key)) return std::nullopt;
        const bool goes_on = piece_goes_on(piece.text);
        auto edit = counter_field_edit(piece.text, goes_on, format.new_counter,
                                       format.default_description, scratch);
        if (!edit) return std::nullopt;
        apply_edit(piece.text, *edit, composed);
        recomposed = true;
        return edit;
    };
    CopyStatus copied = copy_list(source, copy, recompose);
    // Some hosts will not put a file in the place of one that is open: only the locked stream
    // stays open, and only where the host allows it.
    source.close();
    if (copied == CopyStatus::failed) {
        say(messages::kRewriteFailed);
        return CountResult::not_counted;
    }
    // The list no longer holds the entry the lookup found: there is nothing to count in it.
    if (copied == CopyStatus::unchanged) {
        discard_copy(copy);
        return CountResult::not_counted;
    }

    ReplaceStatus replaced = replace_with_copy(copy, list);
    if (replaced == ReplaceStatus::list_changed) return CountResult::list_changed;
    if (replaced != ReplaceStatus::done) {
        say_replace_failure(replaced);
        return CountResult::not_counted;
    }
    say(composed);
    return CountResult::counted_by_insertion;
}

}  // namespace marvolen
