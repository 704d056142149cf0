// Lines of a list changed by a LineEdit (text/line_walker.h), in memory and in a copy.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/copy_writer.h"
#include "text/line_walker.h"

namespace marvolen {

// The text of a piece without its "\n", and whether it had one.
struct PieceText {
    std::string_view text;
    bool ends_line;
};

inline PieceText split_line_end(std::string_view line) {
    bool ends = !line.empty() && line.back() == '\n';
    if (ends) line.remove_suffix(1);
    return {line, ends};
}

// What `line` (a piece: a "\n" only as its last character) becomes.
void apply_edit(std::string_view line, const LineEdit& edit, std::string& out);

// Writes the piece `line`, whose line end on disk was `end`, through the edit: the line keeps
// that line end, and one that had none and is given one gets CR LF. Inline, as the bulk copies
// write every line through one of these two.
inline bool write_edited(CopyWriter& copy, std::string_view line, LineEnd end,
                         const LineEdit& edit) {
    PieceText piece = split_line_end(line);
    if (!copy.write_unbroken(piece.text.substr(0, edit.at))) return false;
    if (!copy.write_unbroken(edit.insert)) return false;
    std::string_view rest = piece.text.substr(edit.at + edit.remove);
    if (end == LineEnd::lf) return copy.write_unbroken(rest) && copy.write_unbroken("\n");
    if (end == LineEnd::crlf || edit.add_line_end) return copy.write_line(rest);
    return copy.write_unbroken(rest);
}

// Writes the piece `line` as it stood on disk.
inline bool write_piece(CopyWriter& copy, std::string_view line, LineEnd end) {
    return copy.write_line_as_read(line, end);
}

}  // namespace marvolen
