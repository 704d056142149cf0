// The bulk modes at their limits: lists of more lines than the rule handles, and lines longer
// than one read.
#include <gtest/gtest.h>

#include <cstdio>

#include "harness.h"
#include "text/messages.h"

namespace {

using e2e::Case;
using e2e::dos;
using marvolen::messages::kAllHeader;
using marvolen::messages::kStripHeader;

constexpr long kRuleLines = 200000;

std::string bulk_ctl() {
    return e2e::ctl("LOG1.TXT", "geen", "[", "]", "2", "PATHS.LST", "Geen beschrijving",
                    "AREAS.LST");
}

Case one_area_case(std::string name, std::string mode, std::string list) {
    Case c;
    c.name = std::move(name);
    c.args = {std::move(mode)};
    c.env = {{"MARVOLEN_DRIVE_C", "@DIR@"}};
    c.files = {{"marvolen.ctl", bulk_ctl()},
               {"AREAS.LST", dos({"C:\\A\\"})},
               {"A/FILES.BBS", std::move(list)}};
    return c;
}

std::string output_of(std::string_view header) {
    return std::string(e2e::kBanner) + std::string(header) + "\nC:\\A\\FILES.BBS\n";
}

// Line `number` (from 1) of a list of numbered entries, with or without a zero counter.
std::string numbered_line(long number, bool counted) {
    char line[40];
    std::snprintf(line, sizeof line, "F%07ld.ZIP %sBestand\r\n", number, counted ? "[00] " : "");
    return line;
}

// Beyond the lines the rule handles, every line is copied as it stands: none is lost.
TEST(BulkLimits, LinesBeyondTheLimitAreCopiedUnchanged) {
    constexpr long kLines = kRuleLines + 5;
    struct Row {
        std::string mode;
        std::string_view header;
        bool counted_before, counted_after;
    };
    for (const Row& row : {Row{"all", kAllHeader, false, true},
                           Row{"strip", kStripHeader, true, false}}) {
        std::string before, after;
        for (long n = 1; n <= kLines; ++n) {
            before += numbered_line(n, row.counted_before);
            after += numbered_line(n, n <= kRuleLines ? row.counted_after : row.counted_before);
        }
        Case c = one_area_case("200005 lines, " + row.mode, row.mode, before);
        c.expected_stdout = output_of(row.header);
        c.changed = {{"A/FILES.BBS", after}};
        e2e::expect_case(c);
    }
}

// A line of 1,200 characters arrives in three pieces: the field goes in, or comes out, only
// behind its name column, and the next line is a line of its own again.
TEST(BulkLimits, LongLineGetsOneFieldAfterItsNameColumn) {
    {
        std::string tail(1187, 'x');
        std::string line = "LONG.ZIP     " + tail;
        ASSERT_EQ(line.size(), 1200u);
        Case c = one_area_case("1200 characters, all", "all",
                               dos({line, "NEXT.ZIP     Volgende"}));
        c.expected_stdout = output_of(kAllHeader);
        c.changed = {{"A/FILES.BBS",
                      dos({"LONG.ZIP     [00] " + tail, "NEXT.ZIP     [00] Volgende"})}};
        e2e::expect_case(c);
    }
    {
        // Every later piece, read as a line, would look like a counted entry.
        std::string tail(1182, '[');
        std::string line = "LONG.ZIP     [07] " + tail;
        ASSERT_EQ(line.size(), 1200u);
        Case c = one_area_case("1200 characters, strip", "strip",
                               dos({line, "NEXT.ZIP     [03] Volgende"}));
        c.expected_stdout = output_of(kStripHeader);
        c.changed = {{"A/FILES.BBS", dos({"LONG.ZIP     " + tail, "NEXT.ZIP     Volgende"})}};
        e2e::expect_case(c);
    }
    {
        // A long continuation line stays a continuation line throughout.
        std::string line = " " + std::string(1199, 'y');
        Case c = one_area_case("1200-character continuation, all", "all",
                               dos({"CONT.ZIP     Begin", line}));
        c.expected_stdout = output_of(kAllHeader);
        c.changed = {{"A/FILES.BBS", dos({"CONT.ZIP     [00] Begin", line})}};
        e2e::expect_case(c);
    }
}

}  // namespace
