// The report's order and the selection that keeps only the best entries as they come: the
// same as sorting everything and taking the first ones, for any input and any count.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "top/ranking.h"

namespace marvolen {
namespace {

TEST(Ranking, OrderOfTies) {
    const EntryKey more{9, "Z.ZIP", 5, 5};
    const EntryKey name_a{3, "A.ZIP", 5, 5};
    const EntryKey name_b{3, "B.ZIP", 0, 0};
    const EntryKey small{3, "a.zip", 0, 0};    // 'a' is after 'B' in bytes
    const EntryKey high{3, "\x80.ZIP", 0, 0};  // bytes compare without sign
    const EntryKey area_0{3, "A.ZIP", 0, 9};
    const EntryKey line_1{3, "A.ZIP", 5, 1};
    EXPECT_TRUE(ranks_before(more, name_a));
    EXPECT_TRUE(ranks_before(name_a, name_b));
    EXPECT_TRUE(ranks_before(name_b, small));
    EXPECT_TRUE(ranks_before(small, high));
    EXPECT_TRUE(ranks_before(area_0, name_a));
    EXPECT_TRUE(ranks_before(line_1, name_a));
    EXPECT_FALSE(ranks_before(name_a, name_a));
}

TEST(TopSelection, KeepsWhatSortingAllWouldKeep) {
    std::mt19937 random(16);
    for (int round = 0; round < 200; ++round) {
        const std::size_t size = random() % 60;
        const std::size_t count = 1 + random() % 15;
        std::vector<RankedEntry> all;
        for (std::size_t i = 0; i < size; ++i) {
            RankedEntry entry;
            entry.downloads = 1 + random() % 4;  // many ties
            entry.name = std::string(1, static_cast<char>('A' + random() % 3)) + ".ZIP";
            entry.area = random() % 3;
            entry.line = static_cast<long>(i);
            all.push_back(entry);
        }
        TopSelection selection(count);
        for (const RankedEntry& entry : all) selection.offer(entry);
        std::vector<RankedEntry> kept = selection.take();

        std::sort(all.begin(), all.end(), [](const RankedEntry& a, const RankedEntry& b) {
            return ranks_before(a.key(), b.key());
        });
        all.resize(std::min(all.size(), count));
        ASSERT_EQ(kept.size(), all.size()) << "round " << round;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            EXPECT_EQ(kept[i].name, all[i].name) << "round " << round << ", place " << i;
            EXPECT_EQ(kept[i].line, all[i].line) << "round " << round << ", place " << i;
        }
    }
}

}  // namespace
}  // namespace marvolen
