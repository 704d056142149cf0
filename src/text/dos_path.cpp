/*
 * Takes DOS paths apart and puts them together as text alone, without asking the disk. Both ways
 * treat slash and backslash alike, and the parts from split_path can go straight into make_path.
 */
#include "text/dos_path.h"

namespace marvolen {

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool ends_file_name(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

PathParts split_path(std::string_view path) {
    PathParts parts;
    std::string_view rest = path;
    if (path.size() >= 2 && path[1] == ':') {
        parts.drive = std::string(path.substr(0, 2));
        rest = path.substr(2);
    }

    std::size_t name_start = 0;
    // Without a separator name_start stays 0: the directory is empty and "C:a.txt" still yields
    // the name "a".
    for (std::size_t i = rest.size(); i > 0; --i) {
        if (is_separator(rest[i - 1])) {
            name_start = i;
            break;
        }
    }
    parts.directory = std::string(rest.substr(0, name_start));

    std::string_view name = rest.substr(name_start);
    std::size_t end = 0;
    while (end < name.size() && !ends_file_name(name[end])) ++end;
    name = name.substr(0, end);
    // Searched after the cut at a blank, so "a.b.txt 1.2" gives "a.b" and ".txt".
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) {
        parts.name = std::string(name);
        return parts;
    }
    parts.name = std::string(name.substr(0, dot));
    parts.extension = std::string(name.substr(dot));
    return parts;
}

std::string make_path(std::string_view drive, std::string_view directory, std::string_view name,
                      std::string_view extension) {
    std::string path;
    if (!drive.empty()) {
        // Only the first character is used: "C" and "C:" both become "C:".
        path += drive.front();
        path += ':';
    }
    if (!directory.empty()) {
        path += directory;
        if (!is_separator(directory.back())) path += '\\';
    }
    path += name;
    if (!extension.empty()) {
        if (extension.front() != '.') path += '.';
        path += extension;
    }
    return path;
}

}  // namespace marvolen
