#include "filelist/list_replacement.h"

#include <string>

#include "host/console.h"
#include "host/faults.h"
#include "host/host_files.h"
#include "text/messages.h"

namespace marvolen {

ReplaceStatus replace_with_copy(CopyWriter& copy, LockedText& list) {
    if (!copy.sync()) return ReplaceStatus::write_failed;
    if (!copy.close()) return ReplaceStatus::write_failed;
    fault_pause(PausePoint::before_replace);
    // From this check to the rename, a program that takes no lock can still change the list;
    // the two follow each other at once.
    if (!list.unchanged()) {
        host::remove_copy(copy.host_path());
        return ReplaceStatus::list_changed;
    }
    if (!list.replace_with(copy.host_path())) return ReplaceStatus::rename_failed;
    return ReplaceStatus::done;
}

void discard_copy(CopyWriter& copy) {
    copy.close();
    host::remove_copy(copy.host_path());
}

void say_replace_failure(ReplaceStatus status) {
    if (status == ReplaceStatus::write_failed || status == ReplaceStatus::list_changed)
        say(messages::kRewriteFailed);
    if (status == ReplaceStatus::rename_failed) say(messages::kRenameFailed);
}

}  // namespace marvolen
