// Files that a log names without a directory are looked for in the directories of the
// request-path list, and counted in the first file list that holds them.
#pragma once

#include <string>
#include <string_view>

#include "filelist/list_lookup.h"
#include "logscan/scan_context.h"
#include "text/text_reader.h"

namespace marvolen {

// What may stand in front of the name in a log line, the directory text and the name together.
inline constexpr std::size_t kPieceLimit = 511;

// Whether a directory of the list counted the file; list_missing when there is no list.
enum class SearchResult { counted, not_counted, list_missing };

// One search: the name as the log line gives it, and how many characters of that line stand in
// front of it.
struct RequestSearch {
    std::string name;     // the directories of attempts that found the file but did not count
                          // it stay in front of it
    std::size_t name_at;  // characters of the log line in front of the name
    DirectorySearch directories;
};

SearchResult search_request_paths(std::string_view name, std::size_t name_at,
                                  ScanContext& context);

// What one attempt with the next line of the request-path list came to.
enum class Attempt { go_on, counted, list_ended };
Attempt try_request_path(PieceReader& request_list, RequestSearch& search, ScanContext& context);

}  // namespace marvolen
