/*
 * Runs the program in a directory laid out from a Case and compares its exit code, output and
 * files with what the case expects. expect_case and expect_case_in both go through check_case to
 * run_case_in, which lays out the files, takes a snapshot, spawns the program and reads the
 * directory back into an Outcome. In wine mode the case is translated before the layout and the
 * outcome translated back, so one comparison serves both hosts. A single Tally counts along and is
 * written when the process exits.
 */
#include "harness.h"
#include "scratch_dir.h"
#include "wine_translation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <poll.h>
#include <sstream>
#include <sys/personality.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace e2e {
namespace {

// The limit for one run of the program, not for the whole suite.
constexpr int kTimeoutSeconds = 120;

void write_file(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write fixture " + path.string());
}

// A file that cannot be read gives the same empty string as an empty file.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Unset and set to nothing come out alike, so callers need only test for an empty string.
std::string from_env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// What the suite did, written at exit for the script that runs it.
struct Tally {
    long cases = 0;            // expect_case calls
    long passed = 0;
    long host_only = 0;        // of the cases, skipped in this mode
    long host_only_tests = 0;  // tests that run the binary their own way, skipped
    long runs = 0;             // runs of the binary through run_case

    // Writes nothing unless MARVOLEN_E2E_SUMMARY names a file. The "run" line is derived: 10 cases
    // of which 3 were skipped give "run 7".
    ~Tally() {
        std::string path = from_env("MARVOLEN_E2E_SUMMARY");
        if (path.empty()) return;
        std::ofstream out(path, std::ios::trunc);
        out << "host " << (from_env("MARVOLEN_E2E_WINE").empty() ? "posix" : "wine") << "\n"
            << "cases " << cases << "\n"
            << "run " << cases - host_only << "\n"
            << "passed " << passed << "\n"
            << "host_only " << host_only << "\n"
            << "host_only_tests " << host_only_tests << "\n"
            << "binary_runs " << runs << "\n";
    }
};

Tally& tally() {
    // Built at the first call and destroyed at normal process exit, which is the moment the
    // summary gets written.
    static Tally counts;
    return counts;
}

// Counts the failures of the current test so far. check_case compares the number before and after
// a case, because one test may check several cases.
int failed_parts() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    if (test == nullptr) return 0;
    const testing::TestResult* result = test->result();
    int failed = 0;
    for (int i = 0; i < result->total_part_count(); ++i)
        if (result->GetTestPartResult(i).failed()) ++failed;
    return failed;
}

// Reads both pipes to their end so that neither can fill up and stall the child.
void drain(int out_fd, int err_fd, std::string& out, std::string& err) {
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    int open_count = 2;
    char chunk[65536];
    while (open_count > 0) {
        // A signal only interrupts the wait; the pipes are still open, so the loop goes on.
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // poll ignores a negative descriptor and sets its revents to 0, so a finished pipe can
            // stay in the array. A hang-up also sets revents and leads to the read that returns 0.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            ssize_t got = ::read(fds[i].fd, chunk, sizeof chunk);
            if (got > 0) {
                (i == 0 ? out : err).append(chunk, static_cast<std::size_t>(got));
                continue;
            }
            ::close(fds[i].fd);
            fds[i].fd = -1;
            --open_count;
        }
    }
}

enum class Layout { as_usual, fixed };

