// The command line of marvolen-top. Options only, in any order, as getopt_long reads them:
// `-c 5`, `-c5`, `--count 5` and `--count=5` are one; short flags may go together (`-hV`);
// `--` ends the options. Given twice, an option's last value counts, except -x: every file
// named adds its patterns. The program takes no other arguments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "top/code_pages.h"
#include "top/journal_tally.h"
#include "top/report_format.h"

namespace marvolen {

struct TopOptions {
    std::size_t count = 10;
    std::vector<std::string> exclusion_files;
    ReportFormat format = ReportFormat::text;
    std::optional<std::string> output_file;  // nothing, or "-": standard output
    CodePage code_page = CodePage::cp437;
    bool help = false;
    bool version = false;
    // --journal FILE (again for each journal; "-" is standard input): ranked from the journals,
    // for the days from `since` to `until` ("YYYY-MM-DD", empty: open), or the last `days`.
    std::vector<std::string> journals;
    std::string since;
    std::string until;
    std::size_t days = 0;
};

struct TopParsedOptions {
    TopOptions options;
    std::string complaint;  // the line for standard error; empty when the line was fine
};

TopParsedOptions parse_top_options(int argc, const char* const* argv);

// The period of a ranking from the journals: --since and --until as given, or for --days N the
// N days up to and including `today` (days since 1970, UTC).
ReportPeriod report_period(const TopOptions& options, std::int64_t today);

}  // namespace marvolen
