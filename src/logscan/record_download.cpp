/*
 * Aims the context's shared target at the path, has the session's list count it, and routes the
 * outcome: a landed count to count_landed, a miss to the report and to the waiting note.
 */
#include "logscan/record_download.h"

#include "filelist/download_count.h"
#include "logscan/count_journal.h"

namespace marvolen {

void record_download(std::string_view path, ScanContext& context) {
    if (context.halted()) return;
    DownloadTarget& target = context.target;
    context.session.aim(path, target);
    // A path that names no file is dropped here, neither counted nor reported as missed.
    if (!names_a_file(target)) return;
    const DownloadCount counted = count_download(context.session, target, context.format);
    if (was_counted(counted.count)) {
        count_landed(context, counted.count);
        return;
    }
    const std::string file = file_path(target);
    context.report.missed(file, counted.miss);
    note_if_waiting(context, file, counted.miss);
}

}  // namespace marvolen