// Runs `binary` in `dir` and waits for it. Its output is appended to `out` and `err`; `env` is its
// whole environment, with nothing inherited from the test process.
int spawn(const std::string& binary, const fs::path& dir, const std::vector<std::string>& args,
          const std::vector<std::string>& env, std::string& out, std::string& err,
          Layout layout = Layout::as_usual) {
    int out_pipe[2], err_pipe[2];
    if (::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
    pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::dup2(out_pipe[1], 1);
        ::dup2(err_pipe[1], 2);
        ::close(out_pipe[0]);
        ::close(err_pipe[0]);
        ::close(out_pipe[1]);
        ::close(err_pipe[1]);
        // The program finds the end of its input at once instead of waiting on the terminal of the
        // test run.
        FILE* null_in = std::freopen("/dev/null", "r", stdin);
        (void)null_in;
        // From here a relative binary path would be looked up below `dir`. _exit leaves without
        // running static destructors, so a failed child does not write the Tally's summary.
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        // The pointers lead into the caller's strings, which the forked child has its own copy of
        // until execve. Both arrays must end in a null pointer.
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(binary.c_str()));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        ::alarm(kTimeoutSeconds);  // a hang ends as a failure instead of stalling the suite
        // Wine needs a few addresses free (its shared user data at 0x7ffe0000); with a randomised
        // layout a library now and then lands there, and the start fails before the program runs.
        if (layout == Layout::fixed) ::personality(ADDR_NO_RANDOMIZE);
        ::execve(binary.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    // The parent's write ends have to be closed before this, or the pipes would never report their
    // end. Waiting for the child first could hang, since a child blocked on a full pipe does not
    // exit.
    drain(out_pipe[0], err_pipe[0], out, err);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A death by signal is reported as a shell does it: the alarm's SIGALRM, 14 on Linux, gives
    // 142.
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}

// The order matters: links and modes come after the files and directories, since a directory made
// read-only earlier could refuse new entries, and the times come last because each new entry
// changes its directory's time.
void lay_out(const Case& c, const fs::path& dir) {
    for (const auto& [path, bytes] : c.files) write_file(dir / path, bytes);
    for (const auto& d : c.dirs) fs::create_directories(dir / d);
    for (const auto& [link, target] : c.links) {
        fs::create_directories((dir / link).parent_path());
        // A target may contain @DIR@, which lets a case name an absolute path before the directory
        // is known.
        fs::create_symlink(replace_dir(target, dir.string()), dir / link);
    }
    for (const auto& [path, mode] : c.modes)
        fs::permissions(dir / path, static_cast<fs::perms>(mode), fs::perm_options::replace);
    // With MARVOLEN_E2E_AGED set, every file and directory was last changed an hour ago, as on
    // a board that nothing wrote to for a while: the program may then rely on what it learnt of
    // a list earlier in the run (its index), where a list written a moment ago is read again.
    if (std::getenv("MARVOLEN_E2E_AGED") != nullptr) {
        const auto hour_ago = fs::file_time_type::clock::now() - std::chrono::hours(1);
        std::error_code ignored;
        // Links are passed over because last_write_time would follow them and change the target,
        // which may lie outside the directory.
        for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator();
             ++it)
            if (!it->is_symlink()) fs::last_write_time(it->path(), hour_ago, ignored);
        // The iterator does not yield the directory it starts from, so that one is set separately.
        fs::last_write_time(dir, hour_ago, ignored);
    }
}

// Uses the same fs::relative keys as read_back; otherwise the snapshots before and after a run
// would not line up.
FileTree read_files(const fs::path& dir) {
    FileTree tree;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file())
            tree[fs::relative(entry.path(), dir).generic_string()] = read_file(entry.path());
    return tree;
}

// Every regular file (links followed), every link and the bits of every file and directory.
void read_back(const fs::path& dir, Outcome& outcome) {
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator();
         ++it) {
        std::string relative = fs::relative(it->path(), dir).generic_string();
        // fs::relative resolves a link to its target; the link's own path is lexical.
        if (it->is_symlink())
            outcome.link_paths.push_back(it->path().lexically_relative(dir).generic_string());
        if (it->is_regular_file()) outcome.after[relative] = read_file(it->path());
        // status() follows links, so these are the target's bits. The mask keeps the permission,
        // set-id and sticky bits.
        if (it->is_regular_file() || it->is_directory())
            outcome.modes[relative] = static_cast<unsigned>(it->status().permissions()) & 07777;
    }
}

std::string octal(unsigned mode) {
    char text[16];
    std::snprintf(text, sizeof text, "0%o", mode);
    return text;
}

}  // namespace

std::string binary_path(bool faulty) {
    if (wine_mode()) return faulty ? wine_setup().faulty_binary : wine_setup().binary;
    return faulty ? MARVOLEN_FAULTY_BINARY : MARVOLEN_BINARY;
}

// The program marvolen goes to the overload above, so its paths are chosen in one place.
std::string binary_path(Program program, bool faulty) {
    if (program == Program::marvolen) return binary_path(faulty);
    if (wine_mode()) return faulty ? wine_setup().top_faulty_binary : wine_setup().top_binary;
    return faulty ? MARVOLEN_TOP_FAULTY_BINARY : MARVOLEN_TOP_BINARY;
}

// A configured loader is what switches the mode on; there is no separate flag.
bool wine_mode() { return !wine_setup().loader.empty(); }

