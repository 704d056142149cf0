// End-to-end runs of the real binary: a case lays out exact files in a fresh directory, runs
// marvolen there with its arguments and environment, and compares exit code, standard output,
// standard error and every file afterwards, byte for byte.
//
// With MARVOLEN_E2E_WINE set, the cases run the Windows build under Wine, as wine_translation.h
// tells; the prefix is shared, so the cases must run one at a time, in one test process.
//
// With MARVOLEN_E2E_SUMMARY naming a file, the counts of cases run, passed and skipped as
// host-only are written there at exit.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/messages.h"

namespace e2e {

// Relative path (with "/") to exact bytes.
using FileTree = std::map<std::string, std::string>;

// The two programs of the package: the counter and the report of the most downloaded files.
enum class Program { marvolen, top };

struct Case {
    std::string name;
    std::vector<std::string> args;
    // "@DIR@" in a value stands for the case's directory (for MARVOLEN_DRIVE_X).
    std::map<std::string, std::string> env;
    FileTree files;                                      // before the run
    std::vector<std::string> dirs;                       // empty directories to make
    // Link path, target; each link must still be a link afterwards.
    std::vector<std::pair<std::string, std::string>> links;
    std::string expected_stdout;
    std::string expected_stderr;
    int expected_exit = 0;
    FileTree changed;           // files that differ afterwards, or appear
    std::vector<std::string> gone;  // files that must not exist afterwards
    // Files that must be there afterwards whatever their bytes (a state file that names the
    // inodes of the run's files); a test that cares reads them from the outcome.
    std::vector<std::string> any_bytes;
    // Permission bits (as chmod takes them) for files and directories of the layout, set once
    // all is laid out; for bits the program must carry over. Root ignores them, so they cannot
    // make a file unreadable or unwritable.
    std::map<std::string, unsigned> modes;
    std::map<std::string, unsigned> expected_modes;  // bits a path must have afterwards
    bool faulty = false;        // run the build with the fault seam open
    Program program = Program::marvolen;
    // Meaningful on a POSIX host only (the drive mapping and its note on standard error,
    // permission bits, symbolic links, FIFOs, names Windows trims): expect_case skips it in Wine
    // mode. Without the mark it also skips a case that expects the note of an unmapped drive, one
    // that gives permission bits, one that must write a file under a name Windows does not
    // allow, and one with two names that differ only in case.
    bool posix_only = false;
};

struct Outcome {
    int exit_code = -1;
    FileTree before;  // every regular file below the directory once the case was laid out
    std::string out;
    std::string err;
    FileTree after;  // every regular file below the directory (links followed)
    std::vector<std::string> link_paths;  // files that are still symbolic links
    std::map<std::string, unsigned> modes;  // permission bits of every file and directory
};

// The value with the case's directory written for every "@DIR@".
std::string replace_dir(std::string value, const std::string& dir);

// Lays out the case in a new directory, runs it and reads back the tree; the directory is
// removed afterwards. It runs whatever it is given, posix_only or not.
Outcome run_case(const Case& c);

// Runs the case and reports every difference through GoogleTest; in Wine mode a posix_only
// case is skipped (GTEST_SKIP) and counted as such.
void expect_case(const Case& c);

// The same in `dir`, which keeps what earlier runs there left (a state file, a log's identity):
// the case's files are written over it, and the whole tree afterwards must be the tree as laid
// out, overlaid with the case's changed files, less its gone ones. The directory stays.
Outcome run_case_in(const Case& c, const std::filesystem::path& dir);
void expect_case_in(const Case& c, const std::filesystem::path& dir);

// True when the cases run the Windows build under Wine.
bool wine_mode();

// For a test that runs the binary its own way, which holds on a POSIX host only: true in Wine
// mode, where it counts the test as skipped host-only. Use as
//   if (e2e::posix_only_test()) GTEST_SKIP() << "POSIX host only";
bool posix_only_test();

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

// The banner every run that got past its configuration prints first: release 1.00.
inline const std::string kBanner =
    std::string(marvolen::messages::kTitle) + marvolen::messages::version_line(100);

// Where two texts differ: both whole when they are small, else the first line that differs.
std::string describe_difference(std::string_view got, std::string_view want);

// Shows bytes readably in a failure message: CR, LF, TAB, NUL and high bytes escaped.
std::string visible(std::string_view bytes);

// The binaries under test (the .exe files in Wine mode).
std::string binary_path(bool faulty);
std::string binary_path(Program program, bool faulty);

}  // namespace e2e
