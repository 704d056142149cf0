// --once: each download line of a log counted once over all runs. One board lives through
// several runs; between them its logs grow, are replaced, cut or rewritten, and marvolen.pos
// is taken away or spoilt.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "harness.h"
#include "scratch_dir.h"
#include "text/messages.h"

namespace fs = std::filesystem;

namespace {

namespace messages = marvolen::messages;
using e2e::Case;
using e2e::dos;

const std::string kList = "C/FILES/FILES.BBS";
const std::string kFoo = "Sent C:\\FILES\\FOO.ZIP\r\n";
const std::string kBar = "Sent C:\\FILES\\BAR.ZIP\r\n";

std::string two_digits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// The list with FOO.ZIP and BAR.ZIP at these counts.
std::string list(int foo, int bar) {
    return dos({"FOO.ZIP      [" + two_digits(foo) + "] Foo",
                "BAR.ZIP      [" + two_digits(bar) + "] Bar"});
}
std::string foo(int n) { return "FOO.ZIP      [" + two_digits(n) + "] Foo\n"; }
std::string bar(int n) { return "BAR.ZIP      [" + two_digits(n) + "] Bar\n"; }

std::string scan(const std::string& log, const std::string& printed) {
    return messages::reading_log(log) + printed + "\n\n";
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A board in a directory of its own that lives through the runs of one test. A log that grows
// is written whole each time, over the same file: it keeps its inode, as a log the mailer
// appends to does.
class OnceBoard {
public:
    explicit OnceBoard(std::string second_log = "geen") : second_log_(std::move(second_log)) {}

    const fs::path& path() const { return dir_.path(); }

    // One run: `files` written first, then the run, which must print `out` behind the banner
    // and leave the list as `list_after` says (empty: unchanged).
    void run(const std::string& name, e2e::FileTree files, const std::string& out,
             const std::string& list_after = "", std::vector<std::string> args = {"--once"},
             const std::string& err = "") {
        Case c;
        c.name = name;
        c.args = std::move(args);
        c.env = {{"MARVOLEN_DRIVE_C", "@DIR@/C"}};
        c.files = std::move(files);
        if (first_) {
            c.files.emplace("marvolen.ctl",
                            e2e::ctl("LOG1.TXT", second_log_, "[", "]", "2", "PATHS.LST",
                                     "Geen beschrijving", "AREAS.LST"));
            c.files.emplace(kList, list(10, 20));
        }
        first_ = false;
        c.expected_stdout = e2e::kBanner + out;
        c.expected_stderr = err;
        if (!list_after.empty()) c.changed[kList] = list_after;
        bool dry = false, once = false;
        for (const auto& a : c.args) {
            dry = dry || a == "-n" || a == "--dry-run";
            once = once || a == "--once";
        }
        // Its bytes name the logs' inodes; the format has a test of its own.
        if (once && !dry) c.any_bytes = {"marvolen.pos"};
        e2e::expect_case_in(c, path());
    }

    // A log rotated as a sysop does it: moved aside, a new file in its place at the next run.
    void move_aside(const std::string& log, const std::string& aside) {
        fs::rename(path() / log, path() / aside);
    }

private:
    e2e::ScratchDir dir_{"marvolen-once"};
    std::string second_log_;
    bool first_ = true;
};

TEST(Once, AppendedLinesAreCountedOnce) {
    OnceBoard board;
    const std::string log = kFoo + kBar;
    board.run("first run: no state, from the start", {{"LOG1.TXT", log}},
              scan("LOG1.TXT", foo(11) + bar(21)), list(11, 21));
    board.run("nothing new", {}, scan("LOG1.TXT", ""));
    const std::string grown = log + "12:00 geen download\r\n" + kFoo;
    board.run("an appended line", {{"LOG1.TXT", grown}}, scan("LOG1.TXT", foo(12)), list(12, 21));
    // Without --once the log is read from the start, as always, and the state is left alone.
    board.run("without --once", {}, scan("LOG1.TXT", foo(13) + bar(22) + foo(14)), list(14, 22),
              {});
    board.run("--once after a plain run", {}, scan("LOG1.TXT", ""));
    board.run("two more lines", {{"LOG1.TXT", grown + kBar + kBar}},
              scan("LOG1.TXT", bar(23) + bar(24)), list(14, 24));
}

// Lines longer than a piece are read ahead to their ends, and a log of them spans many of the
// reader's blocks: what is recorded as counted is still exactly the bytes before the offset,
// so the next run goes on from there.
TEST(Once, ALogOfLongLinesGoesOnFromItsOffset) {
    OnceBoard board;
    std::string log = kFoo;
    for (int i = 0; i < 1500; ++i)
        log += "12:00 geen download " + std::string(180 + i % 97, 'x') + "\r\n";
    board.run("first run", {{"LOG1.TXT", log}}, scan("LOG1.TXT", foo(11)), list(11, 20));
    board.run("one line more", {{"LOG1.TXT", log + kBar}}, scan("LOG1.TXT", bar(21)),
              list(11, 21));
}

// The new log begins with the very bytes the old one had: only its identity tells it apart.
// The old file, under its new name, is read on from where the last run left it, then the new
// log from its start; the next run reads only the new log.
TEST(Once, ARotatedLogsOldFileIsReadOnThenTheNewLogFromItsStart) {
    OnceBoard board;
    const std::string log = kFoo + kBar;
    board.run("first run", {{"LOG1.TXT", log}}, scan("LOG1.TXT", foo(11) + bar(21)), list(11, 21));
    // A line more before the log is moved aside; a dry run lays it out (and sees it).
    board.run("a dry run over a line more", {{"LOG1.TXT", log + kBar}}, scan("LOG1.TXT", bar(22)),
              "", {"--dry-run", "--once"},
              messages::would_change("C:\\FILES\\FILES.BBS", 1) + messages::would_change_total(1, 1));
    board.move_aside("LOG1.TXT", "LOG1.OLD");
    board.run("a new file with the old bytes and one more line", {{"LOG1.TXT", log + kFoo}},
              scan("LOG1.OLD", bar(22)) + scan("LOG1.TXT", foo(12) + bar(23) + foo(13)),
              list(13, 23));
    board.run("then only what is appended", {{"LOG1.TXT", log + kFoo + kBar}},
              scan("LOG1.TXT", bar(24)), list(13, 24));
}

TEST(Once, AShorterLogIsReadFromItsStart) {
    OnceBoard board;
    board.run("first run", {{"LOG1.TXT", kFoo + kBar + kFoo}},
              scan("LOG1.TXT", foo(11) + bar(21) + foo(12)), list(12, 21));
    board.run("cut to one line in place", {{"LOG1.TXT", kBar}}, scan("LOG1.TXT", bar(22)),
              list(12, 22));
    board.run("emptied", {{"LOG1.TXT", ""}}, scan("LOG1.TXT", ""));
    board.run("a line in the emptied log", {{"LOG1.TXT", kFoo}}, scan("LOG1.TXT", foo(13)),
              list(13, 22));
}

// The same file, as long or longer, with other bytes before the point counted to.
TEST(Once, ALogRewrittenInPlaceIsReadFromItsStart) {
    OnceBoard board;
    board.run("first run", {{"LOG1.TXT", kFoo + kBar}}, scan("LOG1.TXT", foo(11) + bar(21)),
              list(11, 21));
    board.run("the same size, the lines swapped", {{"LOG1.TXT", kBar + kFoo}},
              scan("LOG1.TXT", bar(22) + foo(12)), list(12, 22));
    board.run("the same size, unchanged", {{"LOG1.TXT", kBar + kFoo}}, scan("LOG1.TXT", ""));
    // One digit of a line that names no download, and a line more.
    board.run("a time changed before the point",
              {{"LOG1.TXT", "12:00 start\r\n" + kFoo}}, scan("LOG1.TXT", foo(13)), list(13, 22));
    board.run("a time changed before the point, longer",
              {{"LOG1.TXT", "12:01 start\r\n" + kFoo + kBar}},
              scan("LOG1.TXT", foo(14) + bar(23)), list(14, 23));
}

// The mailer may be writing the last line: without its line end it waits for the next run.
TEST(Once, AnUnfinishedLastLineWaitsForItsLineEnd) {
    OnceBoard board;
    const std::string unfinished = kFoo + "Sent C:\\FILES\\BAR.ZIP";
    board.run("the last line has no line end", {{"LOG1.TXT", unfinished}},
              scan("LOG1.TXT", foo(11)), list(11, 20));
    board.run("still none", {}, scan("LOG1.TXT", ""));
    board.run("a lone CR is no line end yet", {{"LOG1.TXT", unfinished + "\r"}},
              scan("LOG1.TXT", ""));
    board.run("the line end has come", {{"LOG1.TXT", unfinished + "\r\n"}},
              scan("LOG1.TXT", bar(21)), list(11, 21));
    board.run("counted once", {}, scan("LOG1.TXT", ""));
    board.run("an LF alone ends a line",
              {{"LOG1.TXT", unfinished + "\r\n" + "Sent C:\\FILES\\FOO.ZIP\n"}},
              scan("LOG1.TXT", foo(12)), list(12, 21));

    // Without --once the unfinished line is counted, as always.
    Case plain;
    plain.name = "without --once";
    plain.env = {{"MARVOLEN_DRIVE_C", "@DIR@/C"}};
    plain.files = {{"marvolen.ctl", e2e::ctl("LOG1.TXT", "geen", "[", "]", "2", "PATHS.LST",
                                             "Geen beschrijving", "AREAS.LST")},
                   {kList, list(10, 20)},
                   {"LOG1.TXT", unfinished}};
    plain.expected_stdout = e2e::kBanner + scan("LOG1.TXT", foo(11) + bar(21));
    plain.changed = {{kList, list(11, 21)}};
    e2e::expect_case(plain);
}

TEST(Once, WithoutItsStateFileTheLogIsReadFromItsStart) {
    OnceBoard board;
    board.run("first run", {{"LOG1.TXT", kFoo + kBar}}, scan("LOG1.TXT", foo(11) + bar(21)),
              list(11, 21));
    fs::remove(board.path() / "marvolen.pos");
    board.run("marvolen.pos removed", {}, scan("LOG1.TXT", foo(12) + bar(22)), list(12, 22));
    board.run("and made again", {}, scan("LOG1.TXT", ""));
}

// A spoilt state file is said so and set aside: every log from its start, and the file made
// anew. A readable record of another file, or an empty file, is no fault.
TEST(Once, ACorruptStateFileMeansFromTheStart) {
    struct Row {
        std::string name;
        std::string state;
        bool unreadable;
        std::string note = "";
    };
    const std::string some_record =
        "00000000000000fe 0000000000001234 00000000000000000024 0123456789abcdef LOG1.TXT";
    const Row rows[] = {
        {"words", "dit is geen stand\r\n", true},
        {"a letter in the offset",
         "00000000000000fe 0000000000001234 0000000000000000002x 0123456789abcdef LOG1.TXT\r\n",
         true},
        {"capital hex digits",
         "00000000000000FE 0000000000001234 00000000000000000024 0123456789ABCDEF LOG1.TXT\r\n",
         true},
        {"a record without its line end", some_record, true},
        {"a record without a log name",
         "00000000000000fe 0000000000001234 00000000000000000024 0123456789abcdef\r\n", true},
        {"binary bytes", std::string("\0\x01\xff\r\n", 5), true},
        // More than a 64-bit offset holds: the log is read from its start, never from a
        // wrapped-round offset.
        {"a 20-digit offset",
         "00000000000000fe 0000000000001234 99999999999999999999 0123456789abcdef LOG1.TXT\r\n",
         true},
        {"one past the largest offset",
         "00000000000000fe 0000000000001234 09223372036854775808 0123456789abcdef LOG1.TXT\r\n",
         true},
        {"more than a mebibyte of comment lines",
         [] {
             std::string big;
             while (big.size() <= 1024 * 1024) big += "; een regel commentaar\r\n";
             return big;
         }(),
         true},
        // LOG1.TXT stood for another file, which is not there any more.
        {"a record of another file", some_record + "\r\n", false,
         messages::old_log_lost("LOG1.TXT", 24)},
        {"an empty file", "", false},
        {"the header alone", "; marvolen --once\r\n", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OnceBoard board;
        const std::string note =
            row.unreadable ? std::string(messages::kPositionsUnreadable) : row.note;
        board.run(row.name, {{"LOG1.TXT", kFoo + kBar}, {"marvolen.pos", row.state}},
                  scan("LOG1.TXT", foo(11) + bar(21)), list(11, 21), {"--once"}, note);
        board.run(row.name + ", made anew", {}, scan("LOG1.TXT", ""));
    }
}

// A kill while the new state file was written leaves marvolen.pos.tmp; the next run removes it.
// A dry run leaves it too.
TEST(Once, AStaleTemporaryStateFileIsRemoved) {
    OnceBoard board;
    board.run("first run", {{"LOG1.TXT", kFoo}}, scan("LOG1.TXT", foo(11)), list(11, 20));
    const std::string stale = "half a state file";
    board.run("dry run", {{"marvolen.pos.tmp", stale}}, scan("LOG1.TXT", ""), "",
              {"--dry-run", "--once"}, messages::would_change_total(0, 0));
    {
        Case c;
        c.name = "the stale file is gone";
        c.args = {"--once"};
        c.env = {{"MARVOLEN_DRIVE_C", "@DIR@/C"}};
        c.files = {{"LOG1.TXT", kFoo + kBar}};
        c.expected_stdout = e2e::kBanner + scan("LOG1.TXT", bar(21));
        c.changed = {{kList, list(11, 21)}};
        c.any_bytes = {"marvolen.pos"};
        c.gone = {"marvolen.pos.tmp"};
        e2e::expect_case_in(c, board.path());
    }
}

// A dry run starts where a real run would, and writes no state.
TEST(Once, ADryRunReadsTheStateAndWritesNone) {
    OnceBoard board;
    board.run("first run", {{"LOG1.TXT", kFoo + kBar}}, scan("LOG1.TXT", foo(11) + bar(21)),
              list(11, 21));
    const std::string grown = kFoo + kBar + kBar + kFoo;
    const std::string transcript = scan("LOG1.TXT", bar(22) + foo(12));
    const std::string would = messages::would_change("C:\\FILES\\FILES.BBS", 2) +
                              messages::would_change_total(1, 2);
    board.run("dry run over the appended lines", {{"LOG1.TXT", grown}}, transcript, "",
              {"--dry-run", "--once"}, would);
    board.run("dry run again: the same", {}, transcript, "", {"-n", "--once"}, would);
    board.run("the real run", {}, transcript, list(12, 22));
}

TEST(Once, BothLogs) {
    OnceBoard board("LOG2.TXT");
    const std::string one = kFoo, two = kBar + kBar;
    board.run("first run", {{"LOG1.TXT", one}, {"LOG2.TXT", two}},
              scan("LOG1.TXT", foo(11)) + scan("LOG2.TXT", bar(21) + bar(22)), list(11, 22));
    board.run("both grow", {{"LOG1.TXT", one + kBar}, {"LOG2.TXT", two + kFoo}},
              scan("LOG1.TXT", bar(23)) + scan("LOG2.TXT", foo(12)), list(12, 23));
    board.move_aside("LOG2.TXT", "LOG2.OLD");
    board.run("the second rotated", {{"LOG2.TXT", kFoo}},
              scan("LOG1.TXT", "") + scan("LOG2.OLD", "") + scan("LOG2.TXT", foo(13)),
              list(13, 23));
    board.run("the first cut", {{"LOG1.TXT", kFoo}},
              scan("LOG1.TXT", foo(14)) + scan("LOG2.TXT", ""), list(14, 23));
}

// Two names of one file are one log: it is read once, and standard error says why the second
// is not. A new spelling of line 1 goes on where the old one was.
TEST(Once, ALogUnderTwoNamesIsReadOnce) {
    struct Row {
        std::string name;
        std::string second;
        std::vector<std::pair<std::string, std::string>> links;
        bool posix_only;
    };
    const Row rows[] = {
        {"the case changed", "log1.txt", {}, false},
        {"through the current directory", ".\\LOG1.TXT", {}, false},
        {"a mapped drive", "D:\\LOG1.TXT", {}, false},
        {"a symbolic link", "LINK.TXT", {{"LINK.TXT", "LOG1.TXT"}}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Case c;
        c.name = row.name;
        c.args = {"--once"};
        c.env = {{"MARVOLEN_DRIVE_C", "@DIR@/C"}, {"MARVOLEN_DRIVE_D", "@DIR@"}};
        c.files = {{"marvolen.ctl", e2e::ctl("LOG1.TXT", row.second, "[", "]", "2", "PATHS.LST",
                                             "Geen beschrijving", "AREAS.LST")},
                   {kList, list(10, 20)},
                   {"LOG1.TXT", kFoo + kBar}};
        c.links = row.links;
        c.posix_only = row.posix_only;
        c.expected_stdout = e2e::kBanner + scan("LOG1.TXT", foo(11) + bar(21));
        c.expected_stderr = messages::same_log(row.second, "LOG1.TXT");
        c.changed = {{kList, list(11, 21)}};
        c.any_bytes = {"marvolen.pos"};
        e2e::expect_case(c);
    }

    OnceBoard board;
    board.run("first run", {{"LOG1.TXT", kFoo + kBar}}, scan("LOG1.TXT", foo(11) + bar(21)),
              list(11, 21));
    const std::string respelt = e2e::ctl("log1.txt", "geen", "[", "]", "2", "PATHS.LST",
                                         "Geen beschrijving", "AREAS.LST");
    board.run("line 1 in other letters", {{"marvolen.ctl", respelt}, {"LOG1.TXT", kFoo + kBar + kFoo}},
              scan("log1.txt", foo(12)), list(12, 21));
    const std::string state = read_file(board.path() / "marvolen.pos");
    EXPECT_EQ(std::count(state.begin(), state.end(), '\n'), 2) << "one record for the log";
    EXPECT_TRUE(state.ends_with(" log1.txt\r\n")) << e2e::visible(state);
}

// The old file of a rotated log is gone (compressed, removed): standard error says that its
// rest could not be counted, once; the new log is counted from its start.
TEST(Once, ARotatedLogsOldFileThatIsGoneIsSaidSo) {
    OnceBoard board;
    board.run("first run", {{"LOG1.TXT", kFoo}}, scan("LOG1.TXT", foo(11)), list(11, 20));
    board.move_aside("LOG1.TXT", "LOG1.OLD");
    // The new log is made first (here by a dry run's layout), so that it cannot have the old
    // one's inode.
    board.run("a dry run with the new log", {{"LOG1.TXT", kBar}},
              scan("LOG1.OLD", "") + scan("LOG1.TXT", bar(21)), "", {"--dry-run", "--once"},
              messages::would_change("C:\\FILES\\FILES.BBS", 1) + messages::would_change_total(1, 1));
    fs::remove(board.path() / "LOG1.OLD");
    board.run("the old file gone", {}, scan("LOG1.TXT", bar(21)), list(11, 21),
              {"--once"}, messages::old_log_lost("LOG1.TXT", static_cast<std::int64_t>(kFoo.size())));
    board.run("said once", {}, scan("LOG1.TXT", ""));

    // An old file that is there under its identity but holds other bytes is not the one
    // counted: it is passed over the same way.
    board.move_aside("LOG1.TXT", "LOG1.OLD");
    {
        std::ofstream rewritten(board.path() / "LOG1.OLD", std::ios::binary | std::ios::in);
        rewritten << "X";
    }
    board.run("the old file rewritten", {{"LOG1.TXT", kFoo}}, scan("LOG1.TXT", foo(12)),
              list(12, 21), {"--once"},
              messages::old_log_lost("LOG1.TXT", static_cast<std::int64_t>(kBar.size())));
}

std::uint64_t fnv1a(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string hex16(std::uint64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

std::string decimal20(std::uint64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%020llu", static_cast<unsigned long long>(value));
    return text;
}

bool all_of(std::string_view text, std::string_view allowed) {
    return !text.empty() && text.find_first_not_of(allowed) == std::string_view::npos;
}

// Plain text with CR LF: a comment line, then one line a log. Checked against the logs
// themselves: how far each was counted (its unfinished last line not), the hash of those
// bytes, and on POSIX its device and inode.
TEST(Once, TheStateFileIsReadableText) {
    OnceBoard board("LOG2.TXT");
    const std::string log1 = kFoo + "12:00 iets anders\r\n";
    const std::string log2 = kBar + "Sent C:\\FILES\\FO";
    board.run("both logs", {{"LOG1.TXT", log1}, {"LOG2.TXT", log2}},
              scan("LOG1.TXT", foo(11)) + scan("LOG2.TXT", bar(21)), list(11, 21));

    const std::string state = read_file(board.path() / "marvolen.pos");
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < state.size();) {
        std::size_t end = state.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << "a line without CR LF: " << e2e::visible(state);
        lines.push_back(state.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_EQ(lines.size(), 3u) << e2e::visible(state);
    EXPECT_EQ(lines[0].substr(0, 2), "; ");
    const struct {
        std::string name;
        std::uint64_t counted;
    } logs[] = {{"LOG1.TXT", log1.size()}, {"LOG2.TXT", kBar.size()}};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(logs[i].name);
        const std::string& line = lines[i + 1];
        ASSERT_EQ(line.size(), 16 + 1 + 16 + 1 + 20 + 1 + 16 + 1 + logs[i].name.size()) << line;
        const std::string_view view(line);
        EXPECT_TRUE(all_of(view.substr(0, 16), "0123456789abcdef")) << line;
        EXPECT_TRUE(all_of(view.substr(17, 16), "0123456789abcdef")) << line;
        EXPECT_EQ(line.substr(34, 20), decimal20(logs[i].counted));
        const std::string bytes = read_file(board.path() / logs[i].name);
        const std::string_view counted = std::string_view(bytes).substr(0, logs[i].counted);
        EXPECT_EQ(line.substr(55, 16), hex16(fnv1a(counted)));
        EXPECT_EQ(line.substr(72), logs[i].name);
        for (std::size_t blank : {16, 33, 54, 71}) EXPECT_EQ(line[blank], ' ') << blank;
        if (e2e::wine_mode()) continue;  // the identity is Windows' own there
        struct stat st;
        ASSERT_EQ(::stat((board.path() / logs[i].name).c_str(), &st), 0);
        EXPECT_EQ(line.substr(0, 16), hex16(static_cast<std::uint64_t>(st.st_dev)));
        EXPECT_EQ(line.substr(17, 16), hex16(static_cast<std::uint64_t>(st.st_ino)));
    }
}

// A run with --once waits while another holds marvolen.pos, then goes on with what that one
// left. The lock is taken here as another run takes it.
TEST(Once, ARunWaitsForTheStateFileLock) {
    if (e2e::posix_only_test()) GTEST_SKIP() << "flock from the test's side";
    OnceBoard board;
    board.run("first run", {{"LOG1.TXT", kFoo}}, scan("LOG1.TXT", foo(11)), list(11, 20));

    int fd = ::open((board.path() / "marvolen.pos").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    std::atomic<bool> done{false};
    std::thread waiting([&] {
        board.run("a run that had to wait", {{"LOG1.TXT", kFoo + kBar}}, scan("LOG1.TXT", bar(21)),
                  list(11, 21));
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const bool finished_while_locked = done;
    const std::string list_while_locked = read_file(board.path() / kList);
    ::flock(fd, LOCK_UN);
    ::close(fd);
    waiting.join();
    EXPECT_FALSE(finished_while_locked);
    EXPECT_EQ(list_while_locked, list(11, 20));
}

}  // namespace
