// The copy of a list as every rewrite makes it: each piece as it was read, with the line end it
// had on disk, unless the rewrite edits it; and, behind the text, whatever followed a Ctrl-Z
// that ended it, byte for byte. So a copy without an edit is the list itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "filelist/entry_line.h"
#include "filelist/line_edit.h"
#include "text/copy_writer.h"
#include "text/text_reader.h"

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
bool copy_behind_text(TextReader& list, CopyWriter& copy);

// Copies `list` into `copy` from where it stands, each piece through `edit_for`, which gives
// the edit for a piece or nothing to copy it as it stands.
template <class EditFor>
CopyStatus copy_list(TextReader& list, CopyWriter& copy, EditFor&& edit_for) {
    bool changed = false;
    bool at_line_start = true;
    for (long number = 0;; ++number) {
        const std::int64_t offset = list.position();
        std::string_view line;
        ReadResult read = list.read_piece_view(line, kListCapacity);
        if (read == ReadResult::end) break;
        if (read == ReadResult::failed) return CopyStatus::failed;
        const LineEnd end = list.last_line_end();
        const PieceInList piece{line, end, offset, number, at_line_start};
        at_line_start = line.back() == '\n';
        std::optional<LineEdit> edit = edit_for(piece);
        bool written = edit ? write_edited(copy, line, end, *edit) : write_piece(copy, line, end);
        if (!written) return CopyStatus::failed;
        changed = changed || edit.has_value();
    }
    if (!copy_behind_text(list, copy)) return CopyStatus::failed;
    return changed ? CopyStatus::changed : CopyStatus::unchanged;
}

}  // namespace marvolen
