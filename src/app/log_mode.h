// The default mode: both transfer logs scanned, every download in them counted.
#pragma once

#include "app/options.h"
#include "app/settings.h"
#include "filelist/list_lookup.h"

namespace marvolen {

enum class ExitCode { ok = 0, failure = 1 };

ExitCode run_log_mode(const Settings& settings, const Options& options, ListSession& session,
                      DownloadTarget& target);

}  // namespace marvolen
