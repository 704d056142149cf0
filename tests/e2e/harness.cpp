#include "harness.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <poll.h>
#include <set>
#include <sstream>
#include <sys/personality.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace e2e {
namespace {

constexpr int kTimeoutSeconds = 120;

void write_file(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write fixture " + path.string());
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Wine mode, as the environment of the test program asks for it.
struct WineSetup {
    std::string loader, binary, faulty_binary, prefix;
};

std::string from_env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

const WineSetup& wine() {
    static const WineSetup setup = [] {
        WineSetup w;
        w.loader = from_env("MARVOLEN_E2E_WINE");
        if (w.loader.empty()) return w;
        w.binary = from_env("MARVOLEN_E2E_BINARY");
        w.faulty_binary = from_env("MARVOLEN_E2E_FAULTY_BINARY");
        w.prefix = from_env("WINEPREFIX");
        if (w.binary.empty() || w.faulty_binary.empty() || w.prefix.empty())
            throw std::runtime_error("Wine mode needs MARVOLEN_E2E_BINARY, "
                                     "MARVOLEN_E2E_FAULTY_BINARY and WINEPREFIX");
        return w;
    }();
    return setup;
}

// What the suite did, written at exit for the script that runs it.
struct Tally {
    long cases = 0;            // expect_case calls
    long passed = 0;
    long host_only = 0;        // of the cases, skipped in this mode
    long host_only_tests = 0;  // tests that run the binary their own way, skipped
    long runs = 0;             // runs of the binary through run_case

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
    static Tally counts;
    return counts;
}

int failed_parts() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    if (test == nullptr) return 0;
    const testing::TestResult* result = test->result();
    int failed = 0;
    for (int i = 0; i < result->total_part_count(); ++i)
        if (result->GetTestPartResult(i).failed()) ++failed;
    return failed;
}

std::string replace_dir(std::string value, const std::string& dir) {
    for (std::size_t at; (at = value.find("@DIR@")) != std::string::npos;)
        value.replace(at, 5, dir);
    return value;
}

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
char to_upper(char c) { return is_lower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
char to_lower(char c) {
    return is_letter(c) && !is_lower(c) ? static_cast<char>(c - 'A' + 'a') : c;
}
bool is_alnum(char c) { return is_letter(c) || (c >= '0' && c <= '9'); }

// Every letter that stands before a ':' (upper-cased) goes into `seen`; those that stand alone,
// as a drive is written, into `drives` too.
void collect_letters(std::string_view text, std::set<char>& seen, std::set<char>& drives) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i + 1] != ':' || !is_letter(text[i])) continue;
        seen.insert(to_upper(text[i]));
        if (i == 0 || !is_alnum(text[i - 1])) drives.insert(to_upper(text[i]));
    }
}

// Writes each letter of `swap` that stands alone before a ':' as its partner, keeping its case
// ("sync:1" and "alloc:2" are no drives).
std::string swap_letters(std::string text, const std::map<char, char>& swap) {
    if (swap.empty()) return text;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i + 1] != ':' || !is_letter(text[i])) continue;
        if (i > 0 && is_alnum(text[i - 1])) continue;
        auto it = swap.find(to_upper(text[i]));
        if (it == swap.end()) continue;
        text[i] = is_lower(text[i]) ? to_lower(it->second) : it->second;
    }
    return text;
}

// How a case's drives are met under Wine. Each drive letter of the case gets a stand-in that the
// prefix does not have and the case does not write before a ':' anywhere, so that turning the
// outputs back is exact; a drive the case maps gets a dosdevices link for the run.
struct DrivePlan {
    std::map<char, char> to_wine;
    std::map<char, char> from_wine;
    std::vector<std::pair<fs::path, std::string>> links;  // link in the prefix, directory
};

std::set<char> prefix_drives(const std::string& prefix) {
    std::set<char> drives;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(fs::path(prefix) / "dosdevices", error)) {
        std::string name = entry.path().filename().string();
        bool drive = (name.size() == 2 || (name.size() == 3 && name[2] == ':')) && name[1] == ':';
        if (drive && is_letter(name[0])) drives.insert(to_upper(name[0]));
    }
    return drives;
}

DrivePlan plan_drives(const Case& c, const std::string& dir) {
    std::set<char> seen, drives;
    for (const auto& [path, bytes] : c.files) collect_letters(bytes, seen, drives);
    for (const auto& arg : c.args) collect_letters(arg, seen, drives);
    for (const auto& [key, value] : c.env) collect_letters(value, seen, drives);
    for (const auto& [link, target] : c.links) collect_letters(target, seen, drives);

    const std::string prefix_variable = "MARVOLEN_DRIVE_";
    std::map<char, std::string> mapped;
    for (const auto& [key, value] : c.env) {
        if (key.size() != prefix_variable.size() + 1) continue;
        if (key.rfind(prefix_variable, 0) != 0) continue;
        char letter = key.back();
        if (letter < 'A' || letter > 'Z') continue;
        drives.insert(letter);
        if (!value.empty()) mapped[letter] = replace_dir(value, dir);  // empty maps nothing
    }

    std::set<char> taken = seen;
    taken.insert(drives.begin(), drives.end());
    for (char letter : prefix_drives(wine().prefix)) taken.insert(letter);

    DrivePlan plan;
    char stand_in = 'Z';
    for (char letter : drives) {
        while (stand_in >= 'A' && taken.count(stand_in)) --stand_in;
        if (stand_in < 'A') throw std::runtime_error("no drive letter left free in the prefix");
        taken.insert(stand_in);
        plan.to_wine[letter] = stand_in;
        plan.from_wine[stand_in] = letter;
        auto m = mapped.find(letter);
        if (m == mapped.end()) continue;
        std::string name = std::string(1, to_lower(stand_in)) + ":";
        plan.links.emplace_back(fs::path(wine().prefix) / "dosdevices" / name, m->second);
    }
    return plan;
}

