// The case of a DOS name: A to Z and a to z are one, every other byte (those from 128 up too)
// only itself, whatever the locale. Inline: names are compared and hashed on every lookup.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace marvolen::host {

constexpr char ascii_upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string ascii_upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) c = ascii_upper(c);
    return upper;
}

// Equal ignoring the case of the letters A to Z only.
constexpr bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
    return true;
}

}  // namespace marvolen::host
