// DOS paths on a POSIX host: backslashes turn into slashes, a drive letter into the directory
// that MARVOLEN_DRIVE_<letter> names, and a part of the path that does not exist as written is
// looked up ignoring the case of A-Z (directory_listing.h).
#include "host/host_files.h"

#include <sys/stat.h>

#include <cstdlib>
#include <set>

#include "host/ascii_case.h"
#include "host/console.h"
#include "host/contained_path.h"
#include "host/directory_listing.h"
#include "host/host_calls_posix.h"
#include "host/host_messages.h"

namespace marvolen::host {
namespace {

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

void note_unmapped_drive(char letter) {
    static std::set<char> noted;
    if (!noted.insert(letter).second) return;
    say_error(messages::drive_unmapped(program_name(), letter));
}

bool is_drive_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool has_drive(std::string_view dos_path) {
    return dos_path.size() >= 2 && dos_path[1] == ':' && is_drive_letter(dos_path[0]);
}

}  // namespace

// An empty mapping would put the drive at the host's root: it counts as none.
std::optional<std::string_view> posix::drive_root(std::string_view dos_path) {
    if (!has_drive(dos_path)) return std::string_view();
    char variable[] = "MARVOLEN_DRIVE_?";
    variable[sizeof variable - 2] = ascii_upper(dos_path[0]);
    const char* root = std::getenv(variable);
    if (root == nullptr || *root == '\0') return std::nullopt;
    return std::string_view(root);
}

std::optional<std::pair<std::string, std::string>> posix::map_drive(std::string_view dos_path) {
    if (!has_drive(dos_path)) return std::pair{std::string(), contained_path(dos_path, '/')};

    std::optional<std::string_view> root = drive_root(dos_path);
    if (!root) {
        note_unmapped_drive(ascii_upper(dos_path[0]));
        return std::nullopt;
    }
    std::string mapped(*root);
    if (mapped.back() != '/') mapped += '/';
    return std::pair{mapped, contained_path(dos_path.substr(2), '/')};
}

std::optional<std::string> as_written(std::string_view dos_path) {
    auto mapped = posix::map_drive(dos_path);
    if (!mapped) return std::nullopt;
    return mapped->first + mapped->second;
}

std::optional<std::string> resolve(std::string_view dos_path) {
    auto mapped = posix::map_drive(dos_path);
    if (!mapped) return std::nullopt;
    std::string resolved = mapped->first;
    std::string_view rest = mapped->second;

    // Walk the parts; once one is missing, the rest cannot exist and keeps its spelling.
    bool found_so_far = true;
    std::size_t start = 0;
    while (start <= rest.size()) {
        std::size_t slash = rest.find('/', start);
        std::size_t end = slash == std::string_view::npos ? rest.size() : slash;
        std::string_view part = rest.substr(start, end - start);
        if (part.empty() || part == "." || part == ".." || !found_so_far) {
            resolved += part;
        } else {
            std::string exact = resolved + std::string(part);
            if (exists(exact)) {
                resolved = std::move(exact);
            } else if (auto match = find_ignoring_case(resolved, part)) {
                resolved += *match;
            } else {
                resolved = std::move(exact);
                found_so_far = false;
            }
        }
        if (slash == std::string_view::npos) break;
        resolved += '/';
        start = slash + 1;
    }
    return resolved;
}

}  // namespace marvolen::host
