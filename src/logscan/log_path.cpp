#include "logscan/log_path.h"

#include "text/dos_path.h"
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

void path_to_blank(LineCursor& cursor, LogPath& path) {
    path.text.clear();
    path.too_long = false;
    while (auto c = cursor.next()) {
        if (ends_file_name(*c)) break;
        if (path.text.size() == kLongestPathText) {
            path.too_long = true;
            break;
        }
        path.text += *c;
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