// A name that Windows does not allow, or "" when it can hold it.
std::string windows_cannot(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return "";
    constexpr std::string_view kForbidden = "<>:\"|?*\\";
    for (unsigned char ch : name)
        if (ch < 32 || kForbidden.find(static_cast<char>(ch)) != std::string_view::npos)
            return "a character Windows does not allow in a name";
    if (name.back() == ' ' || name.back() == '.') return "a name ending in a blank or a dot";
    std::string base(name.substr(0, name.find('.')));
    for (char& ch : base) ch = to_upper(ch);
    for (std::string_view device : {"CON", "PRN", "AUX", "NUL"})
        if (base == device) return "a device name";
    if (base.size() == 4 && (base.rfind("COM", 0) == 0 || base.rfind("LPT", 0) == 0) &&
        base[3] >= '1' && base[3] <= '9')
        return "a device name";
    return "";
}

// Why a case can only be met on a POSIX host, or "" when Windows can meet it as well: the mark;
// the unmapped drive's note, the only text the program ever writes to standard error; a file
// it must write under a name that Windows does not allow; two names that differ only in case,
// which are one file to Windows. (A file that is only there to stay untouched may have any name.)
std::string posix_only_reason(const Case& c) {
    if (c.posix_only) return "marked";
    if (!c.expected_stderr.empty()) return "the note of an unmapped drive";
    if (!c.modes.empty() || !c.expected_modes.empty()) return "permission bits";
    for (const auto& [path, bytes] : c.changed) {
        std::size_t start = 0;
        while (start < path.size()) {
            std::size_t slash = std::min(path.find('/', start), path.size());
            std::string_view part = std::string_view(path).substr(start, slash - start);
            std::string reason = windows_cannot(part);
            if (!reason.empty()) return reason + ": " + path;
            start = slash + 1;
        }
    }
    std::vector<std::string> paths;
    for (const auto& [path, bytes] : c.files) paths.push_back(path);
    for (const auto& [path, bytes] : c.changed) paths.push_back(path);
    for (const auto& [link, target] : c.links) paths.push_back(link);
    paths.insert(paths.end(), c.dirs.begin(), c.dirs.end());
    std::map<std::string, std::string> spellings;  // lower case -> as written
    for (const auto& path : paths) {
        for (std::size_t slash = 0; slash != std::string::npos;) {
            slash = path.find('/', slash + 1);
            std::string part = path.substr(0, slash);
            std::string folded = part;
            for (char& ch : folded) ch = to_lower(ch);
            auto [it, fresh] = spellings.emplace(folded, part);
            if (!fresh && it->second != part) return "two names that differ only in case: " + part;
        }
    }
    return "";
}

// The case as the Windows build meets it: every input written with the stand-in letters.
Case for_wine(const Case& c, const DrivePlan& plan) {
    Case w = c;
    for (auto& [path, bytes] : w.files) bytes = swap_letters(bytes, plan.to_wine);
    for (auto& arg : w.args) arg = swap_letters(arg, plan.to_wine);
    for (auto& [key, value] : w.env) value = swap_letters(value, plan.to_wine);
    for (auto& [link, target] : w.links) target = swap_letters(target, plan.to_wine);
    return w;
}

// Reads both pipes to their end so that neither can fill up and stall the child.
void drain(int out_fd, int err_fd, std::string& out, std::string& err) {
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    int open_count = 2;
    char chunk[65536];
    while (open_count > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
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
        FILE* null_in = std::freopen("/dev/null", "r", stdin);
        (void)null_in;
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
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
    drain(out_pipe[0], err_pipe[0], out, err);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}

std::string octal(unsigned mode) {
    char text[16];
    std::snprintf(text, sizeof text, "0%o", mode);
    return text;
}

}  // namespace

std::string binary_path(bool faulty) {
    if (wine_mode()) return faulty ? wine().faulty_binary : wine().binary;
    return faulty ? MARVOLEN_FAULTY_BINARY : MARVOLEN_BINARY;
}

bool wine_mode() { return !wine().loader.empty(); }

bool posix_only_test() {
    if (!wine_mode()) return false;
    ++tally().host_only_tests;
    return true;
}