std::string replace_dir(std::string value, const std::string& dir) {
    // Replaces every occurrence: with "/tmp/x", the value "@DIR@/a:@DIR@/b" becomes
    // "/tmp/x/a:/tmp/x/b".
    for (std::size_t at; (at = value.find("@DIR@")) != std::string::npos;)
        value.replace(at, 5, dir);
    return value;
}

// For tests that do not go through check_case. True means the caller must skip itself; the skip
// has then already been counted.
bool posix_only_test() {
    if (!wine_mode()) return false;
    ++tally().host_only_tests;
    return true;
}

// The Outcome holds copies of all bytes, so it stays usable after the scratch directory's object
// is gone.
Outcome run_case(const Case& c) {
    ScratchDir scratch;
    if (std::getenv("MARVOLEN_KEEP_E2E") != nullptr) scratch.keep();
    return run_case_in(c, scratch.path());
}

Outcome run_case_in(const Case& original, const fs::path& dir) {
    ++tally().runs;
    std::optional<WineTranslation> wine;
    if (wine_mode()) wine.emplace(original, dir.string());
    const Case& c = wine ? wine->to_wine() : original;
    lay_out(c, dir);

    // The environment starts from a fixed path and locale, so the caller's settings cannot change
    // the output. Only the sanitizer options are passed on, when they are set.
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "LC_ALL=C"};
    for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
    for (const auto& [key, value] : c.env)
        env.push_back(key + "=" + replace_dir(value, dir.string()));

    Outcome outcome;
    // Taken after the layout and before the start, so it shows what the program really found.
    outcome.before = read_files(dir);
    if (!wine) {
        outcome.exit_code =
            spawn(binary_path(c.program, c.faulty), dir, c.args, env, outcome.out, outcome.err);
    } else {
        WineTranslation::add_environment(env);
        // Lives to the end of this block: made after the first snapshot and destroyed before
        // read_back, so neither reading takes place while it exists.
        WineTranslation::DriveLinks links(*wine);
        outcome.exit_code = spawn(wine_setup().loader, dir, wine->loader_arguments(), env,
                                  outcome.out, outcome.err, Layout::fixed);
    }
    read_back(dir, outcome);
    if (!wine) return outcome;
    outcome.out = wine->from_wine(std::move(outcome.out));
    outcome.err = wine->from_wine(std::move(outcome.err));
    // Only the contents are translated back; the paths used as keys stay as they were read.
    for (auto& [path, bytes] : outcome.before) bytes = wine->from_wine(std::move(bytes));
    for (auto& [path, bytes] : outcome.after) bytes = wine->from_wine(std::move(bytes));
    return outcome;
}

// Works from the case alone, without a run. Removal comes last, so a path in both `changed` and
// `gone` is absent from the result.
FileTree expected_tree(const Case& c) {
    FileTree tree = c.files;
    for (const auto& [path, bytes] : c.changed) tree[path] = bytes;
    for (const auto& path : c.gone) tree.erase(path);
    return tree;
}

