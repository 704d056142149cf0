#include "logscan/record_download.h"

#include "filelist/download_count.h"

namespace marvolen {

void record_download(std::string_view path, ScanContext& context) {
    ListLookup& lookup = context.lookup;
    build_list_paths(lookup, path);
    if (!names_a_file(lookup)) return;
    ListCount counted = count_download(lookup, context.format);
    if (was_counted(counted)) {
        context.report.counted(counted);
        return;
    }
    context.report.missed(file_path(lookup), lookup.miss);
}

}  // namespace marvolen
