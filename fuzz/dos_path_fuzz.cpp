// Any text as a DOS path: the parts keep their limits, a path composed from the parts splits
// into the same parts again, and the paths of a file list fit the storage the program gives
// them.
#include <cstdint>
#include <string>
#include <string_view>

#include "filelist/list_lookup.h"
#include "host/contained_path.h"
#include "support.h"
#include "text/dos_path.h"

namespace {

using namespace marvolen;

bool has_separator(std::string_view text) { return text.find_first_of("\\/") != text.npos; }

void check_limits(std::string_view path, const PathParts& parts) {
    FUZZ_CHECK(parts.drive.size() <= kMaxDrive);
    FUZZ_CHECK(parts.directory.size() <= kMaxDirectory);
    FUZZ_CHECK(parts.name.size() <= kMaxName);
    FUZZ_CHECK(parts.extension.size() <= kMaxExtension);

    bool has_drive = path.size() >= 2 && path[1] == ':';
    FUZZ_CHECK(parts.drive == (has_drive ? path.substr(0, 2) : ""));
    std::string_view rest = path.substr(parts.drive.size());

    // The directory is the start of the rest and ends at a separator unless it was cut.
    FUZZ_CHECK(rest.substr(0, parts.directory.size()) == parts.directory);
    if (!parts.directory.empty() && parts.directory.size() < kMaxDirectory)
        FUZZ_CHECK(is_separator(parts.directory.back()));
    FUZZ_CHECK(parts.directory.empty() == !has_separator(rest));

    // Name and extension come from behind the last separator; only the extension has the
    // last dot, at its front.
    FUZZ_CHECK(!has_separator(parts.name) && !has_separator(parts.extension));
    if (!parts.extension.empty()) {
        FUZZ_CHECK(parts.extension.front() == '.');
        FUZZ_CHECK(parts.extension.find('.', 1) == std::string::npos);
    } else {
        FUZZ_CHECK(parts.name.find('.') == std::string::npos);
    }
    std::size_t name_start = rest.find_last_of("\\/");
    name_start = name_start == rest.npos ? 0 : name_start + 1;
    FUZZ_CHECK(rest.substr(name_start, parts.name.size()) == parts.name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view path(reinterpret_cast<const char*>(data), size);
    PathParts parts = split_path(path);
    check_limits(path, parts);

    std::string composed = make_path(parts.drive, parts.directory, parts.name, parts.extension);
    PathParts again = split_path(composed);
    FUZZ_CHECK(again.drive == parts.drive);
    FUZZ_CHECK(again.directory == parts.directory);
    FUZZ_CHECK(again.name == parts.name);
    FUZZ_CHECK(again.extension == parts.extension);
    FUZZ_CHECK(make_path(again.drive, again.directory, again.name, again.extension) == composed);

    // The list paths of a downloaded file: drive letter, directory with its separator, then
    // FILES.BBS or FILES.BAK, within the 144 characters (end included) the program allows.
    ListLookup lookup;
    build_list_paths(lookup, path);
    // The key is the name and extension up to the first blank, tab or line end.
    std::string name_and_extension = parts.name + parts.extension;
    FUZZ_CHECK(lookup.search_key ==
               name_and_extension.substr(0, name_and_extension.find_first_of(" \t\r\n")));
    std::string stem = lookup.list_path.substr(0, lookup.list_path.size() - 9);
    FUZZ_CHECK(lookup.list_path == stem + "FILES.BBS");
    FUZZ_CHECK(lookup.backup_path == stem + "FILES.BAK");
    FUZZ_CHECK(lookup.list_path.size() + 1 <= 144);
    PathParts list_parts = split_path(lookup.list_path);
    FUZZ_CHECK(list_parts.drive == parts.drive && list_parts.directory == parts.directory);

    // On the host a path never climbs out of its drive, nor out of the current directory.
    std::string contained = host::contained_path(path, '/');
    FUZZ_CHECK(contained.empty() || contained.front() != '/');
    for (std::size_t at = 0; at <= contained.size();) {
        std::size_t end = contained.find('/', at);
        if (end == std::string::npos) end = contained.size();
        std::string_view part(contained.data() + at, end - at);
        FUZZ_CHECK(part != ".." && part != ".");
        FUZZ_CHECK(!part.empty() || end == contained.size());
        at = end + 1;
    }
    return 0;
}
