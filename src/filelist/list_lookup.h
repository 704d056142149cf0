// The file list of a downloaded file's directory, and the entry line of that file in it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "text/text_reader.h"

namespace marvolen {

inline constexpr std::size_t kListCapacity = 512;
inline constexpr long kMaxListLines = 200000;
inline constexpr std::size_t kNameColumn = 13;

// What the lookup, the increment and the insertion share for the list being worked on.
struct ListLookup {
    std::string search_key;   // name and extension as the path split yields them
    std::string list_path;    // FILES.BBS in the file's directory
    std::string backup_path;  // FILES.BAK beside it
    TextReader list_stream;
    std::string current_line;  // the entry line (a piece of at most 511 characters)
    std::int64_t line_offset = 0;
    std::size_t key_index = 0;             // where the key, and the name column, begins
    LineEnd line_end = LineEnd::none;      // how current_line ended on disk
};

enum class FindResult { found, not_found };

void build_list_paths(ListLookup& lookup, std::string_view path);

// The first line that holds the key; the list is left open for update when it could be opened.
FindResult find_entry(ListLookup& lookup);

}  // namespace marvolen
