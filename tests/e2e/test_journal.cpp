// --journal FILE: one CSV line for every count that landed, appended once it has; with --once
// too; never in a dry run. The lines byte for byte, then the journal against the lists where
// runs overlap, fail to write it or are killed: as many lines as counts, but for at most the
// one count in hand.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "board.h"
#include "file_tree.h"
#include "harness.h"
#include "killed_runs.h"
#include "process.h"
#include "scratch_dir.h"
#include "text/messages.h"

namespace fs = std::filesystem;
namespace board = e2e::board;
namespace messages = marvolen::messages;

namespace {

using e2e::Case;
using e2e::dos;

const std::string kHeader = "time,log,offset,file,list,count,how\r\n";
const std::string kNow = "1798837511";  // 2027-01-01T21:05:11Z
const std::string kStamp = "2027-01-01T21:05:11Z";
const std::string kList = "C/FILES/FILES.BBS";

std::string scan(const std::string& log, const std::string& printed) {
    return messages::reading_log(log) + printed + "\n\n";
}

// A board of one list on drive C:, the journal named as the row says, the clock fixed.
Case journal_case(std::string name, std::string log, std::string list) {
    Case c;
    c.name = std::move(name);
    c.args = {"--journal", "j.csv"};
    c.faulty = true;
    c.env = {{"MARVOLEN_DRIVE_C", "@DIR@/C"}, {"MARVOLEN_NOW", kNow}};
    c.files = {{"marvolen.ctl", e2e::ctl("LOG.TXT", "geen", "[", "]", "2", "PATHS.LST",
                                         "Geen beschrijving", "AREAS.LST")},
               {"LOG.TXT", std::move(log)},
               {kList, std::move(list)}};
    return c;
}

std::string line(std::string_view rest) { return kStamp + "," + std::string(rest) + "\r\n"; }

TEST(Journal, LinesForCountsInPlaceAndInserted) {
    Case c = journal_case("in place, inserted, a name as the log spells it, a comma",
                          dos({"12:00 Sent C:\\FILES\\FOO.ZIP", "12:01 Sent C:\\FILES\\NEW.ZIP",
                               "12:02 Sent c:\\files\\foo.zip", "12:03 Sent C:\\FILES\\A,B.ZIP",
                               "12:04 Sent C:\\FILES\\GONE.ZIP"}),
                          dos({"FOO.ZIP      [07] Foo", "NEW.ZIP      Nieuw",
                               "A,B.ZIP      [99] Komma"}));
    c.expected_stdout = e2e::kBanner + scan("LOG.TXT",
                                            "FOO.ZIP      [08] Foo\n"
                                            "NEW.ZIP      [01] Nieuw\n"
                                            "FOO.ZIP      [09] Foo\n"
                                            "A,B.ZIP      [00] Komma\n");
    c.changed = {{kList, dos({"FOO.ZIP      [09] Foo", "NEW.ZIP      [01] Nieuw",
                              "A,B.ZIP      [00] Komma"})},
                 {"j.csv", kHeader + line("LOG.TXT,0,C:\\FILES\\FOO.ZIP,C:\\FILES\\FILES.BBS,8,"
                                          "in place") +
                               line("LOG.TXT,29,C:\\FILES\\NEW.ZIP,C:\\FILES\\FILES.BBS,1,"
                                    "inserted") +
                               line("LOG.TXT,58,c:\\files\\foo.zip,c:\\files\\FILES.BBS,9,"
                                    "in place") +
                               line("LOG.TXT,87,\"C:\\FILES\\A,B.ZIP\",C:\\FILES\\FILES.BBS,0,"
                                    "in place")}};
    c.expected_stderr = messages::counter_wrapped("C:\\FILES\\FILES.BBS", "A,B.ZIP", 2, "[00]");
    e2e::expect_case(c);
}

// What stands in the journal already, and where the log line is: the offset of its first
// byte, also for a name that a long line carries in a later piece.
TEST(Journal, AppendsToWhatIsThere) {
    const std::string list = dos({"FOO.ZIP      [07] Foo"});
    const std::string counted = dos({"FOO.ZIP      [08] Foo"});
    const std::string printed = e2e::kBanner + scan("LOG.TXT", "FOO.ZIP      [08] Foo\n");
    const std::string foo = "LOG.TXT,0,C:\\FILES\\FOO.ZIP,C:\\FILES\\FILES.BBS,8,in place";
    const std::string earlier = kHeader + line("OLD.LOG,5,C:\\X.ZIP,C:\\FILES.BBS,3,in place");
    struct Row {
        std::string name, journal_before, journal_after;
    };
    const Row rows[] = {
        {"a journal with lines: no second header", earlier, earlier + line(foo)},
        {"an empty journal gets the header", "", kHeader + line(foo)},
        {"a last line without its end is ended first", earlier + "2027-01-01T21:0",
         earlier + "2027-01-01T21:0\r\n" + line(foo)},
        {"a journal of LF lines is kept as it is", "a,b\n", "a,b\n" + line(foo)},
    };
    for (const Row& row : rows) {
        Case c = journal_case(row.name, dos({"12:00 Sent C:\\FILES\\FOO.ZIP"}), list);
        c.files["j.csv"] = row.journal_before;
        c.expected_stdout = printed;
        c.changed = {{kList, counted}, {"j.csv", row.journal_after}};
        e2e::expect_case(c);
    }

    // The piece that names the file begins 80 bytes into its line; the line begins at 6.
    Case c = journal_case("a long log line", "x\r\nyyyy" + std::string("\r\n") +
                                                 std::string(80, '.') +
                                                 " Sent C:\\FILES\\FOO.ZIP\r\n",
                          list);
    c.expected_stdout = printed;
    c.changed = {{kList, counted},
                 {"j.csv", kHeader + line("LOG.TXT,9,C:\\FILES\\FOO.ZIP,C:\\FILES\\FILES.BBS,8,"
                                          "in place")}};
    e2e::expect_case(c);
}

TEST(Journal, RequestPathsAndTheSecondLog) {
    Case c = journal_case("Z-SEND through the request paths, then the second log",
                          dos({"Z-SEND/32: FOO.ZIP"}), dos({"FOO.ZIP      [07] Foo"}));
    c.files["marvolen.ctl"] = e2e::ctl("LOG.TXT", "LOG,2.TXT", "[", "]", "2", "PATHS.LST",
                                       "Geen beschrijving", "AREAS.LST");
    c.files["PATHS.LST"] = dos({"Request path      : C:\\FILES\\"});
    c.files["LOG,2.TXT"] = dos({"hello", "Sent C:\\FILES\\FOO.ZIP"});
    c.expected_stdout = e2e::kBanner + scan("LOG.TXT", "FOO.ZIP      [08] Foo\n") +
                        scan("LOG,2.TXT", "FOO.ZIP      [09] Foo\n");
    c.changed = {{kList, dos({"FOO.ZIP      [09] Foo"})},
                 {"j.csv", kHeader +
                               line("LOG.TXT,0,C:\\FILES\\FOO.ZIP,C:\\FILES\\FILES.BBS,8,"
                                    "in place") +
                               line("\"LOG,2.TXT\",7,C:\\FILES\\FOO.ZIP,C:\\FILES\\FILES.BBS,9,"
                                    "in place")}};
    e2e::expect_case(c);
}

TEST(Journal, WithOnceOnlyTheNewLines) {
    e2e::ScratchDir dir("marvolen-journal-once");
    Case first = journal_case("the first run", dos({"Sent C:\\FILES\\FOO.ZIP"}),
                              dos({"FOO.ZIP      [07] Foo"}));
    first.args = {"--once", "--journal=j.csv"};
    first.expected_stdout = e2e::kBanner + scan("LOG.TXT", "FOO.ZIP      [08] Foo\n");
    first.changed = {{kList, dos({"FOO.ZIP      [08] Foo"})},
                     {"j.csv", kHeader + line("LOG.TXT,0,C:\\FILES\\FOO.ZIP,"
                                              "C:\\FILES\\FILES.BBS,8,in place")}};
    first.any_bytes = {"marvolen.pos"};
    e2e::expect_case_in(first, dir.path());

    Case second = first;
    second.name = "the second run, the log grown by one line";
    second.files = {{"LOG.TXT", dos({"Sent C:\\FILES\\FOO.ZIP", "Sent C:\\FILES\\FOO.ZIP"})}};
    second.expected_stdout = e2e::kBanner + scan("LOG.TXT", "FOO.ZIP      [09] Foo\n");
    second.changed = {{kList, dos({"FOO.ZIP      [09] Foo"})},
                      {"j.csv", first.changed.at("j.csv") +
                                    line("LOG.TXT,23,C:\\FILES\\FOO.ZIP,C:\\FILES\\FILES.BBS,9,"
                                         "in place")}};
    e2e::expect_case_in(second, dir.path());
}

TEST(Journal, NotInADryRunAndNotBesideAllOrStrip) {
    Case dry = journal_case("a dry run writes no journal", dos({"Sent C:\\FILES\\FOO.ZIP"}),
                            dos({"FOO.ZIP      [07] Foo"}));
    dry.args = {"-n", "--journal", "j.csv"};
    dry.expected_stdout = e2e::kBanner + scan("LOG.TXT", "FOO.ZIP      [08] Foo\n");
    dry.expected_stderr = messages::would_change("C:\\FILES\\FILES.BBS", 1) +
                          messages::would_change_total(1, 1);
    dry.gone = {"j.csv"};
    e2e::expect_case(dry);

    for (const char* mode : {"all", "strip"}) {
        Case c = journal_case(std::string("with ") + mode, "", dos({"FOO.ZIP      [07] Foo"}));
        c.args = {mode, "--journal", "j.csv"};
        c.expected_exit = 2;
        c.expected_stderr = "marvolen: --journal hoort bij het tellen uit de logs, niet bij all "
                            "of strip\n" +
                            std::string(messages::kTryHelp);
        c.gone = {"j.csv"};
        e2e::expect_case(c);
    }
    for (const char* args : {"", "="}) {
        Case c = journal_case("--journal without a file", "", dos({"FOO.ZIP      [07] Foo"}));
        c.args = {std::string("--journal") + args};
        c.expected_exit = 2;
        c.expected_stderr = "marvolen: optie --journal vraagt een bestand\n" +
                            std::string(messages::kTryHelp);
        e2e::expect_case(c);
    }
}

// A journal that cannot be opened: nothing is counted.
TEST(Journal, ThatCannotBeOpened) {
    Case c = journal_case("a directory in the journal's place", dos({"Sent C:\\FILES\\FOO.ZIP"}),
                          dos({"FOO.ZIP      [07] Foo"}));
    c.dirs = {"j.csv"};
    c.expected_stdout = e2e::kBanner;
    c.expected_stderr = messages::journal_not_opened("j.csv");
    c.expected_exit = 1;
    e2e::expect_case(c);
}

// --- The journal against the lists --------------------------------------------------------

constexpr int kLists = 3;
constexpr int kEntries = 40;

// Downloads over the lists, counted in place or, for entries without a field, by insertion.
std::string busy_log(int downloads) {
    std::string log;
    for (int k = 0; k < downloads; ++k) log += board::sent_line(k % kLists, k * 7 % kEntries);
    return log;
}

e2e::FileTree busy_board(int downloads) {
    e2e::FileTree tree{{"marvolen.ctl", board::settings("3")}, {"LOG.TXT", busy_log(downloads)}};
    for (int list = 0; list < kLists; ++list) {
        std::string text;
        for (int i = 0; i < kEntries; ++i)
            text += board::entry_line(list, i, i % 4 != 0 ? "[000] " : "");
        tree[board::list_path(list)] = text;
    }
    return tree;
}

long counts_on(const e2e::FileTree& tree) {
    long sum = 0;
    for (int list = 0; list < kLists; ++list)
        for (const auto& entry : board::lines_of(tree.at(board::list_path(list))))
            sum += std::max(0, board::counter_of(entry, 3));
    return sum;
}

// The journal's lines but the header, each checked to be one whole line of the shape the
// runs write; a torn one (a write cut short) is counted apart.
struct JournalLines {
    std::vector<std::string> whole;
    int torn = 0;
};

bool is_journal_line(const std::string& text) {
    if (text.size() < 22 || text.substr(text.size() - 2) != "\r\n" || text[4] != '-' ||
        text[10] != 'T' || text[19] != 'Z' || text.substr(20, 8) != ",LOG.TXT")
        return false;
    int commas = 0;
    for (char c : text) commas += c == ',';
    return commas == 6 && (text.ends_with(",in place\r\n") || text.ends_with(",inserted\r\n"));
}

JournalLines journal_lines(const std::string& journal) {
    JournalLines lines;
    for (const auto& text : board::lines_of(journal)) {
        if (text == kHeader) continue;
        if (is_journal_line(text))
            lines.whole.push_back(text);
        else
            ++lines.torn;
    }
    return lines;
}

// The offset field of a journal line.
long offset_of(const std::string& text) {
    const std::size_t at = text.find(',', 21) + 1;
    return std::stol(text.substr(at, text.find(',', at) - at));
}

// Two runs at once append to one journal: no line mixed into another, none lost; without
// --once each counts every line of the log, so each offset stands twice.
TEST(JournalLines, TwoRunsAtOnce) {
    const int downloads = e2e::wine_mode() ? 100 : 2000;
    e2e::ScratchDir dir("marvolen-journal-at-once");
    const e2e::FileTree before = busy_board(downloads);
    e2e::write_tree(dir.path(), before);
    std::vector<std::unique_ptr<e2e::Process>> runs;
    for (int run = 0; run < 2; ++run)
        runs.push_back(std::make_unique<e2e::Process>(
            e2e::Launch{dir.path(), {"--journal", "j.csv"}, {}}));
    for (auto& run : runs) {
        const e2e::Finished end = run->finish();
        EXPECT_EQ(end.exit_code, 0) << end.err;
        EXPECT_EQ(end.err, "");
    }
    const e2e::FileTree after = e2e::read_tree(dir.path());
    const std::string journal = after.at("j.csv");
    ASSERT_TRUE(journal.starts_with(kHeader));
    const JournalLines lines = journal_lines(journal);
    EXPECT_EQ(lines.torn, 0);
    EXPECT_EQ(static_cast<long>(lines.whole.size()), 2L * downloads);
    EXPECT_EQ(counts_on(after), 2L * downloads);
    std::map<long, int> offsets;
    for (const auto& text : lines.whole) ++offsets[offset_of(text)];
    EXPECT_EQ(static_cast<int>(offsets.size()), downloads);
    for (const auto& [offset, times] : offsets) EXPECT_EQ(times, 2) << "offset " << offset;
}

// A write of the journal that fails, at every write of a run in turn (the lists' own writes
// among them): the run stops with the note at the first journal line it cannot write, and
// the counts stand one ahead of the journal at most.
TEST(JournalLines, AWriteThatFails) {
    const int downloads = 12;
    const e2e::FileTree board_files = busy_board(downloads);
    int journal_failures = 0;
    for (int nth = 1; nth <= 40; ++nth) {
        SCOPED_TRACE("write " + std::to_string(nth) + " fails");
        e2e::ScratchDir dir("marvolen-journal-fault");
        e2e::write_tree(dir.path(), board_files);
        e2e::Launch launch{dir.path(), {"--journal", "j.csv"}, {}};
        launch.faulty = true;
        launch.env = {{"MARVOLEN_FAULT", "write:" + std::to_string(nth)}};
        const e2e::Finished end = e2e::Process(launch).finish();
        const e2e::FileTree after = e2e::read_tree(dir.path());
        const JournalLines lines = journal_lines(after.at("j.csv"));
        const long counts = counts_on(after);
        EXPECT_EQ(lines.torn, 0);
        if (end.exit_code == 1) {
            ++journal_failures;
            EXPECT_EQ(end.err, messages::journal_not_written("j.csv"));
            EXPECT_EQ(counts, static_cast<long>(lines.whole.size()) + 1);
        } else {
            EXPECT_EQ(end.exit_code, 0) << end.err;
            EXPECT_EQ(counts, static_cast<long>(lines.whole.size()));
        }
    }
    EXPECT_EQ(journal_failures, downloads);
}

// The journal on a file system that fills up: a small tmpfs of its own, in a mount namespace
// of the run's own. The lists are elsewhere and have room.
TEST(JournalLines, AFullDisk) {
    if (e2e::posix_only_test()) GTEST_SKIP() << "a tmpfs on the POSIX host";
    const int downloads = 400;
    e2e::ScratchDir dir("marvolen-journal-full");
    e2e::ScratchDir outputs("marvolen-journal-full-out");
    e2e::write_tree(dir.path(), busy_board(downloads));
    fs::create_directory(dir.path() / "J");

    std::string env = "env -i PATH=/usr/bin:/bin";
    for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char* v = std::getenv(keep)) env += std::string(" ") + keep + "='" + v + "'";
    const std::string journal_dir = dir.string() + "/J";
    const std::string inner = "mount -t tmpfs -o size=8k tmpfs " + journal_dir +
                              " || exit 99; " + e2e::binary_path(false) +
                              " --journal J/j.csv >" + outputs.string() + "/out 2>" +
                              outputs.string() + "/err; status=$?; cp J/j.csv " +
                              outputs.string() + "/j.csv; exit $status";
    const std::string command = "cd " + dir.string() + " && " + env +
                                " unshare -m --propagation private sh -c '" + inner +
                                "' 2>/dev/null";
    const int status = std::system(command.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 99 || !fs::exists(outputs.path() / "err"))
        GTEST_SKIP() << "no tmpfs mount on this host";
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(e2e::read_file(outputs.path() / "err"), messages::journal_not_written("J/j.csv"));
    const std::string journal = e2e::read_file(outputs.path() / "j.csv");
    const JournalLines lines = journal_lines(journal);
    EXPECT_LE(journal.size(), 8192u);
    EXPECT_LE(lines.torn, 1) << "a line cut short by the full disk, at the end";
    EXPECT_LT(static_cast<long>(lines.whole.size()), downloads);
    EXPECT_EQ(counts_on(e2e::read_tree(dir.path())), static_cast<long>(lines.whole.size()) + 1);
}

