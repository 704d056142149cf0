#include "logscan/record_download.h"

#include "filelist/download_count.h"
#include "logscan/count_journal.h"

namespace marvolen {

void record_download(std::string_view piece, std::size_t before_name, ScanContext& context) {
    if (context.halted()) return;
    std::string_view path = before_name < piece.size() ? piece.substr(before_name + 1) : "";
    ListLookup& lookup = context.lookup;
    build_list_paths(lookup, path);
    if (!names_a_file(lookup)) return;
    ListCount counted = count_download(lookup, context.format);
    if (was_counted(counted)) {
        count_landed(context, counted);
        return;
    }
    context.report.missed(file_path(lookup), lookup.miss);
}

}  // namespace marvolen
