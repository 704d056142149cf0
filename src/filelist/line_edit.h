// A change to one line of a list as the rewrites make it: text put in at one place, and
// characters taken out there. A line that is only edited is written without building it anew.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/copy_writer.h"

namespace marvolen {

struct LineEdit {
    std::size_t at = 0;         // in the line without its "\n"
    std::size_t remove = 0;     // characters taken out at `at`
    std::string_view insert;    // what goes in at `at`; holds no "\n"
    bool add_line_end = false;  // the line ends in "\n" even when it had none
};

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

// Writes the piece `line` through the edit, as write() would write what apply_edit gives.
// Inline, as the bulk copies write every line through one of these two.
inline bool write_edited(CopyWriter& copy, std::string_view line, const LineEdit& edit) {
    PieceText piece = split_line_end(line);
    if (!copy.write_unbroken(piece.text.substr(0, edit.at))) return false;
    if (!copy.write_unbroken(edit.insert)) return false;
    std::string_view rest = piece.text.substr(edit.at + edit.remove);
    if (piece.ends_line || edit.add_line_end) return copy.write_line(rest);
    return copy.write_unbroken(rest);
}

// Writes the piece `line` as it stands, as write() would.
inline bool write_piece(CopyWriter& copy, std::string_view line) {
    PieceText piece = split_line_end(line);
    if (piece.ends_line) return copy.write_line(piece.text);
    return copy.write_unbroken(piece.text);
}

}  // namespace marvolen
