// FNV-1a, 64 bits: the hash of a name in a list's index and of the counted start of a log.
// Inline: the index hashes a name on every lookup.
#pragma once

#include <cstddef>
#include <cstdint>

namespace marvolen {

constexpr std::uint64_t kFnvStart = 14695981039346656037ull;

constexpr std::uint64_t fnv_on(std::uint64_t hash, unsigned char byte) {
    return (hash ^ byte) * 1099511628211ull;
}

constexpr std::uint64_t fnv_on(std::uint64_t hash, const char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) hash = fnv_on(hash, static_cast<unsigned char>(bytes[i]));
    return hash;
}

}  // namespace marvolen
