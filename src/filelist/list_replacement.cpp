#include "filelist/list_replacement.h"

#include <string>

#include "host/console.h"
#include "host/host_files.h"
#include "text/messages.h"

namespace marvolen {

ReplaceStatus replace_with_copy(CopyWriter& copy, TextReader& list) {
    if (auto bits = list.permission_bits()) {
        if (!copy.set_permission_bits(*bits)) return ReplaceStatus::write_failed;
    }
    if (!copy.sync()) return ReplaceStatus::write_failed;
    if (!copy.close()) return ReplaceStatus::write_failed;
    std::string list_host_path = list.host_path();
    list.close();
    if (!host::replace(copy.host_path(), list_host_path)) return ReplaceStatus::rename_failed;
    return ReplaceStatus::done;
}

void discard_copy(CopyWriter& copy) {
    copy.close();
    host::remove_copy(copy.host_path());
}

void say_replace_failure(ReplaceStatus status) {
    if (status == ReplaceStatus::write_failed) say(messages::kRewriteFailed);
    if (status == ReplaceStatus::rename_failed) say(messages::kRenameFailed);
}

}  // namespace marvolen
