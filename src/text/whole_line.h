// Lines read whole, up to a limit: the configuration, the request-path list and the area list
// are read a line at a time, however long, while a line that would not fit the limit is
// passed over to its end without ever being held.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "text/piece_reader.h"

namespace marvolen {

// Longer than any path a host opens (4,096 bytes on Linux; 32,767 UTF-16 characters on Windows,
// none of them more than three bytes), and small enough to hold: the most characters of a line
// of the request-path list or the area list, or of a path in a log, that are taken.
inline constexpr std::size_t kLongestPathText = 131072;

enum class LineRead { line, too_long, end, failed };

// The next line, its "\n" included when it has one. A line of more than `limit` characters (its
// "\n" not counted) gives too_long, with its first `limit` characters in `line`; the rest of it
// goes to `rest`, when given, in pieces, its "\n" included, and the reader then stands behind
// that line's end.
LineRead read_whole_line(PieceReader& reader, std::string& line, std::size_t limit,
                         const std::function<void(std::string_view)>& rest = {});

}  // namespace marvolen
