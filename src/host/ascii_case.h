// The case of a DOS name: A to Z and a to z are one, every other byte (those from 128 up too)
// only itself, whatever the locale. Inline: names are compared and hashed on every lookup.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// ascii_upper of eight bytes at once, each byte of the word on its own: a byte from 'a' to 'z'
// loses its 0x20, every other one (those from 128 up too) stays.
constexpr std::uint64_t ascii_upper8(std::uint64_t bytes) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHigh = 0x8080808080808080u;
    const std::uint64_t low7 = bytes & ~kHigh;
    const std::uint64_t from_a = low7 + (0x80 - 'a') * kOnes;      // high bit: low7 >= 'a'
    const std::uint64_t above_z = low7 + (0x80 - 'z' - 1) * kOnes;  // high bit: low7 > 'z'
    const std::uint64_t lower = from_a & ~above_z & ~bytes & kHigh;
    return bytes ^ (lower >> 2);
}

// Up to eight bytes of `text` from `at` as one word, zeros behind the last. Fewer than eight
// are read as two loads that overlap, each byte landing in its own place (twice in the overlap,
// which changes nothing), so that no byte behind the text is read.
inline std::uint64_t word_at(std::string_view text, std::size_t at) {
    const char* bytes = text.data() + at;
    const std::size_t left = text.size() - at;
    if (left >= 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes, 8);
        return word;
    }
    if constexpr (std::endian::native == std::endian::little) {
        if (left >= 4) {
            std::uint32_t low, high;
            std::memcpy(&low, bytes, 4);
            std::memcpy(&high, bytes + left - 4, 4);
            return low | std::uint64_t{high} << (8 * (left - 4));
        }
        if (left >= 2) {
            std::uint16_t low, high;
            std::memcpy(&low, bytes, 2);
            std::memcpy(&high, bytes + left - 2, 2);
            return low | std::uint64_t{high} << (8 * (left - 2));
        }
        return left == 1 ? static_cast<unsigned char>(bytes[0]) : 0;
    }
    std::uint64_t word = 0;
    unsigned char in[8] = {};
    for (std::size_t i = 0; i < left; ++i) in[i] = static_cast<unsigned char>(bytes[i]);
    std::memcpy(&word, in, 8);
    return word;
}

// equals_ignoring_case eight bytes at a time, for names compared on every lookup.
inline bool names_equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t at = 0; at < a.size(); at += 8)
        if (ascii_upper8(word_at(a, at)) != ascii_upper8(word_at(b, at))) return false;
    return true;
}

// Equal ignoring the case of the letters A to Z only.
constexpr bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
    return true;
}

}  // namespace marvolen::host
