#include "host/directory_listing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "host/ascii_case.h"
#include "host/file_clock.h"
#include "host/file_state_posix.h"
#include "host/host_files.h"

namespace marvolen::host {
namespace {

// Every name of one directory by its spelling in upper case, each with the first name in byte
// order of that spelling, and the state of the directory they were read in.
struct Listing {
    FileState state;
    std::unordered_map<std::string, std::string> first_of;
    std::size_t bytes = 0;
};

// The listings kept for the run, within a budget: a directory beyond it is read at each lookup.
constexpr std::size_t kBudget = std::size_t{8} << 20;
std::unordered_map<std::string, Listing> g_listings;
std::size_t g_bytes = 0;

std::optional<FileState> directory_state(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return state_of(st);
}

bool read_listing(const std::string& path, Listing& listing) {
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) return false;
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        auto [at, fresh] = listing.first_of.try_emplace(ascii_upper(name), name);
        if (fresh) listing.bytes += 2 * name.size() + 64;
        else if (name < at->second) at->second = name;
    }
    ::closedir(dir);
    return true;
}

std::optional<std::string> name_in(const Listing& listing, std::string_view part) {
    auto at = listing.first_of.find(ascii_upper(part));
    if (at == listing.first_of.end()) return std::nullopt;
    return at->second;
}

}  // namespace

// The directory's state is taken before its names are read: a change while they are read shows
// as a newer state at the next lookup. A directory changed too recently for a next change to
// show in its state is not kept.
std::optional<std::string> find_ignoring_case(const std::string& directory, std::string_view part) {
    const std::string path = directory.empty() ? "." : directory;
    std::optional<FileState> state = directory_state(path);
    if (!state) return std::nullopt;
    auto kept = g_listings.find(path);
    if (kept != g_listings.end()) {
        if (kept->second.state == *state) return name_in(kept->second, part);
        g_bytes -= kept->second.bytes;
        g_listings.erase(kept);
    }
    const std::int64_t now = file_clock_now();
    Listing listing;
    listing.state = *state;
    if (!read_listing(path, listing)) return std::nullopt;
    std::optional<std::string> found = name_in(listing, part);
    if (!changed_too_recently(state->changed_ns, now) && g_bytes + listing.bytes <= kBudget) {
        g_bytes += listing.bytes;
        g_listings.emplace(path, std::move(listing));
    }
    return found;
}

}  // namespace marvolen::host
