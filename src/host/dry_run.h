// A dry run changes no file on disk: every file the run would change is changed in a private
// copy of its own, and every later open of the same file, by whatever name, sees that copy. So
// the run prints exactly what a real run would, later downloads see the counts earlier ones
// would have written, and at its end the copies tell what would have changed.
//
// The copies are kept by file identity (volume and file number), not by name: two paths to one
// list (a mapped drive and a driveless path, a linked directory) are one list, as they are to
// the real run. Only a new file (the copy of a list being rewritten) is kept by its name until
// it takes the place of its list.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marvolen::host {

struct FileId {
    std::uint64_t volume = 0;
    std::uint64_t file = 0;
    auto operator<=>(const FileId&) const = default;
};

// From now on, for the rest of the run. `give_up_note` is what standard error says should the
// temporary directory fail the run later (give_up_dry_run).
bool start_dry_run(std::string_view give_up_note);
bool in_dry_run();

// The private copy that stands for the file `id`, if there is one.
std::optional<std::string> overlay_of(const FileId& id);
// The private copy of a new file the run made under `host_path`, if there is one.
std::optional<std::string> new_overlay_of(const std::string& host_path);
// The private copy of the existing file `id` about to be changed, its bytes read from
// `host_path` once (the caller holds the file, so that no locking run changes it meanwhile).
// Nothing when the file cannot be read; a temporary directory that cannot hold the copy ends
// the run (give_up_dry_run).
std::optional<std::string> overlay_for_change(const FileId& id, const std::string& host_path,
                                              std::string_view dos_path);
// A new, empty private file for a file the run would create under `host_path`; a temporary
// directory that cannot hold it ends the run.
std::string overlay_for_new(const std::string& host_path);
// The private copy of the new file `copy_host_path` takes the place of the one of the list.
bool overlay_replace(const std::string& copy_host_path, const FileId& list);
void overlay_remove(const std::string& host_path);

// The descriptors open on private copies. A write through one of them that fails is no
// failure the real run would meet: the temporary directory is full or refuses it.
void note_private_descriptor(int fd);
bool is_private_descriptor(int fd);
void forget_private_descriptor(int fd);

// The temporary directory could not hold a private copy: what the run printed so far is what
// the real run would print, but nothing further can be foretold. The output goes out, the
// note follows, the copies go, and the run ends with exit code 1.
[[noreturn]] void give_up_dry_run();

struct WouldChange {
    std::string dos_path;
    long lines = 0;
};

// The files whose private copies differ from them, in the order they were first changed, with
// the number of lines that differ.
std::vector<WouldChange> would_change();

// Removes the private copies.
void end_dry_run();

}  // namespace marvolen::host
