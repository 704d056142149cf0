// Any text (its runs expanded, for long names and directories) as a DOS path: the parts are
// the path's own, uncut, a path composed from the parts splits into the same parts again, and
// the paths of a file list are the directory's.
#include <cstdint>
#include <string>
#include <string_view>

#include "filelist/list_session.h"
#include "host/contained_path.h"
#include "support.h"
#include "text/dos_path.h"

namespace {

using namespace marvolen;

bool has_separator(std::string_view text) { return text.find_first_of("\\/") != text.npos; }

bool ends_name(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void check_parts(std::string_view path, const PathParts& parts) {
    bool has_drive = path.size() >= 2 && path[1] == ':';
    FUZZ_CHECK(parts.drive == (has_drive ? path.substr(0, 2) : ""));
    std::string_view rest = path.substr(parts.drive.size());

    // The directory is the rest up to and including its last separator, whole.
    std::size_t name_start = rest.find_last_of("\\/");
    name_start = name_start == rest.npos ? 0 : name_start + 1;
    FUZZ_CHECK(parts.directory == rest.substr(0, name_start));

    // Name and extension are the text behind it up to the first blank, tab, CR or line end;
    // only the extension has the last dot of that, at its front.
    std::string_view name = rest.substr(name_start);
    std::size_t end = 0;
    while (end < name.size() && !ends_name(name[end])) ++end;
    FUZZ_CHECK(parts.name + parts.extension == name.substr(0, end));
    if (!parts.extension.empty()) {
        FUZZ_CHECK(parts.extension.front() == '.');
        FUZZ_CHECK(parts.extension.find('.', 1) == std::string::npos);
    } else {
        FUZZ_CHECK(parts.name.find('.') == std::string::npos);
    }
    FUZZ_CHECK(!has_separator(parts.name) && !has_separator(parts.extension));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string expanded =
        fuzz::expanded(std::string_view(reinterpret_cast<const char*>(data), size));
    std::string_view path = expanded;
    PathParts parts = split_path(path);
    check_parts(path, parts);

    std::string composed = make_path(parts.drive, parts.directory, parts.name, parts.extension);
    PathParts again = split_path(composed);
    FUZZ_CHECK(again.drive == parts.drive);
    FUZZ_CHECK(again.directory == parts.directory);
    FUZZ_CHECK(again.name == parts.name);
    FUZZ_CHECK(again.extension == parts.extension);
    FUZZ_CHECK(make_path(again.drive, again.directory, again.name, again.extension) == composed);

    // The list paths of a downloaded file: drive letter, directory with its separator, then
    // FILES.BBS or FILES.BAK.
    ListSession session;
    DownloadTarget target;
    session.aim(path, target);
    // The key is the name and extension up to the first blank, tab or line end.
    std::string name_and_extension = parts.name + parts.extension;
    FUZZ_CHECK(target.key ==
               name_and_extension.substr(0, name_and_extension.find_first_of(" \t\r\n")));
    std::string stem = target.list_path.substr(0, target.list_path.size() - 9);
    FUZZ_CHECK(target.list_path == stem + "FILES.BBS");
    FUZZ_CHECK(target.backup_path == stem + "FILES.BAK");
    PathParts list_parts = split_path(target.list_path);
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
