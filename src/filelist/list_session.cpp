#include "filelist/list_session.h"

#include <algorithm>

#include "filelist/entry_line.h"
#include "host/console.h"
#include "text/byte_scan.h"
#include "text/dos_path.h"
#include "text/string_ops.h"

namespace marvolen {
namespace {

// Where split_path puts the end of the directory: behind the drive and the last separator.
std::size_t name_start(std::string_view path) {
    const std::size_t drive = path.size() >= 2 && path[1] == ':' ? 2 : 0;
    return behind_last_separator(path, drive);
}

}  // namespace

bool names_a_file(const DownloadTarget& target) {
    return !std::all_of(target.key.begin(), target.key.end(), is_white);
}

std::string file_path(const DownloadTarget& target) {
    constexpr std::string_view kListName = "FILES.BBS";
    std::string_view list = target.list_path;
    if (list.ends_with(kListName)) list.remove_suffix(kListName.size());
    return std::string(list) + target.key;
}

const ListPaths& ListSession::paths_of(std::string_view directory_part) {
    if (last_paths_ != nullptr && last_directory_ == directory_part) return *last_paths_;
    auto it = paths_.find(directory_part);
    if (it == paths_.end()) {
        // A log of very many directories only composes some of them again.
        constexpr std::size_t kMaxPlaces = 1 << 14;
        if (paths_.size() >= kMaxPlaces) paths_.clear();
        PathParts parts = split_path(directory_part);
        it = paths_.try_emplace(std::string(directory_part),
                                list_paths_in(parts.drive, parts.directory))
                 .first;
    }
    last_paths_ = &it->second;
    last_directory_.assign(directory_part);
    return it->second;
}

void ListSession::aim(std::string_view path, DownloadTarget& target) {
    const std::size_t start = name_start(path);
    // The key ends where split_path ends the name: at its first blank, tab, CR or line end.
    target.key.assign(name_key(path.substr(start)));
    const ListPaths& paths = paths_of(path.substr(0, start));
    target.list_path.assign(paths.list_path);
    target.backup_path.assign(paths.backup_path);
}

bool ListSession::take_up(const std::string& list_path,
                          const std::optional<host::FileState>& clean_state,
                          host::ReadAhead* ahead) {
    const bool held = list_.is_open() && held_path_ == list_path;
    if (list_.is_open() && !held) let_go();
    if (!held || !list_.take_state_again(clean_state, ahead)) {
        release_output();
        if (!list_.open(list_path, clean_state, ahead)) return false;
        held_path_ = list_path;
    }
    hold_output();
    return true;
}

void ListSession::let_go() {
    if (list_.is_open()) list_.close();
    release_output();
}

}  // namespace marvolen