namespace {

// Runs the case through `run` and reports every difference from what it expects afterwards.
void check_case(const Case& c, const std::function<Outcome()>& run) {
    // Counted before the skip, so that `cases` includes the host-only ones. GTEST_SKIP returns
    // from this function only; a test that called it goes on with its next statement.
    ++tally().cases;
    if (wine_mode()) {
        std::string reason = posix_only_reason(c);
        if (!reason.empty()) {
            ++tally().host_only;
            GTEST_SKIP() << "POSIX host only: " << c.name << " (" << reason << ")";
        }
    }
    SCOPED_TRACE("case " + c.name);
    int failed_before = failed_parts();
    Outcome got = run();
    EXPECT_EQ(got.exit_code, c.expected_exit) << "exit code";
    EXPECT_EQ(visible(got.out), visible(c.expected_stdout)) << "standard output";
    EXPECT_EQ(visible(got.err), visible(c.expected_stderr)) << "standard error";

    // Starts from the snapshot instead of c.files, so an untouched file must still hold the bytes
    // it had before the run.
    FileTree want = got.before;
    for (const auto& [path, bytes] : c.changed) want[path] = bytes;
    for (const auto& path : c.gone) want.erase(path);
    // Whatever was found is taken as wanted, so that only the file's presence is checked.
    for (const auto& path : c.any_bytes) {
        auto it = got.after.find(path);
        if (it != got.after.end()) want[path] = it->second;
        else want[path] = "";  // reported missing below
    }
    for (const auto& [path, bytes] : want) {
        auto it = got.after.find(path);
        if (it == got.after.end()) {
            ADD_FAILURE() << "missing afterwards: " << path;
            continue;
        }
        if (it->second != bytes)
            ADD_FAILURE() << "file " << path << ": " << describe_difference(it->second, bytes);
    }
    // The loop above finds missing and differing files; this one finds files the case does not
    // mention.
    for (const auto& [path, bytes] : got.after)
        if (!want.count(path)) ADD_FAILURE() << "unexpected file afterwards: " << path;
    for (const auto& path : c.gone)
        if (got.after.count(path)) ADD_FAILURE() << "must be gone: " << path;
    // The program writes through a link to a list; it never puts a file in the link's place.
    for (const auto& [link, target] : c.links)
        if (std::find(got.link_paths.begin(), got.link_paths.end(), link) == got.link_paths.end())
            ADD_FAILURE() << link << " is no longer a symbolic link";
    // Only the paths listed in the case are checked; other changes of permission go unreported.
    for (const auto& [path, mode] : c.expected_modes) {
        auto it = got.modes.find(path);
        if (it == got.modes.end())
            ADD_FAILURE() << "no permission bits afterwards, it is missing: " << path;
        else if (it->second != mode)
            ADD_FAILURE() << "permission bits of " << path << ": got " << octal(it->second)
                          << " want " << octal(mode);
    }
    // Compares counts instead of asking whether the test failed, so an earlier failing case does
    // not cost this one its pass.
    if (failed_parts() == failed_before) ++tally().passed;
}

}  // namespace

void expect_case(const Case& c) {
    check_case(c, [&] { return run_case(c); });
}

void expect_case_in(const Case& c, const fs::path& dir) {
    check_case(c, [&] { return run_case_in(c, dir); });
}

// Texts of up to 4096 bytes are shown whole. If either is longer, only the sizes and the line with
// the first difference are given, to keep the failure readable.
std::string describe_difference(std::string_view got, std::string_view want) {
    constexpr std::size_t kShownWhole = 4096;
    if (got.size() <= kShownWhole && want.size() <= kShownWhole)
        return "got\n" + visible(got) + "\nwant\n" + visible(want);
    std::size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
    std::size_t line_start = at == 0 ? std::string_view::npos : want.rfind('\n', at - 1);
    line_start = line_start == std::string_view::npos ? 0 : line_start + 1;
    long line = 1 + static_cast<long>(std::count(want.begin(), want.begin() + line_start, '\n'));
    auto line_at = [&](std::string_view text) {
        std::size_t end = text.find('\n', line_start);
        // A last line without a line end is cut at 80 bytes. A text that stops before this line
        // shows as "(end)".
        std::size_t count = end == std::string_view::npos ? 80 : end - line_start;
        return line_start < text.size() ? visible(text.substr(line_start, count)) : "(end)";
    };
    return "sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size()) +
           ", first difference in line " + std::to_string(line) + ": got " + line_at(got) +
           " want " + line_at(want);
}

std::string dos(std::initializer_list<std::string_view> lines) {
    std::string text;
    for (auto line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

std::string unix_lines(std::initializer_list<std::string_view> lines) {
    std::string text;
    for (auto line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

// Eight lines in a fixed order. All parameters have the same type, so the compiler does not notice
// two that are swapped.
std::string ctl(std::string_view log, std::string_view second_log, std::string_view open,
                std::string_view close, std::string_view digits, std::string_view request_list,
                std::string_view description, std::string_view area_list) {
    return dos({log, second_log, open, close, digits, request_list, description, area_list});
}

// Makes bytes readable without losing a difference: a backslash is doubled, so the two characters
// "\r" in a text cannot be mistaken for a carriage return. A line end is shown and also breaks the
// line.
std::string visible(std::string_view bytes) {
    std::string shown;
    for (unsigned char c : bytes) {
        if (c == '\r') shown += "\\r";
        else if (c == '\n') shown += "\\n\n";
        else if (c == '\t') shown += "\\t";
        else if (c == '\\') shown += "\\\\";
        else if (c < 32 || c >= 127) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            shown += hex;
        } else shown += static_cast<char>(c);
    }
    return shown;
}

}  // namespace e2e
