// The dry run against the real run on random boards: lists reached by several spellings of
// their path (drive C: mapped to the board and driveless paths, other cases, `.` and `..`, a
// linked directory), counts in place and insertions, names in no list, lists that are missing,
// bare names found through the request paths, a drive that is not mapped, and the walks of
// `all` and `strip` over area lists that name one area twice. The dry run must print what the
// real run prints, end with its exit code, change nothing, and name on standard error each list
// the real run changed, once, with the number of lines that changed in it.
//
// The boards are drawn from a seed: MARVOLEN_DRY_RUN_SEED=N starts from board N (a failure
// names its seed).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "board.h"
#include "harness.h"
#include "text/messages.h"

namespace board = e2e::board;
namespace messages = marvolen::messages;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBoards = 150;
constexpr auto kTimeBudget = std::chrono::seconds(6);
constexpr unsigned kFirstSeed = 22;

struct Draw {
    std::mt19937 engine;
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(engine); }
    bool chance(int percent) { return below(100) < percent; }
};

// The directory of list `list` as a log or an area list may name it; `linked` lists have a
// second name through a linked directory, LINK<n>.
std::string spelling(Draw& draw, int list, bool linked) {
    const std::string n = std::to_string(list);
    std::vector<std::string> ways = {"C:\\FILES\\L" + n + "\\",  "\\FILES\\L" + n + "\\",
                                     "FILES\\L" + n + "\\",      "c:\\files\\l" + n + "\\",
                                     ".\\FILES\\L" + n + "\\",   "C:\\FILES\\X\\..\\L" + n + "\\",
                                     "C:\\FILES\\.\\L" + n + "\\"};
    if (linked) {
        ways.push_back("C:\\LINK" + n + "\\");
        ways.push_back("LINK" + n + "\\");
    }
    return ways[static_cast<std::size_t>(draw.below(static_cast<int>(ways.size())))];
}

struct RandomBoard {
    e2e::Case c;
    int lists = 0;
};

RandomBoard make_board(unsigned seed) {
    Draw draw{std::mt19937(seed)};
    RandomBoard made;
    e2e::Case& c = made.c;
    c.name = "random board, seed " + std::to_string(seed);
    c.posix_only = true;
    c.env = {{"MARVOLEN_DRIVE_C", "@DIR@"}};
    c.dirs = {"FILES/X"};
    c.files["marvolen.ctl"] = board::settings();
    made.lists = 1 + draw.below(4);
    std::vector<int> entries(static_cast<std::size_t>(made.lists));
    std::vector<bool> linked(static_cast<std::size_t>(made.lists));
    for (int list = 0; list < made.lists; ++list) {
        const auto at = static_cast<std::size_t>(list);
        entries[at] = 2 + draw.below(10);
        linked[at] = draw.chance(40);
        if (linked[at]) c.links.push_back({"LINK" + std::to_string(list), "FILES/L" + std::to_string(list)});
        // Now and then a directory without its list.
        if (draw.chance(10)) {
            c.dirs.push_back("FILES/L" + std::to_string(list));
            continue;
        }
        std::string text;
        for (int i = 0; i < entries[at]; ++i) {
            const int count = draw.below(40);
            const std::string field = draw.chance(35) ? ""
                                      : "[" + std::string(count < 10 ? "0" : "") +
                                            std::to_string(count) + "] ";
            text += board::entry_line(list, i, field);
            if (draw.chance(20)) text += "             more about entry " + std::to_string(i) + "\r\n";
        }
        c.files[board::list_path(list)] = text;
    }
    auto any_list = [&] { return draw.below(made.lists); };
    // A name in the list, now and then in small letters, or one that is in no list.
    auto any_name = [&](int list) {
        const int index = draw.chance(85) ? draw.below(entries[static_cast<std::size_t>(list)])
                                          : 90 + draw.below(5);
        std::string name = board::entry_name(index);
        if (draw.chance(20)) std::transform(name.begin(), name.end(), name.begin(), ::tolower);
        return name;
    };

    const int mode = draw.below(10);
    if (mode < 8) {
        std::string paths;
        const int request_paths = draw.below(3);
        for (int i = 0; i < request_paths; ++i) {
            const int list = any_list();
            paths += "Request path      : " + spelling(draw, list, linked[static_cast<std::size_t>(list)]) + "\r\n";
        }
        c.files["PATHS.LST"] = paths;
        std::string log;
        const int lines = 3 + draw.below(25);
        for (int i = 0; i < lines; ++i) {
            const int list = any_list();
            const std::string name = any_name(list);
            const int kind = draw.below(20);
            if (kind < 3) {
                log += "Z-SEND/32: " + name + "\r\n";
            } else if (kind < 4) {
                log += "12:00 Sent D:\\FILES\\L" + std::to_string(list) + "\\" + name + "\r\n";
            } else {
                log += "12:00 Sent " + spelling(draw, list, linked[static_cast<std::size_t>(list)]) +
                       name + "\r\n";
            }
        }
        c.files["LOG.TXT"] = log;
    } else {
        c.args = {mode == 8 ? "all" : "strip"};
        std::string areas;
        const int lines = 1 + draw.below(6);
        for (int i = 0; i < lines; ++i) {
            const int list = any_list();
            areas += spelling(draw, list, linked[static_cast<std::size_t>(list)]) + " area\r\n";
        }
        c.files["AREAS.LST"] = areas;
    }
    return made;
}

