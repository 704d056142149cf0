// A generated board for the tests that run the binary themselves: lists of numbered entries in
// FILES/L<n>/ below the board's directory, named with driveless paths (relative to the current
// directory, so that both hosts reach them alike), and the configuration that goes with them.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"

namespace e2e::board {

// marvolen.ctl: LOG.TXT, no second log, "[" "]", `digits`, PATHS.LST, AREAS.LST.
inline std::string settings(std::string_view digits = "2") {
    return ctl("LOG.TXT", "geen", "[", "]", digits, "PATHS.LST", "Geen beschrijving",
               "AREAS.LST");
}

inline std::string list_path(int list) { return "FILES/L" + std::to_string(list) + "/FILES.BBS"; }
inline std::string backup_path(int list) {
    return "FILES/L" + std::to_string(list) + "/FILES.BAK";
}
// The directory of a list as the logs and the area list name it.
inline std::string dos_dir(int list) { return "FILES\\L" + std::to_string(list) + "\\"; }

inline std::string entry_name(int index) {
    std::string digits = std::to_string(index);
    return "F" + std::string(digits.size() < 5 ? 5 - digits.size() : 0, '0') + digits + ".ZIP";
}

// An entry: the name padded to its 13-character column, the field (with its blank, or
// nothing), the description; CR LF behind it.
inline std::string entry_line(int list, int index, std::string_view field) {
    std::string line = entry_name(index);
    line.resize(13, ' ');
    return line + std::string(field) + "Entry " + std::to_string(index) + " of list " +
           std::to_string(list) + ", a program for the board\r\n";
}

// `entries` entries, every fifth with a continuation line behind it.
inline std::string list_text(int list, int entries, std::string_view field) {
    std::string text;
    for (int i = 0; i < entries; ++i) {
        text += entry_line(list, i, field);
        if (i % 5 == 0) text += "             more about entry " + std::to_string(i) + "\r\n";
    }
    return text;
}

// An area list naming lists 0 to lists - 1.
inline std::string area_list(int lists) {
    std::string text;
    for (int list = 0; list < lists; ++list)
        text += dos_dir(list) + " area " + std::to_string(list) + "\r\n";
    return text;
}

inline std::string sent_line(int list, int index) {
    return "12:00 Sent " + dos_dir(list) + entry_name(index) + "\r\n";
}

// The lines of a text, each with its "\n" (the last one may lack it).
inline std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        end = end == std::string_view::npos ? text.size() : end + 1;
        lines.emplace_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

// The counter of an entry line made by entry_line, or -1 when it has none.
inline int counter_of(std::string_view line, int digits) {
    if (line.size() < 13 + static_cast<std::size_t>(digits) + 2 || line[13] != '[') return -1;
    int value = 0;
    for (int i = 0; i < digits; ++i) {
        char c = line[14 + static_cast<std::size_t>(i)];
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The line without its counter field, as it was before any field.
inline std::string without_field(std::string_view line, int digits) {
    if (counter_of(line, digits) < 0) return std::string(line);
    const std::size_t field = static_cast<std::size_t>(digits) + 3;
    return std::string(line.substr(0, 13)) + std::string(line.substr(13 + field));
}

}  // namespace e2e::board
