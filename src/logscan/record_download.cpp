#include "logscan/record_download.h"

#include "filelist/download_count.h"

namespace marvolen {

void record_download(std::string_view piece, std::size_t before_name, ScanContext& context) {
    std::string_view path = before_name < piece.size() ? piece.substr(before_name + 1) : "";
    ListLookup& lookup = context.lookup;
    build_list_paths(lookup, path);
    if (find_entry(lookup) == FindResult::found) bump_counter(lookup, context.format);
    if (lookup.list_stream.is_open()) lookup.list_stream.close();
}

}  // namespace marvolen