Outcome run_case(const Case& original) {
    ++tally().runs;
    ScratchDir scratch;
    if (std::getenv("MARVOLEN_KEEP_E2E") != nullptr) scratch.keep();
    const fs::path& dir = scratch.path();
    DrivePlan drives;
    if (wine_mode()) drives = plan_drives(original, dir.string());
    const Case c = wine_mode() ? for_wine(original, drives) : original;
    for (const auto& [path, bytes] : c.files) write_file(dir / path, bytes);
    for (const auto& d : c.dirs) fs::create_directories(dir / d);
    for (const auto& [link, target] : c.links) {
        fs::create_directories((dir / link).parent_path());
        fs::create_symlink(replace_dir(target, dir.string()), dir / link);
    }
    for (const auto& [path, mode] : c.modes)
        fs::permissions(dir / path, static_cast<fs::perms>(mode), fs::perm_options::replace);

    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "LC_ALL=C"};
    for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
    for (const auto& [key, value] : c.env) env.push_back(key + "=" + replace_dir(value, dir.string()));

    Outcome outcome;
    if (!wine_mode()) {
        outcome.exit_code =
            spawn(binary_path(c.faulty), dir, c.args, env, outcome.out, outcome.err);
    } else {
        for (const char* keep : {"WINEPREFIX", "WINESERVER", "WINEDLLOVERRIDES", "HOME", "USER"})
            if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
        // Wine's own notes on standard error are not the program's.
        std::string debug = from_env("WINEDEBUG");
        env.push_back("WINEDEBUG=" + (debug.empty() ? "-all" : debug));
        // The prefix's drives are the case's only while it runs.
        struct Links {
            const DrivePlan& plan;
            explicit Links(const DrivePlan& p) : plan(p) {
                for (const auto& [link, target] : plan.links) {
                    fs::remove(link);
                    fs::create_symlink(target, link);
                }
            }
            ~Links() {
                std::error_code ignored;
                for (const auto& [link, target] : plan.links) fs::remove(link, ignored);
            }
        } links(drives);
        std::vector<std::string> args = {binary_path(c.faulty)};
        args.insert(args.end(), c.args.begin(), c.args.end());
        outcome.exit_code =
            spawn(wine().loader, dir, args, env, outcome.out, outcome.err, Layout::fixed);
        outcome.out = swap_letters(outcome.out, drives.from_wine);
        outcome.err = swap_letters(outcome.err, drives.from_wine);
    }

    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator();
         ++it) {
        std::string relative = fs::relative(it->path(), dir).generic_string();
        // fs::relative resolves a link to its target; the link's own path is lexical.
        if (it->is_symlink())
            outcome.link_paths.push_back(it->path().lexically_relative(dir).generic_string());
        if (it->is_regular_file())
            outcome.after[relative] = swap_letters(read_file(it->path()), drives.from_wine);
        if (it->is_regular_file() || it->is_directory())
            outcome.modes[relative] = static_cast<unsigned>(it->status().permissions()) & 07777;
    }
    return outcome;
}

FileTree expected_tree(const Case& c) {
    FileTree tree = c.files;
    for (const auto& [path, bytes] : c.changed) tree[path] = bytes;
    for (const auto& path : c.gone) tree.erase(path);
    return tree;
}

void expect_case(const Case& c) {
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
    Outcome got = run_case(c);
    EXPECT_EQ(got.exit_code, c.expected_exit) << "exit code";
    EXPECT_EQ(visible(got.out), visible(c.expected_stdout)) << "standard output";
    EXPECT_EQ(visible(got.err), visible(c.expected_stderr)) << "standard error";

    FileTree want = expected_tree(c);
    for (const auto& [path, bytes] : want) {
        auto it = got.after.find(path);
        if (it == got.after.end()) {
            ADD_FAILURE() << "missing afterwards: " << path;
            continue;
        }
        if (it->second != bytes)
            ADD_FAILURE() << "file " << path << ": " << describe_difference(it->second, bytes);
    }
    for (const auto& [path, bytes] : got.after)
        if (!want.count(path)) ADD_FAILURE() << "unexpected file afterwards: " << path;
    for (const auto& path : c.gone)
        if (got.after.count(path)) ADD_FAILURE() << "must be gone: " << path;
    // The program writes through a link to a list; it never puts a file in the link's place.
    for (const auto& [link, target] : c.links)
        if (std::find(got.link_paths.begin(), got.link_paths.end(), link) == got.link_paths.end())
            ADD_FAILURE() << link << " is no longer a symbolic link";
    for (const auto& [path, mode] : c.expected_modes) {
        auto it = got.modes.find(path);
        if (it == got.modes.end())
            ADD_FAILURE() << "no permission bits afterwards, it is missing: " << path;
        else if (it->second != mode)
            ADD_FAILURE() << "permission bits of " << path << ": got " << octal(it->second)
                          << " want " << octal(mode);
    }
    if (failed_parts() == failed_before) ++tally().passed;
}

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

std::string ctl(std::string_view log, std::string_view second_log, std::string_view open,
                std::string_view close, std::string_view digits, std::string_view request_list,
                std::string_view description, std::string_view area_list) {
    return dos({log, second_log, open, close, digits, request_list, description, area_list});
}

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
