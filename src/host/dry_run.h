// A dry run changes no file on disk: every file the run would change is changed in a private
// copy of its own, and every later open of the same name sees that copy. So the run prints
// exactly what a real run would, later downloads see the counts earlier ones would have
// written, and at its end the copies tell what would have changed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marvolen::host {

// From now on, for the rest of the run.
bool start_dry_run();
bool in_dry_run();

// The private copy that stands for `host_path`, if there is one.
std::optional<std::string> overlay_of(const std::string& host_path);
// The private copy of an existing file about to be changed: its bytes copied once.
std::optional<std::string> overlay_for_change(const std::string& host_path,
                                              std::string_view dos_path);
// A new, empty private file for a file the run would create.
std::optional<std::string> overlay_for_new(const std::string& host_path);
// The private copy of `copy_host_path` takes the place of the one of `list_host_path`.
bool overlay_replace(const std::string& copy_host_path, const std::string& list_host_path);
void overlay_remove(const std::string& host_path);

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
