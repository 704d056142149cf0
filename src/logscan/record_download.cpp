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
    const std::string file = file_path(lookup);
    context.report.missed(file, lookup.miss);
    note_if_waiting(context, file, lookup.miss);
}

}  // namespace marvolen