// A run killed at any moment: its counts and its journal lines agree but for the one count
// in hand, and the journal holds whole lines but that one. The board lives on through the
// kills.
TEST(JournalLines, AKilledRun) {
    if (e2e::posix_only_test()) GTEST_SKIP() << "SIGKILL on the POSIX host";
    constexpr int kKills = 15;
    const int downloads = 3000;
    e2e::ScratchDir dir("marvolen-journal-kill");
    e2e::write_tree(dir.path(), busy_board(downloads));
    const std::vector<std::string> args = {"--journal", "j.csv"};
    // The first run inserts the fields that the runs after it raise in place.
    e2e::full_run(dir.path(), args);
    const auto whole_run = e2e::full_run(dir.path(), args);
    std::mt19937 random(27);
    std::uniform_int_distribution<long> moment(0, whole_run.count());
    int killed = 0;
    int torn = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        const e2e::FileTree before = e2e::read_tree(dir.path());
        const auto end =
            e2e::run_and_kill(dir.path(), args, std::chrono::microseconds(moment(random)));
        killed += end == e2e::RunEnd::killed;
        const e2e::FileTree after = e2e::read_tree(dir.path());
        const JournalLines was = journal_lines(before.at("j.csv"));
        const JournalLines is = journal_lines(after.at("j.csv"));
        // A kill may cut the line in hand short where its write crosses a page of the file;
        // the next run ends it, and it stands as one damaged line.
        const int new_torn = is.torn - was.torn;
        ASSERT_LE(new_torn, 1);
        torn += new_torn;
        const long new_lines = static_cast<long>(is.whole.size() - was.whole.size());
        const long new_counts = counts_on(after) - counts_on(before);
        EXPECT_GE(new_counts, new_lines);
        EXPECT_LE(new_counts, new_lines + 1);
        if (new_torn == 1) {
            EXPECT_EQ(new_counts, new_lines + 1);
        }
    }
    std::printf("[ journal ] %d of %d runs killed before their end, %d journal lines cut short\n",
                killed, kKills, torn);
}

}  // namespace
