// The order of the report: most downloads first; then the file name, byte by byte; then the
// order of the areas in the area list; then the order of the lines in the list. So every
// entry has a place of its own, and the same board always gives the same report.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace marvolen {

// Where an entry stands on the board and how often it was downloaded.
struct EntryKey {
    unsigned downloads = 0;
    std::string_view name;
    std::size_t area = 0;  // the area's place in the area list, from 0
    long line = 0;         // the entry's line in its list, from 0
};

bool ranks_before(const EntryKey& a, const EntryKey& b);

struct RankedEntry {
    unsigned downloads = 0;
    std::string name;
    std::string description;
    std::size_t area = 0;
    long line = 0;

    EntryKey key() const { return {downloads, name, area, line}; }
};

// The best `count` entries of those offered, kept as they come, so that a board of any size
// takes no more memory than the report.
class TopSelection {
public:
    explicit TopSelection(std::size_t count) : count_(count) {}

    // Whether an entry with this key would be kept: asked before its texts are copied.
    bool would_keep(const EntryKey& key) const;
    void offer(RankedEntry entry);
    // The entries kept, best first; the selection is empty afterwards.
    std::vector<RankedEntry> take();

private:
    std::size_t count_;
    std::vector<RankedEntry> heap_;  // the worst of those kept on top
};

}  // namespace marvolen
