#include "harness.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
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

std::string replace_dir(std::string value, const std::string& dir) {
    for (std::size_t at; (at = value.find("@DIR@")) != std::string::npos;)
        value.replace(at, 5, dir);
    return value;
}

fs::path make_temp_dir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base ? base : "/tmp") + "/marvolen-e2e-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return fs::path(pattern);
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

int spawn(const std::string& binary, const fs::path& dir, const std::vector<std::string>& args,
          const std::vector<std::string>& env, std::string& out, std::string& err) {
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

}  // namespace

std::string binary_path(bool faulty) { return faulty ? MARVOLEN_FAULTY_BINARY : MARVOLEN_BINARY; }

Outcome run_case(const Case& c) {
    fs::path dir = make_temp_dir();
    for (const auto& [path, bytes] : c.files) write_file(dir / path, bytes);
    for (const auto& d : c.dirs) fs::create_directories(dir / d);
    for (const auto& [link, target] : c.links) {
        fs::create_directories((dir / link).parent_path());
        fs::create_symlink(replace_dir(target, dir.string()), dir / link);
    }

    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "LC_ALL=C"};
    for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
    for (const auto& [key, value] : c.env) env.push_back(key + "=" + replace_dir(value, dir.string()));

    Outcome outcome;
    outcome.exit_code = spawn(binary_path(c.faulty), dir, c.args, env, outcome.out, outcome.err);

    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator();
         ++it) {
        std::string relative = fs::relative(it->path(), dir).generic_string();
        // fs::relative resolves a link to its target; the link's own path is lexical.
        if (it->is_symlink())
            outcome.link_paths.push_back(it->path().lexically_relative(dir).generic_string());
        if (it->is_regular_file()) outcome.after[relative] = read_file(it->path());
    }
    if (std::getenv("MARVOLEN_KEEP_E2E") == nullptr) fs::remove_all(dir);
    return outcome;
}

FileTree expected_tree(const Case& c) {
    FileTree tree = c.files;
    for (const auto& [path, bytes] : c.changed) tree[path] = bytes;
    for (const auto& path : c.gone) tree.erase(path);
    return tree;
}

void expect_case(const Case& c) {
    SCOPED_TRACE("case " + c.name);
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
        EXPECT_EQ(visible(it->second), visible(bytes)) << "file " << path;
    }
    for (const auto& [path, bytes] : got.after)
        if (!want.count(path)) ADD_FAILURE() << "unexpected file afterwards: " << path;
    for (const auto& path : c.gone)
        if (got.after.count(path)) ADD_FAILURE() << "must be gone: " << path;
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
