// MARVOLEN_FAULT=kind:N makes the N-th call of that kind fail (N from 1);
// MARVOLEN_FAULT_REPORT=file receives, at exit, how many calls of each kind were made, one
// "kind count" line each, so that a test knows which fault points a run reaches.
#include "host/faults.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace marvolen {
namespace {

constexpr std::array<std::string_view, 10> kKindNames = {
    "open", "read", "write", "flush", "sync", "close", "tell", "seek", "rename", "alloc"};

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

bool fault_hits(FaultKind kind) {
    FaultPlan& p = plan();
    auto index = static_cast<std::size_t>(kind);
    long call = ++p.calls[index];
    return static_cast<int>(index) == p.kind && call == p.nth;
}

}  // namespace marvolen
