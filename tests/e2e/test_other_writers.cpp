// Programs that take no lock (an upload processor, an editor, a tool that rewrites the list)
// change a list while a run works on it. The run is held at its last moment before it changes
// the list (before the rename of its copy, before the write-back of a counter), the other
// program changes the list there, and the run must see it and do its work again on what the
// list holds now: the list ends as a run on the changed list leaves it, the other program's
// change kept, the download counted once, and a list put in its place by a rename never gets
// the old one's content.
#include <gtest/gtest.h>

#include <csignal>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "board.h"
#include "file_tree.h"
#include "harness.h"
#include "process.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;
namespace board = e2e::board;

namespace {

constexpr int kEntries = 30;
const std::string kList = board::list_path(0);
const std::string kKept = "FILES/L0/OLD.BBS";  // a second name of the list the run began with

// What a run does to the list, and the moment it is held at.
struct Work {
    std::string name;
    std::vector<std::string> args;
    std::string pause;
    std::string field;  // of every entry, before the run
    std::string log = board::sent_line(0, 7);
    bool old_list = false;  // last changed an hour ago: old enough to be indexed
    int lists = 1;          // list 1, when there are two, is untouched by the other program
};

// A name that only the other program's change gives an entry, downloaded last: an index of the
// list as it was does not have it.
const std::string kRenamedEntry = "F00099.ZIP";
const std::string kRenamedDownload = "12:00 Sent " + board::dos_dir(0) + kRenamedEntry + "\r\n";

// A file the list does not hold: looking for it reads the list whole, and on a list old enough
// to be indexed the download behind it finds its line through the index.
const std::string kMissThenHit = "12:00 Sent " + board::dos_dir(0) + "NIETS.ZIP\r\n" +
                                 board::sent_line(0, 7) + kRenamedDownload;

// The same, with the list let go for a download in another list and taken again: the run then
// knows the list by the host's change reports, and asks for no file times before the write.
const std::string kMissElsewhereThenHit = "12:00 Sent " + board::dos_dir(0) + "NIETS.ZIP\r\n" +
                                          board::sent_line(1, 3) + board::sent_line(0, 7) +
                                          kRenamedDownload;

const Work kWorks[] = {
    {"a first counter inserted", {}, "replace:1", ""},
    {"all", {"all"}, "replace:1", ""},
    {"a counter raised in place", {}, "write_back:1", "[05] "},
    {"a counter raised in place through the index", {}, "write_back:1", "[05] ", kMissThenHit,
     true},
    {"a counter raised in place in a list taken again", {}, "write_back:2", "[05] ",
     kMissElsewhereThenHit, true, 2},
};

e2e::FileTree board_for(const Work& work) {
    e2e::FileTree tree{{"marvolen.ctl", board::settings()},
                       {"AREAS.LST", board::area_list(work.lists)},
                       {"LOG.TXT", work.log},
                       {kList, board::list_text(0, kEntries, work.field)}};
    if (work.lists > 1) tree[board::list_path(1)] = board::list_text(1, kEntries, work.field);
    return tree;
}

std::int64_t changed_ns(const fs::path& file) {
    struct stat st;
    if (::stat(file.c_str(), &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// Writes `bytes` at `offset` of the file itself (no new file), as an editor that saves in
// place does. A change of the same size made within the file system's timestamp tick of the
// run's reading cannot be told from no change at all; the write is made again until the
// file's time has moved on.
void write_in_place(const fs::path& file, std::int64_t offset, const std::string& bytes,
                    bool truncate) {
    const std::int64_t before = changed_ns(file);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        int fd = ::open(file.c_str(), O_WRONLY | (truncate ? O_TRUNC : 0));
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), offset),
                  static_cast<ssize_t>(bytes.size()));
        ::close(fd);
        if (changed_ns(file) != before) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    FAIL() << "the file's time never moved on";
}

struct Change {
    std::string name;
    // The list's content afterwards, from its content before.
    std::function<std::string(const std::string&)> result;
    // Makes the change on disk, the way such a program does.
    std::function<void(const fs::path& dir, const std::string& list_before)> make;
    bool renames = false;  // a new file takes the list's name; the old one must stay as it was
};

const std::string kUpload = "NEWUP.ZIP    Net binnen, nog niet gekeurd\r\n";
const std::string kHeader = "; Bestanden van de week\r\n";

std::string with_edit(std::string list) {
    // The description of entry 7 itself, the same number of bytes.
    std::size_t at = list.find("Entry 7 of list 0");
    return list.replace(at, 17, "Entry 7 of list Z");
}

std::string with_header(const std::string& list) { return kHeader + list; }

// Entries 7 and 8 change places: the same bytes, the same size, entry 7's line elsewhere.
struct SwappedLines {
    std::size_t at;
    std::string lines;
};
SwappedLines swapped_lines(const std::string& list) {
    const std::size_t seven = list.find("\n" + board::entry_name(7)) + 1;
    const std::size_t eight = list.find("\r\n", seven) + 2;
    const std::size_t after = list.find("\r\n", eight) + 2;
    return {seven, list.substr(eight, after - eight) + list.substr(seven, eight - seven)};
}

// Entry 8 takes another name of the same length, in place.
std::size_t entry_eight(const std::string& list) {
    return list.find("\n" + board::entry_name(8)) + 1;
}
std::string with_entry_renamed(std::string list) {
    return list.replace(entry_eight(list), kRenamedEntry.size(), kRenamedEntry);
}

std::string with_lines_swapped(std::string list) {
    const SwappedLines swap = swapped_lines(list);
    return list.replace(swap.at, swap.lines.size(), swap.lines);
}

std::vector<Change> changes() {
    return {
        {"a line appended", [](const std::string& list) { return list + kUpload; },
         [](const fs::path& dir, const std::string& list) {
             write_in_place(dir / kList, static_cast<std::int64_t>(list.size()), kUpload, false);
         }},
        {"the entry's line edited in place", with_edit,
         [](const fs::path& dir, const std::string& list) {
             std::string edited = with_edit(list);
             std::size_t at = list.find("Entry 7 of list 0");
             write_in_place(dir / kList, static_cast<std::int64_t>(at), edited.substr(at, 17),
                            false);
         }},
        {"two entry lines swapped in place, the size kept", with_lines_swapped,
         [](const fs::path& dir, const std::string& list) {
             const SwappedLines swap = swapped_lines(list);
             write_in_place(dir / kList, static_cast<std::int64_t>(swap.at), swap.lines, false);
         }},
        {"an entry renamed in place, the size kept", with_entry_renamed,
         [](const fs::path& dir, const std::string& list) {
             write_in_place(dir / kList, static_cast<std::int64_t>(entry_eight(list)),
                            kRenamedEntry, false);
         }},
        {"rewritten in place with a header line", with_header,
         [](const fs::path& dir, const std::string& list) {
             write_in_place(dir / kList, 0, with_header(list), true);
         }},
        {"replaced by a new file renamed over it", with_header,
         [](const fs::path& dir, const std::string& list) {
             e2e::write_file(dir / "FILES/L0/NEW.TMP", with_header(list));
             fs::rename(dir / "FILES/L0/NEW.TMP", dir / kList);
         },
         true},
    };
}

// The run on the list as the other program left it, without interference: what the run that
// was interfered with must leave and print.
e2e::Finished undisturbed(const Work& work, const std::string& changed_list, e2e::FileTree& after) {
    e2e::ScratchDir dir("marvolen-undisturbed");
    e2e::FileTree tree = board_for(work);
    tree[kList] = changed_list;
    e2e::write_tree(dir.path(), tree);
    e2e::Finished end = e2e::Process(e2e::Launch{dir.path(), work.args, {}}).finish();
    after = e2e::read_tree(dir.path());
    return end;
}

void expect_as_undisturbed(const Work& work, const std::string& changed_list,
                           const e2e::Finished& end, const fs::path& dir) {
    e2e::FileTree want_tree;
    const e2e::Finished want = undisturbed(work, changed_list, want_tree);
    EXPECT_EQ(end.exit_code, want.exit_code);
    EXPECT_EQ(e2e::visible(end.out), e2e::visible(want.out));
    EXPECT_EQ(end.err, "");
    const std::string got = e2e::read_file(dir / kList);
    EXPECT_TRUE(got == want_tree[kList]) << e2e::describe_difference(got, want_tree[kList]);
    EXPECT_FALSE(fs::exists(dir / board::backup_path(0)));
}

// The change made while the run is held at its pause point; the run may start with signals
// blocked that its parent blocked.
void change_inside_the_window(const Work& work, const Change& change,
                              const std::vector<int>& blocked_signals = {}) {
    SCOPED_TRACE(work.name + ", " + change.name);
    e2e::ScratchDir dir("marvolen-writer");
    const e2e::FileTree before = board_for(work);
    e2e::write_tree(dir.path(), before);
    if (work.old_list)
        fs::last_write_time(dir.path() / kList,
                            fs::file_time_type::clock::now() - std::chrono::hours(1));
    fs::create_hard_link(dir.path() / kList, dir.path() / kKept);
    e2e::Launch launch{dir.path(), work.args, {}};
    launch.blocked_signals = blocked_signals;
    e2e::Pause pause(dir.path(), work.pause);
    pause.add_to(launch);
    e2e::Process run(launch);
    ASSERT_TRUE(pause.reached());
    // The run holds the list it read; a change by a program that takes no lock.
    const std::string list_now = e2e::read_file(dir.path() / kList);
    change.make(dir.path(), list_now);
    pause.release();
    const e2e::Finished end = run.finish();
    expect_as_undisturbed(work, change.result(list_now), end, dir.path());
    if (change.renames) {
        EXPECT_EQ(e2e::read_file(dir.path() / kKept), list_now)
            << "the file that lost the name was written";
    }
}

TEST(OtherWriters, AChangeInsideTheWindowIsKeptAndTheWorkDoneAgain) {
    for (const Work& work : kWorks)
        for (const Change& change : changes()) change_inside_the_window(work, change);
}

// The host's change reports of a list taken again come as a signal; a run whose parent blocked
// that signal must still get them.
TEST(OtherWriters, TheChangeReportsComeWhenTheParentBlockedTheirSignal) {
    if (e2e::posix_only_test()) GTEST_SKIP() << "the change reports of Linux";
    const Work& work = kWorks[std::size(kWorks) - 1];
    ASSERT_EQ(work.pause, "write_back:2") << "the list taken again";
    for (const Change& change : changes()) change_inside_the_window(work, change, {SIGIO});
}

// A program that keeps the list open after writing it is reported by nothing until it closes
// it. Here the list, which the run knows by the change reports, gets a header line in front
// while the run is held before its write-back, and stays open until the run is done: the size
// it took, and the entry's line moved off its offset, must both show the change.
TEST(OtherWriters, AChangeByAProgramThatKeepsTheListOpenIsSeen) {
    if (e2e::posix_only_test()) GTEST_SKIP() << "the change reports of Linux";
    const Work& work = kWorks[std::size(kWorks) - 1];
    ASSERT_EQ(work.pause, "write_back:2") << "the list taken again";
    e2e::ScratchDir dir("marvolen-writer");
    e2e::write_tree(dir.path(), board_for(work));
    fs::last_write_time(dir.path() / kList,
                        fs::file_time_type::clock::now() - std::chrono::hours(1));
    e2e::Launch launch{dir.path(), work.args, {}};
    e2e::Pause pause(dir.path(), work.pause);
    pause.add_to(launch);
    e2e::Process run(launch);
    ASSERT_TRUE(pause.reached());
    const std::string list_now = e2e::read_file(dir.path() / kList);
    const int open_list = ::open((dir.path() / kList).c_str(), O_WRONLY);
    ASSERT_GE(open_list, 0);
    const std::string changed = with_header(list_now);
    ASSERT_EQ(::pwrite(open_list, changed.data(), changed.size(), 0),
              static_cast<ssize_t>(changed.size()));
    pause.release();
    const e2e::Finished end = run.finish();
    ::close(open_list);
    expect_as_undisturbed(work, changed, end, dir.path());
}

// A list replaced while the run waits for its lock: the run has opened the old file and takes
// its lock once the holder lets go, then finds the name standing for another file and works on
// that one.
TEST(OtherWriters, AListReplacedWhileTheRunWaitsForItsLock) {
    if (e2e::posix_only_test()) GTEST_SKIP() << "flock is the lock of the POSIX build";
    for (const Work& work : kWorks) {
        SCOPED_TRACE(work.name);
        e2e::ScratchDir dir("marvolen-writer");
        const e2e::FileTree before = board_for(work);
        e2e::write_tree(dir.path(), before);
        const fs::path list = dir.path() / kList;
        fs::create_hard_link(list, dir.path() / kKept);
        const int held = ::open(list.c_str(), O_RDWR);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        e2e::Process run(e2e::Launch{dir.path(), work.args, {}});
        EXPECT_TRUE(e2e::wait_until([&] { return e2e::holds_open(run.pid(), list); }));
        e2e::write_file(dir.path() / "FILES/L0/NEW.TMP", with_header(before.at(kList)));
        fs::rename(dir.path() / "FILES/L0/NEW.TMP", list);
        ::close(held);
        const e2e::Finished end = run.finish();
        expect_as_undisturbed(work, with_header(before.at(kList)), end, dir.path());
        EXPECT_EQ(e2e::read_file(dir.path() / kKept), before.at(kList))
            << "the file that lost the name was written";
    }
}

}  // namespace
