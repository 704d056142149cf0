#include "top/ranking.h"

#include <algorithm>

namespace marvolen {
namespace {

// The heap keeps the entry that ranks last on top, where the next better one replaces it.
bool ranks_before_entry(const RankedEntry& a, const RankedEntry& b) {
    return ranks_before(a.key(), b.key());
}

}  // namespace

bool ranks_before(const EntryKey& a, const EntryKey& b) {
    if (a.downloads != b.downloads) return a.downloads > b.downloads;
    // std::string_view compares its characters as unsigned bytes.
    if (int order = a.name.compare(b.name); order != 0) return order < 0;
    if (a.area != b.area) return a.area < b.area;
    return a.line < b.line;
}

bool TopSelection::would_keep(const EntryKey& key) const {
    if (count_ == 0) return false;
    return heap_.size() < count_ || ranks_before(key, heap_.front().key());
}

void TopSelection::offer(RankedEntry entry) {
    if (!would_keep(entry.key())) return;
    if (heap_.size() == count_) {
        std::pop_heap(heap_.begin(), heap_.end(), ranks_before_entry);
        heap_.pop_back();
    }
    heap_.push_back(std::move(entry));
    std::push_heap(heap_.begin(), heap_.end(), ranks_before_entry);
}

std::vector<RankedEntry> TopSelection::take() {
    std::vector<RankedEntry> ranked = std::move(heap_);
    heap_.clear();
    std::sort(ranked.begin(), ranked.end(), ranks_before_entry);
    return ranked;
}

}  // namespace marvolen
