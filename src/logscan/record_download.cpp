#include "logscan/record_download.h"

#include "filelist/download_count.h"

namespace marvolen {

void record_download(std::string_view piece, std::size_t before_name, ScanContext& context) {
    std::string_view path = before_name < piece.size() ? piece.substr(before_name + 1) : "";
    build_list_paths(context.lookup, path);
    count_download(context.lookup, context.format);
}

}  // namespace marvolen
