// The default mode: both transfer logs scanned, every download in them counted.
#pragma once

#include "app/settings.h"
#include "filelist/list_lookup.h"

namespace marvolen {

enum class ExitCode { ok = 0, failure = 1 };

// Uses settings.log_name for the second log once the first is done.
ExitCode run_log_mode(Settings& settings, ListLookup& lookup);

}  // namespace marvolen
