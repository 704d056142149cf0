/*
 * Builds the edited line in `out`, which must not hold the bytes of `line` or the insertion, being
 * overwritten first.
 */
#include "filelist/line_edit.h"

namespace marvolen {

void apply_edit(std::string_view line, const LineEdit& edit, std::string& out) {
    PieceText piece = split_line_end(line);
    out.assign(piece.text.substr(0, edit.at));
    out += edit.insert;
    out += piece.text.substr(edit.at + edit.remove);
    if (piece.ends_line || edit.add_line_end) out += '\n';
}

}  // namespace marvolen
