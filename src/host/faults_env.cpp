// MARVOLEN_FAULT=kind:N makes the N-th call of that kind fail (N from 1);
// MARVOLEN_FAULT_REPORT=file receives, at exit, how many calls of each kind were made, one
// "kind count" line each, so that a test knows which fault points a run reaches.
// MARVOLEN_PAUSE=point:N (replace or write_back) holds the run the N-th time it comes there:
// it makes the file "paused" in the directory MARVOLEN_PAUSE_DIR names, and goes on once the
// test has made "go" there (or after a minute).
// MARVOLEN_LOCK_SECONDS=N makes a run wait N seconds instead of a minute for a list that
// another run holds.
// MARVOLEN_NOW=N makes the clock stand at N seconds since 1970 UTC.
#include "host/faults.h"

#include <array>
#include <chrono>
#include <string>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace marvolen {
namespace {

constexpr std::array<std::string_view, 10> kKindNames = {
    "open", "read", "write", "flush", "sync", "close", "rename", "alloc"};

struct FaultPlan {
    int kind = -1;
    long nth = 0;
    std::array<long, kKindNames.size()> calls{};

    FaultPlan() {
        const char* request = std::getenv("MARVOLEN_FAULT");
        if (request == nullptr) return;
        const char* colon = std::strchr(request, ':');
        if (colon == nullptr) return;
        std::string_view name(request, static_cast<std::size_t>(colon - request));
        for (std::size_t i = 0; i < kKindNames.size(); ++i)
            if (kKindNames[i] == name) kind = static_cast<int>(i);
        nth = std::strtol(colon + 1, nullptr, 10);
    }

    ~FaultPlan() {
        const char* report = std::getenv("MARVOLEN_FAULT_REPORT");
        if (report == nullptr) return;
        std::FILE* out = std::fopen(report, "w");
        if (out == nullptr) return;
        for (std::size_t i = 0; i < kKindNames.size(); ++i)
            std::fprintf(out, "%.*s %ld\n", static_cast<int>(kKindNames[i].size()),
                         kKindNames[i].data(), calls[i]);
        std::fclose(out);
    }
};

FaultPlan& plan() {
    static FaultPlan instance;
    return instance;
}

}  // namespace

bool fault_pause(PausePoint point) {
    static long arrivals[2] = {0, 0};
    const char* request = std::getenv("MARVOLEN_PAUSE");
    const char* dir = std::getenv("MARVOLEN_PAUSE_DIR");
    if (request == nullptr || dir == nullptr) return false;
    const auto index = static_cast<std::size_t>(point);
    const long arrival = ++arrivals[index];
    std::string_view wanted = point == PausePoint::before_replace ? "replace:" : "write_back:";
    std::string_view asked(request);
    if (asked.substr(0, wanted.size()) != wanted) return false;
    if (std::strtol(request + wanted.size(), nullptr, 10) != arrival) return false;

    const std::string paused = std::string(dir) + "/paused";
    const std::string go = std::string(dir) + "/go";
    if (std::FILE* marker = std::fopen(paused.c_str(), "w")) std::fclose(marker);
    for (int waited = 0; waited < 60000; waited += 5) {
        if (std::FILE* signal = std::fopen(go.c_str(), "r")) {
            std::fclose(signal);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

int lock_wait_seconds() {
    constexpr int kMinute = 60;
    const char* asked = std::getenv("MARVOLEN_LOCK_SECONDS");
    if (asked == nullptr) return kMinute;
    const long seconds = std::strtol(asked, nullptr, 10);
    return seconds > 0 && seconds <= kMinute ? static_cast<int>(seconds) : kMinute;
}

std::optional<std::int64_t> fixed_clock_seconds() {
    const char* asked = std::getenv("MARVOLEN_NOW");
    if (asked == nullptr) return std::nullopt;
    return static_cast<std::int64_t>(std::strtoll(asked, nullptr, 10));
}

bool fault_hits(FaultKind kind) {
    FaultPlan& p = plan();
    auto index = static_cast<std::size_t>(kind);
    long call = ++p.calls[index];
    return static_cast<int>(index) == p.kind && call == p.nth;
}

}  // namespace marvolen
