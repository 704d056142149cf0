// bench_baseline: the least work that a run of the program can do, to time it against.
//
//   bench_baseline PLAN      (run in the board's directory)
//
// Each line of the plan is one step:
//   R PATH BYTES   open PATH, read(2) it into a 64 KiB buffer until BYTES have been read or
//                  the file ends (-1: to its end), close. What a lookup must read.
//   C PATH         copy PATH to FILES.BAK beside it with read(2) and write(2) in 64 KiB blocks,
//                  fsync the copy, close it, rename it over PATH and fsync the directory.
//                  What a rewrite of a list must do to be on disk whole.
// The plan is read whole before the first step, so that only the steps themselves are timed.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kBlock = 64 * 1024;
// Page-aligned: the kernel copies into a buffer that begins a few bytes past a page boundary
// several times slower, and the baseline is to be the fastest plain reader.
alignas(4096) char block[kBlock];

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "bench_baseline: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

struct Step {
    char kind;
    std::string path;
    long long bytes;
};

std::vector<Step> read_plan(const char* name) {
    std::FILE* file = std::fopen(name, "r");
    if (file == nullptr) fail(name);
    std::vector<Step> steps;
    char kind;
    char path[4096];
    while (std::fscanf(file, " %c %4095s", &kind, path) == 2) {
        long long bytes = -1;
        if (kind == 'R' && std::fscanf(file, "%lld", &bytes) != 1) fail("bad plan line");
        if (kind != 'R' && kind != 'C') fail("bad plan step");
        steps.push_back({kind, path, bytes});
    }
    std::fclose(file);
    return steps;
}

void read_to(const Step& step) {
    int fd = ::open(step.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail(step.path);
    long long have = 0;
    while (step.bytes < 0 || have < step.bytes) {
        ssize_t got = ::read(fd, block, kBlock);
        if (got < 0) fail(step.path);
        if (got == 0) break;
        have += got;
    }
    ::close(fd);
}

void write_all(int fd, const char* bytes, std::size_t size, const std::string& path) {
    while (size > 0) {
        ssize_t put = ::write(fd, bytes, size);
        if (put <= 0) fail(path);
        bytes += put;
        size -= static_cast<std::size_t>(put);
    }
}

void copy_with_sync(const Step& step) {
    std::string directory = step.path.substr(0, step.path.rfind('/') + 1);
    std::string backup = directory + "FILES.BAK";
    int from = ::open(step.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0) fail(step.path);
    int to = ::open(backup.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (to < 0) fail(backup);
    for (;;) {
        ssize_t got = ::read(from, block, kBlock);
        if (got < 0) fail(step.path);
        if (got == 0) break;
        write_all(to, block, static_cast<std::size_t>(got), backup);
    }
    if (::fsync(to) != 0) fail(backup);
    if (::close(to) != 0) fail(backup);
    ::close(from);
    if (::rename(backup.c_str(), step.path.c_str()) != 0) fail(step.path);
    int dir = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir < 0) fail(directory);
    ::fsync(dir);
    ::close(dir);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_baseline PLAN\n");
        return 2;
    }
    for (const Step& step : read_plan(argv[1])) {
        if (step.kind == 'R') read_to(step);
        else copy_with_sync(step);
    }
    return 0;
}
