// Putting a rewritten copy of a file list in the place of the list. The copy must be complete
// on disk before it replaces anything, and it replaces the list in one rename: a failure at any
// point leaves the old list as it was, and the directory never lacks its FILES.BBS.
#pragma once

#include <string_view>

#include "text/copy_writer.h"
#include "text/text_reader.h"

namespace marvolen {

enum class ReplaceStatus { done, write_failed, rename_failed };

// Gives the copy the list's permission bits, writes it out, syncs and closes it, then renames
// it over the list. `list` is the open stream of the old list; it is closed before the rename,
// since some hosts refuse to rename over an open file.
ReplaceStatus replace_with_copy(CopyWriter& copy, TextReader& list);

// A copy that is not needed, since it holds the list as it is: the list stays, with its inode,
// owner and times, and the copy goes.
void discard_copy(CopyWriter& copy);

// The message of a failed replacement, as the log mode and the bulk modes print it.
void say_replace_failure(ReplaceStatus status);

}  // namespace marvolen
