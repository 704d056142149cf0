/*
 * Splits a path at its separators, resolves the parts on a stack and joins what remains.
 */
#include "host/contained_path.h"

#include <vector>

namespace marvolen::host {

std::string contained_path(std::string_view rest, char separator) {
    auto is_separator = [](char c) { return c == '\\' || c == '/'; };
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= rest.size()) {
        std::size_t end = start;
        while (end < rest.size() && !is_separator(rest[end])) ++end;
        std::string_view part = rest.substr(start, end - start);
        if (part == "..") {
            // At the root there is nothing to pop: `\a\..\..\b\` becomes `b\` when joined by
            // backslashes.
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string path;
    for (std::string_view part : parts) {
        if (!path.empty()) path += separator;
        path += part;
    }
    // A closing separator left only an empty part, which was dropped, so it is put back here.
    if (!path.empty() && !rest.empty() && is_separator(rest.back())) path += separator;
    return path;
}

}  // namespace marvolen::host
