#include "filelist/entry_table.h"

#include <limits>

#include "filelist/fnv_hash.h"
#include "host/ascii_case.h"

namespace marvolen {
namespace {

// A hash of the name as the lookup compares it, eight bytes at a time (the length taken in too,
// as the last word is filled with zeros), mixed at the end so that its low bits, which pick the
// slot, depend on every byte. Never 0, which marks an empty slot.
std::uint64_t name_hash(std::string_view name) {
    std::uint64_t hash = kFnvStart ^ name.size();
    for (std::size_t at = 0; at < name.size(); at += 8) {
        hash ^= host::ascii_upper8(host::word_at(name, at));
        hash *= 0x9e3779b97f4a7c15u;
        hash ^= hash >> 29;
    }
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdu;
    hash ^= hash >> 33;
    return hash == 0 ? 1 : hash;
}

constexpr std::size_t kFirstCapacity = 16;
constexpr long kMaxPiece = (1 << 20) - 1;
constexpr std::size_t kMaxLength = (1 << 12) - 1;

}  // namespace

std::size_t EntryTable::slot_of(std::uint64_t hash) const { return hash & (capacity_ - 1); }

// Doubles the table, with the old one alive until the new one holds every entry: both count.
bool EntryTable::grow(std::size_t max_bytes) {
    const std::size_t capacity = capacity_ == 0 ? kFirstCapacity : capacity_ * 2;
    if ((capacity + capacity_) * sizeof(Slot) > max_bytes) return false;
    auto larger = std::make_unique<Slot[]>(capacity);
    for (std::size_t i = 0; i < capacity_; ++i) {
        const Slot& slot = slots_[i];
        if (slot.hash == 0) continue;
        std::size_t at = slot.hash & (capacity - 1);
        while (larger[at].hash != 0) at = (at + 1) & (capacity - 1);
        larger[at] = slot;
    }
    slots_ = std::move(larger);
    capacity_ = capacity;
    return true;
}

bool EntryTable::add(std::string_view name, const IndexedEntry& entry, std::size_t max_bytes) {
    if (entry.offset < 0 || entry.offset > std::numeric_limits<std::uint32_t>::max() ||
        entry.piece < 0 || entry.piece > kMaxPiece || entry.length > kMaxLength)
        return false;
    // At most half full, so that a name that is not there is known after a probe or two.
    if ((used_ + 1) * 2 > capacity_ && !grow(max_bytes)) return false;
    const std::uint64_t hash = name_hash(name);
    std::size_t at = slot_of(hash);
    for (; slots_[at].hash != 0; at = (at + 1) & (capacity_ - 1))
        if (slots_[at].hash == hash) return true;  // the first line of the hash stays
    slots_[at] = {hash, static_cast<std::uint32_t>(entry.offset),
                  static_cast<std::uint32_t>(entry.piece),
                  static_cast<std::uint32_t>(entry.length)};
    ++used_;
    return true;
}

std::optional<IndexedEntry> EntryTable::find(std::string_view key) const {
    if (capacity_ == 0) return std::nullopt;
    const std::uint64_t hash = name_hash(key);
    for (std::size_t at = slot_of(hash); slots_[at].hash != 0; at = (at + 1) & (capacity_ - 1)) {
        const Slot& slot = slots_[at];
        if (slot.hash == hash)
            return IndexedEntry{slot.offset, slot.length, static_cast<long>(slot.piece)};
    }
    return std::nullopt;
}

}  // namespace marvolen
