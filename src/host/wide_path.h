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

// The most UTF-16 characters of a path the system takes, in its extended form.
inline constexpr std::size_t kLongestSystemPath = 32767;

// A path of MAX_PATH characters or more reaches the system only in its extended form, "\\?\"
// in front of the full path, which the system makes itself (separators, "." and "..", as for a
// shorter path); a shorter path goes as it is, so that nothing changes for it.
inline std::wstring extended_if_long(std::wstring path) {
    if (path.size() < MAX_PATH || path.starts_with(L"\\\\?\\")) return path;
    const DWORD need = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (need == 0) return path;
    std::wstring full(need, L'\0');
    const DWORD got = ::GetFullPathNameW(path.c_str(), need, full.data(), nullptr);
    if (got == 0 || got >= need) return path;
    full.resize(got);
    if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

inline std::wstring wide(std::string_view path) {
    if (path.empty() || path.size() > INT_MAX) return {};
    int length = static_cast<int>(path.size());
    int size = ::MultiByteToWideChar(CP_ACP, 0, path.data(), length, nullptr, 0);
    if (size <= 0) return {};
    std::wstring converted(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, path.data(), length, converted.data(), size);
    return extended_if_long(std::move(converted));
}

}  // namespace marvolen::host
