// What the host reports of changes to directories, so that a run can tell that a directory it
// looked at a moment ago is still as it was without looking again. Linux reports every change
// made to a local file system (inotify): a file created, removed, renamed or written in a
// watched directory, or an entry created, removed or renamed in a directory above it. Nothing is
// reported on other hosts, for a network file system (where other machines change files
// unseen), or for a path through a symbolic link; such a directory must be looked at each time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace marvolen::host {

// A number that changes whenever a change to `directory` (a host path) is reported; the first
// call starts the watch, so only changes made after it count. Nothing when the host reports no
// changes there.
std::optional<std::uint64_t> change_count(const std::string& directory);

// The same for the names in `directory` alone: it changes when a name there is made, removed
// or renamed (a file put in another's place among them), when a file there that was open for
// writing is closed, or the path to the directory may lead elsewhere; not when a file there is
// written, and also while writes go unreported.
std::optional<std::uint64_t> name_change_count(const std::string& directory);

// The same for one name in `directory` alone: it changes when that name is made, removed or
// renamed, when a file that was open under it for writing is closed, or the path to the
// directory may lead elsewhere; not when the file is written, nor for other names.
std::optional<std::uint64_t> file_change_count(const std::string& directory,
                                               const std::string& name);

// Where file_change_count found the watch of a directory, for the next question about the
// same directory: while no change above any watched directory was reported since, the watch is
// the same one, and is found without looking the directory up by its path.
struct WatchHint {
    int watch = -1;
    std::uint64_t checked_at = 0;
};
std::optional<std::uint64_t> file_change_count(const std::string& directory,
                                               const std::string& name, WatchHint& hint);

// Takes in the reports of the changes made since the last call: from then on the counts hold
// every change made before this call. What it gives stands for that moment, for a caller that
// asks about many directories in a row and takes them in once for all of them.
struct ReportsTaken {};
ReportsTaken take_change_reports();

// The run writes again and again to the file at `file` (a host path), which it holds locked and
// whose state it checks itself before each write: a report of every such write would cost the
// write as much again, and tell the run nothing. Until resume_write_reports, writes in that
// file's directory go unreported there, and change_count gives nothing for it.
void quiet_write_reports(const std::string& file);
// Writes in the file's directory are reported again; the directory counts as changed.
void resume_write_reports(const std::string& file);

}  // namespace marvolen::host
