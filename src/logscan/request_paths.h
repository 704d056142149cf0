// Files that a log names without a directory are looked for in the directories of the
// request-path list, and counted in the first file list that holds them.
#pragma once

#include <string>

#include "logscan/scan_context.h"
#include "text/text_reader.h"

namespace marvolen {

inline constexpr std::size_t kRequestListCapacity = 40;
inline constexpr std::size_t kPieceLimit = 511;

enum class SearchResult { done, list_missing };

// The name begins at `name_at` in `piece`; the candidate paths are written over it.
SearchResult search_request_paths(std::string& piece, std::size_t name_at, ScanContext& context);

// One attempt with the next piece of the request-path list; false when the search is over.
bool try_request_path(TextReader& request_list, std::string& piece, std::size_t name_at,
                      ScanContext& context);

}  // namespace marvolen
