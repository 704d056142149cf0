// The bulk modes when writing the copy or putting it in place fails: the old list stays as it
// was, the walk stops at that area, and the program still ends normally.
#include <gtest/gtest.h>

#include <cstdio>

#include "harness.h"
#include "text/messages.h"

namespace {

using e2e::Case;
using e2e::dos;
using marvolen::messages::kAllHeader;
using marvolen::messages::kRenameFailed;
using marvolen::messages::kRewriteFailed;

const std::string kListA = dos({"FOO.ZIP      Spel", "BAZ.ZIP"});
const std::string kListB = dos({"BAR.ZIP      Tekst"});
const std::string kCountedA = dos({"FOO.ZIP      [00] Spel", "BAZ.ZIP      [00] Geen beschrijving"});
const std::string kCountedB = dos({"BAR.ZIP      [00] Tekst"});

Case two_area_case(std::string name, std::string fault) {
    Case c;
    c.name = std::move(name);
    c.args = {"all"};
    c.env = {{"MARVOLEN_DRIVE_C", "@DIR@"}};
    if (!fault.empty()) {
        c.env["MARVOLEN_FAULT"] = fault;
        c.faulty = true;
    }
    c.files = {{"marvolen.ctl", e2e::ctl("LOG1.TXT", "geen", "[", "]", "2", "PATHS.LST",
                                         "Geen beschrijving", "AREAS.LST")},
               {"AREAS.LST", dos({"C:\\A\\", "C:\\B\\"})},
               {"A/FILES.BBS", kListA},
               {"B/FILES.BBS", kListB}};
    return c;
}

std::string output_of(std::string_view areas) {
    return e2e::kBanner + std::string(kAllHeader) + std::string(areas) + "\n";
}

// The run opens marvolen.ctl, the area list, then per area the list and the copy; the copy of
// a short list reaches the disk in one write when it is synced; the closes are those of
// marvolen.ctl, then per area the copy and the list.
TEST(BulkFaults, FailureLeavesTheListAndEndsTheWalk) {
    struct Row {
        std::string fault;
        std::string_view printed;
        e2e::FileTree changed;
    };
    const std::string a_failed = std::string("\nC:\\A\\FILES.BBS");
    const std::string b_failed = std::string("\nC:\\A\\FILES.BBS\nC:\\B\\FILES.BBS");
    const Row rows[] = {
        {"write:1", kRewriteFailed, {{"A/FILES.BAK", ""}}},
        {"flush:1", kRewriteFailed, {{"A/FILES.BAK", ""}}},
        {"sync:1", kRewriteFailed, {{"A/FILES.BAK", kCountedA}}},
        {"close:2", kRewriteFailed, {{"A/FILES.BAK", kCountedA}}},
        {"rename:1", kRenameFailed, {{"A/FILES.BAK", kCountedA}}},
        {"write:2", kRewriteFailed, {{"A/FILES.BBS", kCountedA}, {"B/FILES.BAK", ""}}},
        {"sync:2", kRewriteFailed, {{"A/FILES.BBS", kCountedA}, {"B/FILES.BAK", kCountedB}}},
        {"close:4", kRewriteFailed, {{"A/FILES.BBS", kCountedA}, {"B/FILES.BAK", kCountedB}}},
        {"rename:2", kRenameFailed, {{"A/FILES.BBS", kCountedA}, {"B/FILES.BAK", kCountedB}}},
    };
    for (const Row& row : rows) {
        Case c = two_area_case("fault " + row.fault, row.fault);
        bool in_b = row.changed.count("A/FILES.BBS") > 0;
        c.expected_stdout = output_of((in_b ? b_failed : a_failed) + std::string(row.printed));
        c.changed = row.changed;
        e2e::expect_case(c);
    }
}

TEST(BulkFaults, StripStopsAlike) {
    Case c = two_area_case("strip, fault rename:1", "rename:1");
    c.args = {"strip"};
    c.files["A/FILES.BBS"] = kCountedA;
    c.files["B/FILES.BBS"] = kCountedB;
    // Written out as bytes, so that the message itself is held to them as well.
    c.expected_stdout = e2e::kBanner + "Verwijderen counters voor: \n" + "\nC:\\A\\FILES.BBS" +
                        " >> Kan FILES.BAK niet naar FILES.BBS hernoemen\n" + "\n";
    c.changed = {{"A/FILES.BAK", dos({"FOO.ZIP      Spel", "BAZ.ZIP      Geen beschrijving"})}};
    e2e::expect_case(c);
}

// A conversion is a rewrite like any other: a failed replacement leaves the old list and the
// whole new copy beside it, and ends the walk.
TEST(BulkFaults, ConversionStopsAlike) {
    for (std::string fault : {"rename:1", "sync:1", "write:1"}) {
        Case c = two_area_case("all --from (00), fault " + fault, fault);
        c.args = {"--from", "(00)", "all"};
        c.files["A/FILES.BBS"] = dos({"FOO.ZIP      (07) Spel", "BAZ.ZIP      (99) Baz"});
        const std::string converted = dos({"FOO.ZIP      [07] Spel", "BAZ.ZIP      [99] Baz"});
        const bool renamed = fault == "rename:1";
        c.expected_stdout =
            output_of("\nC:\\A\\FILES.BBS" + std::string(renamed ? kRenameFailed : kRewriteFailed));
        c.changed = {{"A/FILES.BAK", fault == "write:1" ? "" : converted}};
        e2e::expect_case(c);
    }
}

// Opening the list for update drops its final Ctrl-Z; that is all a failed run changes in it.
TEST(BulkFaults, FailedRunDropsOnlyAFinalCtrlZ) {
    Case c = two_area_case("list ending in Ctrl-Z, fault rename:1", "rename:1");
    c.files["A/FILES.BBS"] = kListA + "\x1a";
    c.expected_stdout = output_of("\nC:\\A\\FILES.BBS" + std::string(kRenameFailed));
    c.changed = {{"A/FILES.BBS", kListA}, {"A/FILES.BAK", kCountedA}};
    e2e::expect_case(c);
}

// A directory where the copy belongs: the copy cannot be made, the list is left alone.
TEST(BulkFaults, CopyCannotBeCreated) {
    Case c = two_area_case("FILES.BAK is a directory", "");
    c.dirs = {"A/FILES.BAK"};
    c.expected_stdout = output_of("\nC:\\A\\FILES.BBS >> Kan C:\\A\\FILES.BAK niet openen!\n");
    e2e::expect_case(c);
}

std::string numbered_list(long lines, bool counted) {
    std::string list;
    for (long n = 1; n <= lines; ++n) {
        char line[40];
        std::snprintf(line, sizeof line, "F%07ld.ZIP %sBestand\r\n", n, counted ? "[00] " : "");
        list += line;
    }
    return list;
}

// A copy larger than what is held back before writing: the writes fail while it is being
// made, not only when it is synced.
TEST(BulkFaults, WriteFailsWhileCopying) {
    constexpr long kLines = 4000;  // 108,000 bytes of copy
    {
        Case c = two_area_case("large list, fault write:1", "write:1");
        c.files["A/FILES.BBS"] = numbered_list(kLines, false);
        c.expected_stdout = output_of("\nC:\\A\\FILES.BBS" + std::string(kRewriteFailed));
        c.changed = {{"A/FILES.BAK", ""}};
        e2e::expect_case(c);
    }
    {
        // Once part of the copy is on disk, the copy holds the start of the new list (cut
        // where a block of the write ended); the list itself is untouched.
        Case c = two_area_case("large list, fault write:2", "write:2");
        std::string list = numbered_list(kLines, false);
        std::string counted = numbered_list(kLines, true);
        c.files["A/FILES.BBS"] = list;
        e2e::Outcome got = e2e::run_case(c);
        EXPECT_EQ(got.exit_code, 0);
        EXPECT_EQ(got.out, output_of("\nC:\\A\\FILES.BBS" + std::string(kRewriteFailed)));
        EXPECT_TRUE(got.after["A/FILES.BBS"] == list);
        EXPECT_TRUE(got.after["B/FILES.BBS"] == kListB);
        const std::string& copy = got.after["A/FILES.BAK"];
        EXPECT_FALSE(copy.empty());
        EXPECT_LT(copy.size(), counted.size());
        EXPECT_TRUE(counted.compare(0, copy.size(), copy) == 0) << "not the start of the new list";
    }
}

// A copy of several MiB has its write-back started while it is being made; when the host
// reports that start failed, the copy fails there as a failed write does, and the list stays.
TEST(BulkFaults, StartOfTheWriteBackFailsWhileCopying) {
    if (e2e::posix_only_test()) GTEST_SKIP() << "only the POSIX build starts a write-back";
    constexpr long kLines = 200000;  // 5.4 MB of copy
    Case c = two_area_case("several MiB of list, fault sync:1", "sync:1");
    const std::string list = numbered_list(kLines, false);
    const std::string counted = numbered_list(kLines, true);
    c.files["A/FILES.BBS"] = list;
    e2e::Outcome got = e2e::run_case(c);
    EXPECT_EQ(got.exit_code, 0);
    EXPECT_EQ(got.out, output_of("\nC:\\A\\FILES.BBS" + std::string(kRewriteFailed)));
    EXPECT_TRUE(got.after["A/FILES.BBS"] == list);
    EXPECT_TRUE(got.after["B/FILES.BBS"] == kListB);
    const std::string& copy = got.after["A/FILES.BAK"];
    EXPECT_EQ(copy.size(), std::size_t{2} << 20) << "the copy goes as far as the write-back began";
    EXPECT_TRUE(counted.compare(0, copy.size(), copy) == 0) << "not the start of the new list";
}

}  // namespace
