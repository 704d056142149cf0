// The bulk modes at their limits: lists of more lines than the rule handles, and lines longer
// than one read.
#include <gtest/gtest.h>

#include <cstdio>

#include "harness.h"

namespace {

using e2e::Case;
using e2e::dos;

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

// Where two large texts first differ, as a line number and the two lines, instead of a dump
// of megabytes.
std::string first_difference(const std::string& got, const std::string& want) {
    std::size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
    std::size_t line_start = want.rfind('\n', at == 0 ? 0 : at - 1);
    line_start = line_start == std::string::npos ? 0 : line_start + 1;
    long line = 1;
    for (std::size_t i = 0; i < line_start; ++i) line += want[i] == '\n';
    auto line_at = [&](const std::string& text) {
        std::size_t end = text.find('\n', line_start);
        return e2e::visible(text.substr(line_start, end == std::string::npos ? 80 : end - line_start));
    };
    return "sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size()) +
           ", first difference in line " + std::to_string(line) + ": got " + line_at(got) +
           " want " + line_at(want);
}

void expect_large_case(const Case& c) {
    SCOPED_TRACE("case " + c.name);
    e2e::Outcome got = e2e::run_case(c);
    EXPECT_EQ(got.exit_code, c.expected_exit);
    EXPECT_EQ(e2e::visible(got.out), e2e::visible(c.expected_stdout));
    EXPECT_EQ(got.err, c.expected_stderr);
    e2e::FileTree want = e2e::expected_tree(c);
    for (const auto& [path, bytes] : want) {
        auto it = got.after.find(path);
        if (it == got.after.end()) {
            ADD_FAILURE() << "missing afterwards: " << path;
            continue;
        }
        if (it->second != bytes) ADD_FAILURE() << path << ": " << first_difference(it->second, bytes);
    }
    for (const auto& [path, bytes] : got.after)
        if (!want.count(path)) ADD_FAILURE() << "unexpected file afterwards: " << path;
}

// Beyond the lines the rule handles, every line is copied as it stands: none is lost.
TEST(BulkLimits, LinesBeyondTheLimitAreCopiedUnchanged) {
    constexpr long kLines = kRuleLines + 5;
    struct Row {
        std::string mode;
        std::string_view header;
        bool counted_before, counted_after;
    };
    for (const Row& row : {Row{"all", "Invoegen counters voor: \n", false, true},
                           Row{"strip", "Verwijderen counters voor: \n", true, false}}) {
        std::string before, after;
        for (long n = 1; n <= kLines; ++n) {
            before += numbered_line(n, row.counted_before);
            after += numbered_line(n, n <= kRuleLines ? row.counted_after : row.counted_before);
        }
        Case c = one_area_case("200005 lines, " + row.mode, row.mode, before);
        c.expected_stdout = output_of(row.header);
        c.changed = {{"A/FILES.BBS", after}};
        expect_large_case(c);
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
        c.expected_stdout = output_of("Invoegen counters voor: \n");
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
        c.expected_stdout = output_of("Verwijderen counters voor: \n");
        c.changed = {{"A/FILES.BBS", dos({"LONG.ZIP     " + tail, "NEXT.ZIP     Volgende"})}};
        e2e::expect_case(c);
    }
    {
        // A long continuation line stays a continuation line throughout.
        std::string line = " " + std::string(1199, 'y');
        Case c = one_area_case("1200-character continuation, all", "all",
                               dos({"CONT.ZIP     Begin", line}));
        c.expected_stdout = output_of("Invoegen counters voor: \n");
        c.changed = {{"A/FILES.BBS", dos({"CONT.ZIP     [00] Begin", line})}};
        e2e::expect_case(c);
    }
}

}  // namespace
