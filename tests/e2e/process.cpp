/*
 * Launches a run of the binary as a child and lets a test signal it, poll it, hold it at a pause
 * point and collect its end. The Process constructor prepares command, environment and paths, then
 * forks; become_run() sets up descriptors, directory, account and limits in the child before the
 * exec. Each waitpid() sits in reap(), whose `reaped_` flag keeps later calls off a pid the system
 * may have given away. Pause and the run signal each other through files in a shared directory.
 */
#include "process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <sys/personality.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "harness.h"
#include "wine_translation.h"

namespace fs = std::filesystem;

namespace e2e {
namespace {

constexpr int kTimeoutSeconds = 120;

// A file that can't be opened gives an empty string, as "stdout" does when the launch brought its
// own descriptor.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::string> environment_of(const Launch& launch) {
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "LC_ALL=C"};
    for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
    if (wine_mode()) WineTranslation::add_environment(env);
    for (const auto& [key, value] : launch.env) env.push_back(key + "=" + value);
    return env;
}

std::vector<std::string> command_of(const Launch& launch) {
    std::vector<std::string> command;
    if (wine_mode()) command.push_back(wine_setup().loader);
    command.push_back(binary_path(launch.faulty));
    command.insert(command.end(), launch.args.begin(), launch.args.end());
    return command;
}

// In the child: only calls that are safe between fork and exec.
[[noreturn]] void become_run(const Launch& launch, const std::vector<char*>& argv,
                             const std::vector<char*>& envp, const std::string& out_path,
                             const std::string& err_path) {
    int in = ::open("/dev/null", O_RDONLY);
    // Opened before the account switch: the files are mode 0600, and open descriptors stay usable
    // afterwards. A failed open, chdir, account switch, limit, signal mask or exec has its own
    // exit code from 122 to 127, which finish() hands on.
    int out = launch.stdout_fd >= 0 ? launch.stdout_fd
                                    : ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0) ::_exit(125);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    // Nothing of the test's own (a lock it holds on a list, a pipe's other end) goes along.
    ::closefrom(3);
    if (::chdir(launch.dir.c_str()) != 0) ::_exit(126);
    if (launch.uid >= 0) {
        const auto id = static_cast<uid_t>(launch.uid);
        // Groups go first and the user id last, since a process that has given up root may no
        // longer change its groups.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(id, id, id) != 0 ||
            ::setresuid(id, id, id) != 0)
            ::_exit(124);
    }
    if (launch.file_size_limit >= 0) {
        // Soft and hard limit are equal, so an unprivileged run can't raise it. The limit, the
        // signal mask and the alarm all outlast execve().
        const auto bytes = static_cast<rlim_t>(launch.file_size_limit);
        const struct rlimit limit = {bytes, bytes};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(123);
    }
    if (!launch.blocked_signals.empty()) {
        sigset_t blocked;
        ::sigemptyset(&blocked);
        for (int signal_number : launch.blocked_signals) ::sigaddset(&blocked, signal_number);
        if (::sigprocmask(SIG_BLOCK, &blocked, nullptr) != 0) ::_exit(122);
    }
    ::alarm(kTimeoutSeconds);  // a hang ends as a failure instead of stalling the suite
    // Wine wants a few fixed addresses free, which a randomised layout now and then takes.
    if (wine_mode()) ::personality(ADDR_NO_RANDOMIZE);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
}

}  // namespace

