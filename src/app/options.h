// The command line: the mode word (the first word that is not an option) and the options.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "filelist/counter_format.h"

namespace marvolen {

enum class RunMode { log, all, strip };

struct Options {
    RunMode mode = RunMode::log;
    bool help = false;
    bool version = false;
    bool dry_run = false;
    bool once = false;
    bool verbose = false;
    std::optional<CounterStyle> from;  // --from STYLE: the style the lists hold now (all, strip)
    std::string journal;  // --journal FILE: where every count is journalled; empty for none
};

struct ParsedOptions {
    bool ok = true;
    Options options;
    std::string error;  // when not ok: the usage error, its hint included, for standard error
};

// An argument that begins with "-" is an option ("--" ends them); options and the mode word
// may come in any order. Short options may be joined ("-nv").
ParsedOptions parse_options(const std::vector<std::string>& arguments);

}  // namespace marvolen
