// The copy of a list as every rewrite makes it: each piece as it was read, with the line end it
// had on disk, unless the rewrite edits it; and, behind the text, whatever followed a Ctrl-Z
// that ended it, byte for byte. So a copy without an edit is the list itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

#include "filelist/entry_line.h"
#include "filelist/line_edit.h"
#include "text/copy_writer.h"
#include "text/line_walker.h"

namespace marvolen {

// Where a piece stands in its list, for the rewrite to decide on it.
struct PieceInList {
    std::string_view text;  // with its "\n" when it has one
    LineEnd end;            // on disk
    std::int64_t offset;    // on disk, where it begins
    long number;            // from 0
    bool starts_line;       // not the rest of a line longer than one read
};

enum class CopyStatus { unchanged, changed, failed };

// The bytes from the Ctrl-Z that ended the text to the end of the file.
bool copy_behind_text(PieceReader& list, CopyWriter& copy);

// Copies `list` into `copy` from where it stands, each piece that begins a line within the
// first pieces through `edit_for`, which gives the edit for it or nothing to copy it as it
// stands. Every other byte is copied as it stands, in runs of many lines; an edited line comes
// out as write_edited would write it.
// `quick`, when given, is a quick look of copy_lines: it sorts out, ahead of
// `edit_for`, the lines that stay as they are and those that take its common edit.
template <class EditFor, class Quick>
CopyStatus copy_list(PieceReader& list, CopyWriter& copy, EditFor&& edit_for, Quick& quick) {
    bool changed = false;
    // An edit as write_edited makes it, on the bytes as they stand on disk. The edit is the
    // splice, where edit_for put it.
    auto edit = [&](std::string_view line, LineEnd end, std::int64_t offset, long number) {
        std::optional<LineEdit> edit = edit_for(PieceInList{line, end, offset, number, true});
        changed |= edit.has_value();
        return edit;
    };
    auto as_it_stands = [&](std::string_view bytes) { return copy.write_unbroken(bytes); };
    if (copy_lines(list, kListCapacity, kMaxListLines, edit, as_it_stands, quick) ==
        ReadResult::failed)
        return CopyStatus::failed;
    if constexpr (!std::is_same_v<Quick, NoQuickLook>) changed |= quick.spliced > 0;
    if (!copy_behind_text(list, copy)) return CopyStatus::failed;
    return changed ? CopyStatus::changed : CopyStatus::unchanged;
}

template <class EditFor>
CopyStatus copy_list(PieceReader& list, CopyWriter& copy, EditFor&& edit_for) {
    NoQuickLook none;
    return copy_list(list, copy, edit_for, none);
}

}  // namespace marvolen