Process::Process(const Launch& launch) : outputs_("marvolen-run") {
    std::vector<std::string> command = command_of(launch);
    // Another account may have no way into the build directory (a clone in a directory only its
    // owner may enter): it runs a copy of the binary from the run's own directory.
    if (launch.uid >= 0 && !wine_mode()) {
        // Outside Wine command.front() is the binary itself, not the loader. Mode 0711 on
        // directory and copy lets the other account pass through and execute.
        const std::filesystem::path copy = outputs_.path() / "marvolen";
        std::filesystem::copy_file(command.front(), copy);
        std::filesystem::permissions(outputs_.path(), std::filesystem::perms::owner_all |
                                                          std::filesystem::perms::group_exec |
                                                          std::filesystem::perms::others_exec);
        std::filesystem::permissions(copy, std::filesystem::perms::owner_all |
                                               std::filesystem::perms::group_exec |
                                               std::filesystem::perms::others_exec);
        command.front() = copy.string();
    }
    std::vector<std::string> env = environment_of(launch);
    std::vector<char*> argv, envp;
    // The pointers lead into `command` and `env`, which must stay unchanged until the fork.
    // Building them here spares the child an allocation, which could hang on a lock another thread
    // held at the fork.
    for (auto& part : command) argv.push_back(part.data());
    argv.push_back(nullptr);
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const std::string out_path = (outputs_.path() / "stdout").string();
    const std::string err_path = (outputs_.path() / "stderr").string();

    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) become_run(launch, argv, envp, out_path, err_path);
}

Process::~Process() {
    if (pid_ <= 0 || reaped_) return;
    ::kill(pid_, SIGKILL);
    reap(true);
}

void Process::reap(bool wait) {
    if (reaped_) return;
    for (;;) {
        // With WNOHANG this returns 0 while the run goes on, so `reaped_` stays false and
        // running() answers true. `status_` means something only once `reaped_` is set.
        pid_t got = ::waitpid(pid_, &status_, wait ? 0 : WNOHANG);
        if (got < 0 && errno == EINTR) continue;
        if (got == pid_) reaped_ = true;
        return;
    }
}

bool Process::running() {
    reap(false);
    return !reaped_;
}

void Process::send(int signal_number) {
    if (!reaped_) ::kill(pid_, signal_number);
}

std::string Process::out_so_far() const { return slurp(outputs_.path() / "stdout"); }

Finished Process::finish() {
    reap(true);
    Finished end;
    if (WIFEXITED(status_)) end.exit_code = WEXITSTATUS(status_);
    // On Linux SIGKILL (9) gives 137, and the alarm's SIGALRM (14) gives 142.
    if (WIFSIGNALED(status_)) end.exit_code = 128 + WTERMSIG(status_);
    end.out = slurp(outputs_.path() / "stdout");
    end.err = slurp(outputs_.path() / "stderr");
    return end;
}

Pause::Pause(const fs::path& run_dir, std::string point, std::string name)
    : dir_(run_dir / name), point_(std::move(point)), name_(std::move(name)) {
    fs::create_directories(dir_);
}

// Call this before making the Process, whose constructor reads `launch`. The run gets the bare
// name, so launch.dir must be the `run_dir` of this pause. A second pause added to the same launch
// replaces the first.
void Pause::add_to(Launch& launch) const {
    launch.faulty = true;
    launch.env["MARVOLEN_PAUSE"] = point_;
    launch.env["MARVOLEN_PAUSE_DIR"] = name_;
}

bool Pause::reached() const {
    return wait_until([&] { return fs::exists(dir_ / "paused"); });
}

void Pause::release() const { std::ofstream(dir_ / "go").put('\n'); }

bool wait_until(const std::function<bool()>& done, int seconds) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // done() is asked before the clock, so a condition that already holds succeeds even with 0
    // seconds.
    while (!done()) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

bool holds_open(pid_t pid, const fs::path& file) {
    std::error_code error;
    // /proc shows resolved absolute paths, so links in `file` are resolved before comparing.
    const fs::path wanted = fs::canonical(file, error);
    if (error) return false;
    const fs::path descriptors = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& entry : fs::directory_iterator(descriptors, error)) {
        std::error_code unreadable;
        // A descriptor closed since the listing gives an empty path here, which matches nothing.
        if (fs::read_symlink(entry.path(), unreadable) == wanted) return true;
    }
    return false;
}

}  // namespace e2e
