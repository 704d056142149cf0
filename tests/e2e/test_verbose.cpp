// --verbose: on standard error one line for every download recognised but not counted, with
// its reason, and a summary at the end; standard output stays the transcript, the exit code 0.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>

#include "harness.h"
#include "scratch_dir.h"
#include "text/messages.h"

namespace fs = std::filesystem;

namespace {

namespace messages = marvolen::messages;
using e2e::Case;
using e2e::dos;

// Every case here shares this configuration: one log, LOG.TXT, and counters written as [07]. Only
// every_reason() also writes a PATHS.LST.
std::string settings() {
    return e2e::ctl("LOG.TXT", "geen", "[", "]", "2", "PATHS.LST", "Geen beschrijving",
                    "AREAS.LST");
}

// The path is repeated as the log spells it, case included, so a log line with d: expects d: here.
std::string not_counted(const std::string& path, const std::string& reason) {
    return "marvolen: niet geteld: " + path + ": " + reason + "\n";
}

// The three outcomes add up to the first number: a download is counted in place, counted by
// inserting a new counter, or missed. In every_reason() that is 2 + 1 + 6 = 9.
std::string summary(int recognised, int in_place, int inserted, int missed) {
    return "marvolen: herkend " + std::to_string(recognised) + ", ter plekke geteld " +
           std::to_string(in_place) + ", geteld door invoegen " + std::to_string(inserted) +
           ", niet geteld " + std::to_string(missed) + "\n";
}

// What standard output holds for one log, with or without --verbose. Passing "" gives the
// transcript of a run that counted nothing and printed no complaint.
std::string transcript(const std::string& printed) {
    return e2e::kBanner + messages::reading_log("LOG.TXT") + printed + "\n\n";
}

// Every reason a host without drive mappings can meet: a missing directory, a directory
// without a list, a directory in the list's place, a name the list lacks, a copy that cannot
// be made (a directory in place of FILES.BAK), and a name no request path holds.
Case every_reason() {
    Case c;
    c.name = "every reason";
    // Drive C: is the folder C in the case's own directory, so C:\FILES\FOO.ZIP in the log is
    // looked up in C/FILES/FILES.BBS.
    c.env = {{"MARVOLEN_DRIVE_C", "@DIR@/C"}};
    // The log has ten lines and nine downloads; the last line is none. FOO.ZIP goes from 07 to 08
    // in place, BAR.ZIP has no counter yet and gets [01], six downloads miss, and the second
    // FOO.ZIP, named without a path, is found through PATHS.LST and goes to 09.
    c.files = {
        {"marvolen.ctl", settings()},
        {"PATHS.LST", dos({"Request path      : C:\\FILES\\"})},
        {"C/FILES/FILES.BBS", dos({"FOO.ZIP      [07] Foo", "BAR.ZIP      Bar"})},
        {"C/BLOCKED/FILES.BBS", dos({"BLK.ZIP      Blok"})},
        {"LOG.TXT", dos({"Sent C:\\FILES\\FOO.ZIP", "Sent C:\\FILES\\BAR.ZIP",
                         "Sent C:\\FILES\\NONE.ZIP", "Sent C:\\NOWHERE\\X.ZIP",
                         "Sent C:\\EMPTY\\X.ZIP", "Sent C:\\DIRLIST\\X.ZIP",
                         "Sent C:\\BLOCKED\\BLK.ZIP", "Z-SEND/32: GONE.ZIP",
                         "Z-SEND/32: FOO.ZIP", "12:00 geen download"})},
    };
    // BLK.ZIP has no counter, so one has to be inserted, and that goes through FILES.BAK. The
    // directory of that name makes it fail.
    c.dirs = {"C/EMPTY", "C/DIRLIST/FILES.BBS", "C/BLOCKED/FILES.BAK"};
    // Of the six misses only the blocked copy shows on standard output; the other five leave no
    // trace there, which is why --verbose has something to add.
    c.expected_stdout = transcript("FOO.ZIP      [08] Foo\nBAR.ZIP      [01] Bar\n"
                                   " >> Kan C:\\BLOCKED\\FILES.BAK niet openen!\n"
                                   "FOO.ZIP      [09] Foo\n");
    c.changed = {{"C/FILES/FILES.BBS", dos({"FOO.ZIP      [09] Foo", "BAR.ZIP      [01] Bar"})}};
    return c;
}

// Runs one board twice. The second run sets no expected standard error and keeps the same
// transcript and list, so the flag may change nothing but standard error.
TEST(Verbose, EachReasonAndTheSummary) {
    Case verbose = every_reason();
    verbose.args = {"--verbose"};
    // The lines follow the order of the log. A missing directory, an empty one and a directory in
    // the list's place share the reason "geen lijst".
    verbose.expected_stderr = not_counted("C:\\FILES\\NONE.ZIP", "niet in de lijst") +
                              not_counted("C:\\NOWHERE\\X.ZIP", "geen lijst") +
                              not_counted("C:\\EMPTY\\X.ZIP", "geen lijst") +
                              not_counted("C:\\DIRLIST\\X.ZIP", "geen lijst") +
                              not_counted("C:\\BLOCKED\\BLK.ZIP", "lijst niet bij te werken") +
                              "marvolen: niet geteld: GONE.ZIP: in geen map van PATHS.LST\n" +
                              summary(9, 2, 1, 6);
    e2e::expect_case(verbose);

    Case quiet = every_reason();
    quiet.name = "the same without --verbose";
    e2e::expect_case(quiet);
}

// The same file is sent twice: the first download inserts [01], the second raises it to [02] in
// place, hence one of each in the summary.
TEST(Verbose, EverythingCounted) {
    Case c;
    c.name = "nothing missed";
    c.args = {"-v"};
    c.env = {{"MARVOLEN_DRIVE_C", "@DIR@/C"}};
    c.files = {{"marvolen.ctl", settings()},
               {"C/FILES/FILES.BBS", dos({"FOO.ZIP      [07] Foo", "BAR.ZIP      Bar"})},
               {"LOG.TXT", dos({"Sent C:\\FILES\\BAR.ZIP", "Sent C:\\FILES\\BAR.ZIP"})}};
    c.expected_stdout = transcript("BAR.ZIP      [01] Bar\nBAR.ZIP      [02] Bar\n");
    c.expected_stderr = summary(2, 1, 1, 0);
    c.changed = {{"C/FILES/FILES.BBS", dos({"FOO.ZIP      [07] Foo", "BAR.ZIP      [02] Bar"})}};
    e2e::expect_case(c);

    // A copy of the case above whose log has no download. The summary is still written, all zeros,
    // and changed is cleared because the list must stay as it was.
    Case none = c;
    none.name = "no download in the logs";
    none.files["LOG.TXT"] = dos({"12:00 verbinding"});
    none.expected_stdout = transcript("");
    none.expected_stderr = summary(0, 0, 0, 0);
    none.changed.clear();
    e2e::expect_case(none);
}

// A counter that cannot be written back in place (the fault seam fails the write).
TEST(Verbose, AFailedWriteIsNotCounted) {
    // Only the first write fails, so the first download is lost and the list stays at 07. The
    // second then reads 07 and writes 08; a 09 would mean that the failed one had been counted
    // after all.
    Case c;
    c.name = "the write back fails";
    c.faulty = true;
    c.args = {"-v"};
    c.env = {{"MARVOLEN_DRIVE_C", "@DIR@/C"}, {"MARVOLEN_FAULT", "write:1"}};
    c.files = {{"marvolen.ctl", settings()},
               {"C/FILES/FILES.BBS", dos({"FOO.ZIP      [07] Foo"})},
               {"LOG.TXT", dos({"Sent C:\\FILES\\FOO.ZIP", "Sent C:\\FILES\\FOO.ZIP"})}};
    // The complaint stands where the first download's list line would have been; only the second
    // prints its line.
    c.expected_stdout =
        transcript(std::string(messages::kRewriteFailed) + "FOO.ZIP      [08] Foo\n");
    c.expected_stderr =
        not_counted("C:\\FILES\\FOO.ZIP", "lijst niet bij te werken") + summary(2, 1, 0, 1);
    c.changed = {{"C/FILES/FILES.BBS", dos({"FOO.ZIP      [08] Foo"})}};
    e2e::expect_case(c);
}

TEST(Verbose, AnUnmappedDrive) {
    Case c;
    c.name = "drive D: not mapped";
    c.posix_only = true;  // drive mappings
    c.args = {"-v"};
    c.env = {{"MARVOLEN_DRIVE_C", "@DIR@/C"}};
    c.files = {{"marvolen.ctl", settings()},
               {"C/FILES/FILES.BBS", dos({"FOO.ZIP      [07] Foo"})},
               {"LOG.TXT", dos({"Sent D:\\FILES\\FOO.ZIP", "Sent d:\\FILES\\FOO.ZIP"})}};
    // The note on the drive comes once, with a capital, though D: and d: are both met; each
    // download still gets a line of its own and counts as missed.
    c.expected_stdout = transcript("");
    c.expected_stderr = "marvolen: schijf D: is niet gekoppeld (zet MARVOLEN_DRIVE_D)\n" +
                        not_counted("D:\\FILES\\FOO.ZIP", "schijf niet gekoppeld") +
                        not_counted("d:\\FILES\\FOO.ZIP", "schijf niet gekoppeld") +
                        summary(2, 0, 0, 2);
    e2e::expect_case(c);
}

// Reads in binary so that CR LF is compared byte for byte. A file that cannot be opened reads as
// "".
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Makes the parent directories first. The stream is a temporary, so the file is closed, and its
// bytes handed over, before the function returns.
void write_file(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Root ignores permission bits, so the list is made unwritable by a read-only bind mount of
// its directory, in a mount namespace of the run's own.
TEST(Verbose, AListThatCannotBeWritten) {
    if (e2e::posix_only_test()) GTEST_SKIP() << "a bind mount on the POSIX host";
    // The run's output goes to a directory of its own, so the files out and err never appear on
    // the board.
    e2e::ScratchDir board("marvolen-readonly");
    e2e::ScratchDir outputs("marvolen-readonly-out");
    const std::string list = dos({"ROX.ZIP      [03] Alleen lezen"});
    write_file(board.path() / "marvolen.ctl", settings());
    write_file(board.path() / "LOG.TXT", dos({"Sent C:\\RO\\ROX.ZIP"}));
    write_file(board.path() / "C/RO/FILES.BBS", list);

    // env -i empties the environment: the program sees PATH, its drive and, when they are set, the
    // sanitizer options, and nothing else from the caller.
    std::string env = "env -i PATH=/usr/bin:/bin MARVOLEN_DRIVE_C=" + board.string() + "/C";
    for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char* v = std::getenv(keep)) env += std::string(" ") + keep + "='" + v + "'";
    const std::string ro = board.string() + "/C/RO";
    // A bind mount does not become read-only in one step on every system, so it is made first and
    // then remounted. Exit code 99 marks a failed mount; exec lets the program's own exit code
    // through otherwise.
    const std::string inner = "mount --bind " + ro + " " + ro + " && mount -o remount,ro,bind " +
                              ro + " " + ro + " || exit 99; exec " + e2e::binary_path(false) +
                              " -v >" + outputs.string() + "/out 2>" + outputs.string() + "/err";
    // The private namespace keeps the mount from the host, and it goes when the run ends. The
    // outer 2>/dev/null hides only complaints of unshare and mount, since the program's standard
    // error is already sent to a file.
    const std::string command = "cd " + board.string() + " && " + env +
                                " unshare -m --propagation private sh -c '" + inner +
                                "' 2>/dev/null";
    int status = std::system(command.c_str());
    // Without the right to unshare, the inner shell never starts and err is not created; with a
    // refused mount the code is 99. Both say something about the host and not about the program,
    // so the test is skipped.
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 99 || !fs::exists(outputs.path() / "err"))
        GTEST_SKIP() << "no read-only bind mount on this host";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_file(outputs.path() / "out"), transcript(""));
    EXPECT_EQ(read_file(outputs.path() / "err"),
              not_counted("C:\\RO\\ROX.ZIP", "lijst niet schrijfbaar") + summary(1, 0, 0, 1));
    // The counter is still [03], byte for byte.
    EXPECT_EQ(read_file(board.path() / "C/RO/FILES.BBS"), list);
}

}  // namespace
