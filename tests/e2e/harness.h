// End-to-end runs of the real binary: a case lays out exact files in a fresh directory, runs
// marvolen there with its arguments and environment, and compares exit code, standard output,
// standard error and every file afterwards, byte for byte.
#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace e2e {

// Relative path (with "/") to exact bytes.
using FileTree = std::map<std::string, std::string>;

struct Case {
    std::string name;
    std::vector<std::string> args;
    // "@DIR@" in a value stands for the case's directory (for MARVOLEN_DRIVE_X).
    std::map<std::string, std::string> env;
    FileTree files;                                      // before the run
    std::vector<std::string> dirs;                       // empty directories to make
    std::vector<std::pair<std::string, std::string>> links;  // link path, target
    std::string expected_stdout;
    std::string expected_stderr;
    int expected_exit = 0;
    FileTree changed;           // files that differ afterwards, or appear
    std::vector<std::string> gone;  // files that must not exist afterwards
    bool faulty = false;        // run the build with the fault seam open
};

struct Outcome {
    int exit_code = -1;
    std::string out;
    std::string err;
    FileTree after;  // every regular file below the directory (links followed)
    std::vector<std::string> link_paths;  // files that are still symbolic links
};

// Lays out the case in a new directory, runs it and reads back the tree; the directory is
// removed afterwards.
Outcome run_case(const Case& c);

// Runs the case and reports every difference through GoogleTest.
void expect_case(const Case& c);

// The tree the case expects afterwards: files, overlaid with changed, less gone.
FileTree expected_tree(const Case& c);

// Lines with CR LF behind each, as a DOS text file holds them.
std::string dos(std::initializer_list<std::string_view> lines);
// Lines with a bare LF behind each.
std::string unix_lines(std::initializer_list<std::string_view> lines);

// marvolen.ctl from its eight values, CR LF line ends.
std::string ctl(std::string_view log, std::string_view second_log, std::string_view open,
                std::string_view close, std::string_view digits, std::string_view request_list,
                std::string_view description, std::string_view area_list);

// The banner every run that got past its configuration prints first.
inline constexpr std::string_view kBanner =
    "\nMarvolen: Universele Download Counter van VORN Software \nVersienummer V1.00\n\n";

// Shows bytes readably in a failure message: CR, LF, TAB, NUL and high bytes escaped.
std::string visible(std::string_view bytes);

// The binaries under test.
std::string binary_path(bool faulty);

}  // namespace e2e
