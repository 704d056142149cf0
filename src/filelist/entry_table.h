// The entries of one list by name: a table of open addressing, small enough to keep for every
// list a run looks in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace marvolen {

// Where the entry line of a name stands: its first piece, as the lookup reads it.
struct IndexedEntry {
    std::int64_t offset = 0;  // on disk
    std::size_t length = 0;   // its bytes on disk, the line end included when the piece has one
    long piece = 0;           // its number in the list, from 0
};

// The first entry line of each name, found by a hash of the name as the lookup compares names.
// Of two names with one hash only the first line is kept: whoever reads that line finds that it
// is not the entry, and reads the list instead. So no name is ever missed or taken for another.
class EntryTable {
public:
    // False when the entry cannot be held: the table would need more than `max_bytes`, or the
    // entry lies beyond what a table records. The table stays as it was then.
    bool add(std::string_view name, const IndexedEntry& entry, std::size_t max_bytes);
    // The first entry line whose name may be `key`.
    std::optional<IndexedEntry> find(std::string_view key) const;
    std::size_t bytes() const { return capacity_ * sizeof(Slot); }
    std::size_t size() const { return used_; }

private:
    struct Slot {
        std::uint64_t hash;  // 0 for an empty slot
        std::uint32_t offset;
        std::uint32_t piece : 20;
        std::uint32_t length : 12;
    };
    bool grow(std::size_t max_bytes);
    std::size_t slot_of(std::uint64_t hash) const;

    std::unique_ptr<Slot[]> slots_;
    std::size_t capacity_ = 0;  // a power of two, or 0
    std::size_t used_ = 0;
};

}  // namespace marvolen
