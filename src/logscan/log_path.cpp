#include "logscan/log_path.h"

#include "text/byte_scan.h"
#include "text/whole_line.h"

namespace marvolen {

std::optional<char> LineCursor::next() {
    while (at_ >= piece_.size()) {
        if (ended_) return std::nullopt;
        const std::string* more = ahead_.piece_behind(behind_++);
        if (more == nullptr) {
            ended_ = true;
            return std::nullopt;
        }
        piece_ = *more;
        at_ = 0;
    }
    const char c = piece_[at_++];
    if (c != '\n') return c;
    ended_ = true;
    return std::nullopt;
}

std::string_view LineCursor::in_piece() {
    while (at_ >= piece_.size()) {
        if (ended_) return {};
        const std::string* more = ahead_.piece_behind(behind_++);
        if (more == nullptr) {
            ended_ = true;
            return {};
        }
        piece_ = *more;
        at_ = 0;
    }
    return piece_.substr(at_);
}

// A path of more characters than any host takes is held no further than that.
LogPath path_to_blank(LineCursor& cursor) {
    LogPath path;
    path_to_blank(cursor, path);
    return path;
}

LogPath path_to_pair(LineCursor& cursor) {
    LogPath path;
    path_to_pair(cursor, path);
    return path;
}

// Taken a piece at a time: the name's characters up to a blank, tab, CR or line feed, as far
// as the piece goes, then on in the next one when the piece has no such end.
void path_to_blank(LineCursor& cursor, LogPath& path) {
    path.text.clear();
    path.too_long = false;
    for (;;) {
        const std::string_view rest = cursor.in_piece();
        if (rest.empty()) return;
        const std::size_t length = name_length(rest);
        const std::size_t room = kLongestPathText - path.text.size();
        if (length > room) {
            path.text.append(rest.substr(0, room));
            path.too_long = true;
            return;
        }
        path.text.append(rest.substr(0, length));
        if (length < rest.size()) return;
        cursor.pass(length);
    }
}

void path_to_pair(LineCursor& cursor, LogPath& path) {
    path.text.clear();
    path.too_long = false;
    if (!cursor.next()) return;
    bool after_blank = true;  // the blank of "] "
    while (auto c = cursor.next()) {
        if (*c == ' ' && after_blank) {
            if (!path.text.empty()) path.text.pop_back();
            return;
        }
        after_blank = *c == ' ';
        // One more than the limit: its last character may be the first blank of the pair.
        if (path.text.size() > kLongestPathText) {
            path.too_long = true;
            return;
        }
        path.text += *c;
    }
    if (path.text.size() > kLongestPathText) path.too_long = true;
}

}  // namespace marvolen
