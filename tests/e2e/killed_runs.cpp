/*
 * Forks the binary into a directory, lets it go on for a set time, ends it with SIGKILL and sorts
 * the wait status into killed or finished. run_and_kill() joins start_run() and wait_run();
 * full_run() times the same path with the kill left out. A pid from start_run() goes to wait_run()
 * once, which reaps it.
 */
#include "killed_runs.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace e2e {

pid_t start_run(const fs::path& dir, const std::vector<std::string>& args) {
    std::string binary = binary_path(false);
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "MARVOLEN_DRIVE_C=" + dir.string()};
    for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "TMPDIR"})
        if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
    // These pointers lead into `binary`, `arg_copies` and `env`, so none of the three may change
    // once its addresses are taken.
    std::vector<char*> argv{binary.data()};
    std::vector<std::string> arg_copies = args;
    for (auto& a : arg_copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        int null_fd = ::open("/dev/null", O_RDWR);
        ::dup2(null_fd, 0);
        ::dup2(null_fd, 1);
        ::dup2(null_fd, 2);
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        ::alarm(120);  // a hang ends instead of stalling the suite
        ::execve(binary.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    return pid;
}

RunEnd wait_run(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return RunEnd::killed;
    // A child that couldn't enter `dir` or exec ends up here too, as does one its alarm stopped:
    // exit 127 shows as 127 * 256 = 32512 on Linux.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the run ended abnormally, status " + std::to_string(status));
    return RunEnd::finished;
}

RunEnd run_and_kill(const fs::path& dir, const std::vector<std::string>& args,
                    std::chrono::microseconds delay) {
    pid_t pid = start_run(dir, args);
    if (delay.count() >= 0) {
        // A run that ends during the sleep keeps its pid until wait_run() reaps it, so the signal
        // can't hit another process.
        std::this_thread::sleep_for(delay);
        ::kill(pid, SIGKILL);
    }
    return wait_run(pid);
}

std::chrono::microseconds full_run(const fs::path& dir, const std::vector<std::string>& args) {
    auto start = std::chrono::steady_clock::now();
    run_and_kill(dir, args, std::chrono::microseconds(-1));
    return std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
}

}  // namespace e2e
