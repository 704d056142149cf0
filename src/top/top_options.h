// The command line of marvolen-top. Options only, in any order, as getopt_long reads them:
// `-c 5`, `-c5`, `--count 5` and `--count=5` are one; short flags may go together (`-hV`);
// `--` ends the options. Given twice, an option's last value counts, except -x: every file
// named adds its patterns. The program takes no other arguments.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "top/code_pages.h"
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
};

struct ParsedOptions {
    TopOptions options;
    std::string complaint;  // the line for standard error; empty when the line was fine
};

ParsedOptions parse_top_options(int argc, const char* const* argv);

// What --help prints and what --version prints (`major.minor`, as 1.00).
std::string top_help_text();
std::string top_version_text(unsigned version);

}  // namespace marvolen
