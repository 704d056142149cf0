#include "filelist/line_edit.h"

namespace marvolen {
namespace {

struct PieceText {
    std::string_view text;  // without the "\n"
    bool ends_line;
};

PieceText split_line_end(std::string_view line) {
    bool ends = !line.empty() && line.back() == '\n';
    if (ends) line.remove_suffix(1);
    return {line, ends};
}

}  // namespace

void apply_edit(std::string_view line, const LineEdit& edit, std::string& out) {
    PieceText piece = split_line_end(line);
    out.assign(piece.text.substr(0, edit.at));
    out += edit.insert;
    out += piece.text.substr(edit.at + edit.remove);
    if (piece.ends_line || edit.add_line_end) out += '\n';
}

bool write_edited(TextFile& copy, std::string_view line, const LineEdit& edit) {
    PieceText piece = split_line_end(line);
    if (!copy.write_unbroken(piece.text.substr(0, edit.at))) return false;
    if (!copy.write_unbroken(edit.insert)) return false;
    std::string_view rest = piece.text.substr(edit.at + edit.remove);
    if (piece.ends_line || edit.add_line_end) return copy.write_line(rest);
    return copy.write_unbroken(rest);
}

bool write_piece(TextFile& copy, std::string_view line) {
    PieceText piece = split_line_end(line);
    if (piece.ends_line) return copy.write_line(piece.text);
    return copy.write_unbroken(piece.text);
}

}  // namespace marvolen
