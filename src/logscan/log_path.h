// Where the path of a download ends in a log line. The line is read in pieces; a path that
// reaches the end of a piece without a line end goes on in the pieces behind it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "logscan/log_scanner.h"

namespace marvolen {

// The text of a log line from a place in one of its pieces on, across the pieces behind it,
// up to the line's end: its "\n", or the end of the log.
class LineCursor {
public:
    // `at` may be the very end of `piece`: the text goes on in the next piece then.
    LineCursor(std::string_view piece, LineAhead& ahead, std::size_t at)
        : piece_(piece), ahead_(ahead), at_(at) {}
    // The next character of the line, or nothing at its end.
    std::optional<char> next();
    // The characters of the piece in hand from the cursor on, the next piece taken up where
    // this one is used up: empty at the end of the log. A line feed in them is the line's end.
    // They stay ahead of the cursor until passed over.
    std::string_view in_piece();
    void pass(std::size_t count) { at_ += count; }

private:
    std::string_view piece_;
    LineAhead& ahead_;
    std::size_t at_;
    std::size_t behind_ = 0;  // the next piece to ask `ahead_` for
    bool ended_ = false;
};

struct LogPath {
    std::string text;
    // Longer than kLongestPathText: no host opens it, and only its start is held.
    bool too_long = false;
};

// Every format but the bracket line: the path runs to the first blank, tab, CR or line end.
LogPath path_to_blank(LineCursor& cursor);

// The bracket line: the cursor stands on the blank of "] ". The path begins behind it and ends
// at the first pair of blanks from that blank on, or at the line end.
LogPath path_to_pair(LineCursor& cursor);

// The same into `path`, whose text keeps its room from one log line to the next.
void path_to_blank(LineCursor& cursor, LogPath& path);
void path_to_pair(LineCursor& cursor, LogPath& path);

}  // namespace marvolen