long lines_differing(std::string_view before, std::string_view after) {
    const std::vector<std::string> old_lines = board::lines_of(before);
    const std::vector<std::string> new_lines = board::lines_of(after);
    const std::size_t count = std::max(old_lines.size(), new_lines.size());
    long differing = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (i >= old_lines.size() || i >= new_lines.size() || old_lines[i] != new_lines[i])
            ++differing;
    return differing;
}

// The list a DOS path of the summary names, or -1.
int list_named(std::string path) {
    std::transform(path.begin(), path.end(), path.begin(), ::toupper);
    for (std::string_view front : {"C:", "\\", ".\\"})
        if (path.starts_with(front)) path.erase(0, front.size());
    for (std::string_view step : {"X\\..\\", ".\\"}) {
        for (std::size_t at = path.find(step); at != std::string::npos; at = path.find(step))
            path.erase(at, step.size());
    }
    if (path.starts_with("LINK")) path.replace(0, 4, "FILES\\L");
    if (!path.starts_with("FILES\\L") || !path.ends_with("\\FILES.BBS")) return -1;
    const std::string number = path.substr(7, path.size() - 7 - 10);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoi(number);
}

// Why the dry run's summary is not the real run's changes, or "".
std::string summary_mismatch(const std::string& summary, const RandomBoard& made,
                             const e2e::Outcome& real) {
    std::map<int, long> changed;
    for (int list = 0; list < made.lists; ++list) {
        auto before = made.c.files.find(board::list_path(list));
        if (before == made.c.files.end()) continue;
        const long lines = lines_differing(before->second, real.after.at(board::list_path(list)));
        if (lines > 0) changed[list] = lines;
    }
    long total = 0;
    for (const auto& [list, lines] : changed) total += lines;
    std::map<int, long> named;
    std::string rest = summary;
    const std::string front = "marvolen: proef: ";
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n') + 1;
        const std::string line = rest.substr(0, end);
        rest.erase(0, end);
        if (rest.empty()) {
            if (line != messages::would_change_total(static_cast<long>(changed.size()), total))
                return "the total says: " + line;
            break;
        }
        const std::size_t cut = line.rfind(" zou veranderen (");
        if (!line.starts_with(front) || cut == std::string::npos) return "not a summary line: " + line;
        const int list = list_named(line.substr(front.size(), cut - front.size()));
        if (list < 0 || named.count(list)) return "named twice or unknown: " + line;
        named[list] = changed.count(list) ? changed[list] : 0;
        if (line != messages::would_change(line.substr(front.size(), cut - front.size()), named[list]))
            return "wrong count: " + line;
    }
    if (named != changed) return "the lists named are not the lists the real run changed";
    return "";
}

TEST(DryRunRandom, PredictsTheRealRunOnBoardsWithAliasesAndLinks) {
    if (e2e::posix_only_test()) GTEST_SKIP() << "links and the drive mapping of a POSIX host";
    const char* asked = std::getenv("MARVOLEN_DRY_RUN_SEED");
    const unsigned first = asked != nullptr ? static_cast<unsigned>(std::strtoul(asked, nullptr, 10))
                                            : kFirstSeed;
    const auto started = Clock::now();
    int boards = 0, boards_changed = 0;
    for (unsigned seed = first; seed < first + kBoards; ++seed) {
        if (Clock::now() - started > kTimeBudget) break;
        const RandomBoard made = make_board(seed);
        const e2e::Outcome real = e2e::run_case(made.c);
        e2e::Case dry_case = made.c;
        dry_case.args.insert(dry_case.args.begin(), "--dry-run");
        const e2e::Outcome dry = e2e::run_case(dry_case);
        ++boards;
        const std::string where = "seed " + std::to_string(seed) +
                                  " (MARVOLEN_DRY_RUN_SEED=" + std::to_string(seed) + " runs it first)";
        EXPECT_EQ(dry.out, real.out) << where << "\n" << e2e::describe_difference(dry.out, real.out);
        EXPECT_EQ(dry.exit_code, real.exit_code) << where;
        EXPECT_EQ(dry.after, dry.before) << where << ": the dry run changed the board";
        if (!dry.err.starts_with(real.err)) {
            ADD_FAILURE() << where << ": standard error differs before the summary\n"
                          << e2e::describe_difference(dry.err, real.err);
            continue;
        }
        const std::string why = summary_mismatch(dry.err.substr(real.err.size()), made, real);
        EXPECT_EQ(why, "") << where << "\n" << e2e::visible(dry.err);
        if (!why.empty() || ::testing::Test::HasFailure()) break;
        boards_changed += static_cast<int>(real.after != real.before);
    }
    std::printf("[ dry run ] %d random boards, the dry run as the real run on each (%d of them "
                "changed a list; seeds %u..%u)\n",
                boards, boards_changed, first, first + static_cast<unsigned>(boards) - 1);
    EXPECT_GT(boards, 20);
}

}  // namespace
