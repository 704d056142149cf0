#include "logscan/record_download.h"

#include "filelist/download_count.h"
#include "logscan/count_journal.h"

namespace marvolen {

void record_download(std::string_view path, ScanContext& context) {
    if (context.halted()) return;
    ListLookup& lookup = context.lookup;
    build_list_paths(lookup, path);
    if (!names_a_file(lookup)) return;
    ListCount counted = count_download(lookup, context.format);
    if (was_counted(counted)) {
        count_landed(context, counted);
        return;
    }
    const std::string file = file_path(lookup);
    context.report.missed(file, lookup.miss);
    note_if_waiting(context, file, lookup.miss);
}

}  // namespace marvolen
