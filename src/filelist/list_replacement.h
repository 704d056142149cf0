// Putting a rewritten copy of a file list in the place of the list. The copy must be complete
// on disk before it replaces anything, and it replaces the list in one rename: a failure at any
// point leaves the old list as it was, and the directory never lacks its FILES.BBS.
#pragma once

#include <string_view>

#include "text/copy_writer.h"
#include "text/locked_text.h"

namespace marvolen {

enum class ReplaceStatus { done, write_failed, rename_failed, list_changed };

// Writes the copy out, syncs and closes it, then renames it over the list, under the list's
// lock. `list` is the locked stream of the old list, closed afterwards (before the rename on a
// host that will not rename over an open file). A list that another program changed since it
// was opened is not replaced: the copy would lose that change (list_changed; the copy goes).
ReplaceStatus replace_with_copy(CopyWriter& copy, LockedText& list);

// A copy that is not needed, since it holds the list as it is: the list stays, with its inode,
// owner and times, and the copy goes.
void discard_copy(CopyWriter& copy);

// The message of a failed replacement, as the log mode and the bulk modes print it.
void say_replace_failure(ReplaceStatus status);

}  // namespace marvolen
