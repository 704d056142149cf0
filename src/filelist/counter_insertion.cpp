#include "filelist/counter_insertion.h"

#include "filelist/entry_line.h"
#include "filelist/list_copy.h"
#include "filelist/list_replacement.h"
#include "host/console.h"
#include "text/messages.h"
#include "text/string_ops.h"

namespace marvolen {

LineEdit counter_field_edit(std::string_view line, bool goes_on, std::string_view field,
                            std::string_view description, std::string& scratch) {
    const std::string_view text = split_line_end(line).text;
    const std::size_t name_length = entry_name(text).value_or(std::string_view()).size();
    return counter_field_edit(line, goes_on, field_place_of(text, name_length), field,
                              description, scratch);
}

LineEdit counter_field_edit(std::string_view line, bool goes_on, FieldPlace place,
                            std::string_view field, std::string_view description,
                            std::string& scratch) {
    const std::string_view text = split_line_end(line).text;
    const std::size_t at = place.at;
    if (goes_on) return {at, 0, field};
    if (place.padded) {
        if (line.size() > kNameColumn) return {kNameColumn, 0, field};
        // Nothing behind the name column: the name is padded to it and the description added.
        scratch.assign(kNameColumn - text.size(), ' ');
        scratch += field;
        scratch += description;
        return {text.size(), 0, scratch, true};
    }
    if (at < text.size()) return {at, 0, field};
    // A name with nothing behind it but blanks: the field goes one blank behind the name.
    const bool gap_at_end = !text.empty() && (text.back() == ' ' || text.back() == '\t' ||
                                              text.back() == '\r');
    scratch.assign(gap_at_end ? 0 : 1, ' ');
    scratch += field;
    scratch += description;
    return {text.size(), 0, scratch, true};
}

std::string compose_entry(std::string_view line, bool goes_on, std::string_view field,
                          std::string_view description) {
    std::string scratch;
    std::string composed;
    apply_edit(line, counter_field_edit(line, goes_on, field, description, scratch), composed);
    return composed;
}

CountResult insert_counter(ListLookup& lookup, const CounterFormat& format) {
    // The list is rewritten, or did not hold the entry where it was found: its index, if it has
    // one, is done with.
    lookup.indexes.drop(lookup.list_stream.host_path());
    TextReader source;
    if (!source.open(lookup.list_path, TextReader::Mode::read)) {
        say(messages::cannot_open(lookup.list_path, false));
        return CountResult::not_counted;
    }
    CopyWriter copy;
    if (!copy.open(lookup.backup_path, lookup.list_stream)) {
        say(messages::cannot_open(lookup.backup_path, true));
        return CountResult::not_counted;
    }

    // The entry is the piece the lookup found: the one that begins a line where it began.
    std::string composed;
    std::string scratch;
    bool recomposed = false;
    auto recompose = [&](const PieceInList& piece) -> std::optional<LineEdit> {
        if (recomposed || !piece.starts_line || piece.offset != lookup.line_offset ||
            piece.number >= kMaxListLines)
            return std::nullopt;
        auto name = entry_name(split_line_end(piece.text).text);
        if (!name || !names_match(*name, lookup.search_key)) return std::nullopt;
        const bool goes_on = piece_goes_on(piece.text);
        LineEdit edit = counter_field_edit(piece.text, goes_on, format.new_counter,
                                           format.default_description, scratch);
        apply_edit(piece.text, edit, composed);
        recomposed = true;
        return edit;
    };
    CopyStatus copied = copy_list(source, copy, recompose);
    if (copied == CopyStatus::failed) {
        say(messages::kRewriteFailed);
        return CountResult::not_counted;
    }
    // The list no longer holds the entry the lookup found: there is nothing to count in it.
    if (copied == CopyStatus::unchanged) {
        discard_copy(copy);
        return CountResult::not_counted;
    }

    ReplaceStatus replaced = replace_with_copy(copy, lookup.list_stream);
    if (replaced == ReplaceStatus::list_changed) return CountResult::list_changed;
    if (replaced != ReplaceStatus::done) {
        say_replace_failure(replaced);
        return CountResult::not_counted;
    }
    say(composed);
    return CountResult::counted;
}

}  // namespace marvolen
