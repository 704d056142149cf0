// Windows only: the system's header as the program includes it, and paths, which are bytes in
// the program and UTF-16 for the system. The ANSI code page is what every A function of the
// system would use, so a name finds the same file here as from any other program, and in a
// single-byte code page each of the 256 bytes has a character of its own.
#pragma once

#include <climits>
#include <string>
#include <string_view>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace marvolen::host {

inline std::wstring wide(std::string_view path) {
    if (path.empty() || path.size() > INT_MAX) return {};
    int length = static_cast<int>(path.size());
    int size = ::MultiByteToWideChar(CP_ACP, 0, path.data(), length, nullptr, 0);
    if (size <= 0) return {};
    std::wstring converted(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, path.data(), length, converted.data(), size);
    return converted;
}

}  // namespace marvolen::host
