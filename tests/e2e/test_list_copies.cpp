// What every rewrite of a list keeps: the line end of each line as it was on disk, the bytes
// behind a Ctrl-Z in mid-list, and, when nothing changes, the list itself, the same file with
// its hard links.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "harness.h"
#include "scratch_dir.h"
#include "text/messages.h"

namespace fs = std::filesystem;

namespace {

namespace messages = marvolen::messages;
using namespace std::string_literals;
using e2e::Case;
using e2e::dos;
using e2e::unix_lines;
using marvolen::messages::kAllHeader;
using marvolen::messages::kStripHeader;

const std::string kList = "A/FILES.BBS";  // C:\A\FILES.BBS
// Expected to be absent after a run, whether or not one lay there beforehand.
const std::string kBackup = "A/FILES.BAK";

// Shared by the harness cases and the direct runs, so both work under the same settings. The
// callers supply the AREAS.LST it names. "Geen beschrijving" is the text the expected lists show
// for an entry without a description, such as D.ZIP in kMixed.
std::string board_ctl() {
    return e2e::ctl("LOG.TXT", "geen", "[", "]", "2", "PATHS.LST", "Geen beschrijving",
                    "AREAS.LST");
}

// One log line per element, duplicates included: BAR.ZIP given twice takes its count from [03] to
// [05]. The path is fixed to C:\A\, the one directory that AREAS.LST holds here.
std::string sent(const std::vector<std::string>& names) {
    std::string log;
    for (const auto& name : names) log += "Sent C:\\A\\" + name + "\r\n";
    return log;
}

// What `all` and `strip` print: the header and the path of the one list visited. The text is the
// same whether the list changes or not, so a change shows in the bytes of the list and not here.
std::string walk_output(std::string_view header) {
    return e2e::kBanner + std::string(header) + "\nC:\\A\\FILES.BBS\n";
}

// One list before and after a run: the log mode over `log` when `mode` is empty.
struct CopyRow {
    std::string name;
    // "all", "strip" or empty.
    std::string mode;
    // Bytes of LOG.TXT; the rows for `all` and `strip` leave it empty.
    std::string log;
    std::string before;
    // The counted entries as they appear on standard output. It takes part in the comparison in
    // log mode only, so the rows for the other modes leave it empty.
    std::string printed;
    // The whole list, byte for byte. Equal to `before` when the run must not alter it.
    std::string after;
};

// Turns a row into a harness case. The mode decides both the argument and the expected output; the
// comparison of `before` and `after` decides whether the list counts as changed.
Case copy_case(const CopyRow& row) {
    Case c;
    c.name = row.name;
    // Log mode is a run without arguments, which is not the same as a run with one empty argument.
    if (!row.mode.empty()) c.args = {row.mode};
    c.env = {{"MARVOLEN_DRIVE_C", "@DIR@"}};
    c.files = {{"marvolen.ctl", board_ctl()},
               {"AREAS.LST", dos({"C:\\A\\"})},
               {"LOG.TXT", row.log},
               {kList, row.before}};
    if (row.mode.empty())
        c.expected_stdout = e2e::kBanner + messages::reading_log("LOG.TXT") + row.printed + "\n\n";
    else
        c.expected_stdout = walk_output(row.mode == "all" ? kAllHeader : kStripHeader);
    // A list that must stay as it was is not entered as a change, so `changed` remains empty for
    // such a row.
    if (row.after != row.before) c.changed = {{kList, row.after}};
    c.gone = {kBackup};
    return c;
}

// The rows do not build on each other: each case brings its own starting list. That is why "strip
// after all" spells out the result of the row before it as its input.
void expect_rows(const std::vector<CopyRow>& rows) {
    for (const auto& row : rows) e2e::expect_case(copy_case(row));
}

// CR LF, LF, a CR ahead of CR LF, empty lines of either kind, and a last line without any.
const std::string kMixed = "A.ZIP        Een\r\n"
                           "B.ZIP        Twee\n"
                           "C.ZIP        Drie\r\r\n"
                           " vervolg\n"
                           "\n"
                           "\r\n"
                           "D.ZIP";

TEST(ListCopies, EveryLineKeepsItsLineEnd) {
    // Makes a line of 613 characters before its line end: 13 for the name and its padding, then
    // 600.
    const std::string long_text(600, 'x');
    // An unterminated last line gets CR LF only when it is itself rewritten: D.ZIP stays bare
    // while B.ZIP or C.ZIP is counted. Printed text loses just the CR of the CR LF, so
    // "Drie\r\r\n" on disk is printed as "Drie\r\n". `strip` does not fully undo `all`: it takes
    // the field out of D.ZIP but leaves the description that `all` supplied.
    expect_rows({
        {"all", "all", "", kMixed, "",
         "A.ZIP        [00] Een\r\n"
         "B.ZIP        [00] Twee\n"
         "C.ZIP        [00] Drie\r\r\n"
         " vervolg\n"
         "\n"
         "\r\n"
         "D.ZIP        [00] Geen beschrijving\r\n"},
        {"strip after all", "strip", "",
         "A.ZIP        [00] Een\r\n"
         "B.ZIP        [00] Twee\n"
         "C.ZIP        [00] Drie\r\r\n"
         " vervolg\n"
         "\n"
         "\r\n"
         "D.ZIP        [00] Geen beschrijving\r\n",
         "",
         "A.ZIP        Een\r\n"
         "B.ZIP        Twee\n"
         "C.ZIP        Drie\r\r\n"
         " vervolg\n"
         "\n"
         "\r\n"
         "D.ZIP        Geen beschrijving\r\n"},
        {"an insertion into an LF line", "", sent({"B.ZIP"}), kMixed, "B.ZIP        [01] Twee\n",
         "A.ZIP        Een\r\n"
         "B.ZIP        [01] Twee\n"
         "C.ZIP        Drie\r\r\n"
         " vervolg\n"
         "\n"
         "\r\n"
         "D.ZIP"},
        {"an insertion into a line with a CR ahead of its CR LF", "", sent({"C.ZIP"}), kMixed,
         "C.ZIP        [01] Drie\r\n",
         "A.ZIP        Een\r\n"
         "B.ZIP        Twee\n"
         "C.ZIP        [01] Drie\r\r\n"
         " vervolg\n"
         "\n"
         "\r\n"
         "D.ZIP"},
        {"an insertion into the last line, which gets CR LF", "", sent({"D.ZIP"}), kMixed,
         "D.ZIP        [01] Geen beschrijving\n",
         "A.ZIP        Een\r\n"
         "B.ZIP        Twee\n"
         "C.ZIP        Drie\r\r\n"
         " vervolg\n"
         "\n"
         "\r\n"
         "D.ZIP        [01] Geen beschrijving\r\n"},
        {"counts in place in lines with a CR ahead of CR LF", "", sent({"BAR.ZIP", "BAR.ZIP"}),
         "BAR.ZIP      [03] Bar\r\r\nFOO.ZIP      [07] Foo\r\r\n",
         "BAR.ZIP      [04] Bar\r\nBAR.ZIP      [05] Bar\r\n",
         "BAR.ZIP      [05] Bar\r\r\nFOO.ZIP      [07] Foo\r\r\n"},
        // A lone CR ends no line: the list is one entry line, and the CRs stay where they are.
        {"a list in lone CRs", "all", "", "FOO.ZIP      Foo\rBAR.ZIP      Bar\r", "",
         "FOO.ZIP      [00] Foo\rBAR.ZIP      Bar\r"},
        {"a list in lone CRs through strip", "strip", "",
         "FOO.ZIP      [03] Foo\rBAR.ZIP      [04] Bar\r", "",
         "FOO.ZIP      Foo\rBAR.ZIP      [04] Bar\r"},
        {"an LF list with a line longer than one read", "all", "",
         unix_lines({"LANG.TXT     " + long_text, "KORT.TXT     Kort"}), "",
         unix_lines({"LANG.TXT     [00] " + long_text, "KORT.TXT     [00] Kort"})},
    });
}

// Text behind a Ctrl-Z is no part of the list, but it stays behind it; a Ctrl-Z as the very
// last byte is what a DOS editor leaves, and it goes.
TEST(ListCopies, TheTailBehindACtrlZStays) {
    // The s suffix is needed: the literal starts with a NUL, and a conversion from a plain C
    // string would stop there and yield nothing. The Ctrl-Z inside checks that only the last byte
    // of the file is dropped and not an earlier one.
    const std::string junk = "\x00\xff\r\n\x1a"s + "oud";
    // The literals are split after \x1a because a hex escape takes in as many hex digits as
    // follow, and the A or B of the next name is one. The first Ctrl-Z ends the list, so B.ZIP
    // behind it gets no field, loses none and is not counted. A final Ctrl-Z goes even when the
    // count itself fits in place, as in [04] to [05].
    expect_rows({
        {"all", "all", "", "A.ZIP        Een\r\n\x1a" "B.ZIP        Twee\r\n", "",
         "A.ZIP        [00] Een\r\n\x1a" "B.ZIP        Twee\r\n"},
        {"strip", "strip", "", "A.ZIP        [04] Een\r\n\x1a" "B.ZIP        [05] Twee\r\n", "",
         "A.ZIP        Een\r\n\x1a" "B.ZIP        [05] Twee\r\n"},
        {"an insertion", "", sent({"A.ZIP"}), "A.ZIP        Een\r\n\x1a" "B.ZIP        Twee\r\n",
         "A.ZIP        [01] Een\n", "A.ZIP        [01] Een\r\n\x1a" "B.ZIP        Twee\r\n"},
        {"an entry behind the Ctrl-Z is not found", "", sent({"B.ZIP"}),
         "A.ZIP        Een\r\n\x1a" "B.ZIP        Twee\r\n", "",
         "A.ZIP        Een\r\n\x1a" "B.ZIP        Twee\r\n"},
        {"of two Ctrl-Z at the end one stays", "all", "", "A.ZIP        Een\r\n\x1a\x1a", "",
         "A.ZIP        [00] Een\r\n\x1a"},
        {"a tail of any bytes, ending in a Ctrl-Z, behind an LF list", "all", "",
         "A.ZIP        Een\n\x1a" + junk + "\x1a", "", "A.ZIP        [00] Een\n\x1a" + junk},
        {"the same tail through an insertion", "", sent({"A.ZIP"}),
         "A.ZIP        Een\n\x1a" + junk + "\x1a", "A.ZIP        [01] Een\n",
         "A.ZIP        [01] Een\n\x1a" + junk},
        {"a list that begins with a Ctrl-Z has no lines", "all", "",
         "\x1a" "A.ZIP        Een\r\n", "", "\x1a" "A.ZIP        Een\r\n"},
        {"a count in place drops a final Ctrl-Z", "", sent({"A.ZIP"}),
         "A.ZIP        [04] Een\r\n\x1a", "A.ZIP        [05] Een\n", "A.ZIP        [05] Een\r\n"},
    });
}

// A list with nothing to change stays as it is; the copy made on the way is gone.
TEST(ListCopies, NothingToChangeLeavesNoBackup) {
    // "[ 3]" is a field too, padded with a blank; `all` must neither rewrite it as [03] nor put a
    // second field ahead of it. The continuation line needs none.
    const std::string counted = dos({"FOO.ZIP      [07] Spel", " vervolg", "BAR.ZIP\t[ 3] Bar"});
    const std::string plain = dos({"FOO.ZIP      Spel", " vervolg", "BAR.ZIP\tBar"});
    for (const CopyRow& row : {CopyRow{"all on a list with every field", "all", "", counted, "",
                                       counted},
                               CopyRow{"strip on a list without fields", "strip", "", plain, "",
                                       plain}}) {
        Case c = copy_case(row);
        // An old backup is planted so that its absence afterwards shows that the run removed it;
        // without it, a run that never touched FILES.BAK would pass as well.
        c.files[kBackup] = dos({"oude kopie"});
        e2e::expect_case(c);
    }
}

// ---------------------------------------------------------------------------------------------
// The same file afterwards: its inode, and a hard link to it that still shows what it holds.

struct RunResult {
    // Stays -1 until the child has been reaped.
    int exit_code = -1;
    std::string output;  // standard output and standard error together
};

// Starts the program directly, with `dir` as current directory and as drive C:, and collects what
// it prints. The caller keeps the directory, so it can compare inodes and links before and after.
// `mode` is passed as the single argument.
RunResult run_in(const fs::path& dir, const std::string& mode) {
    std::string binary = e2e::binary_path(false);
    // The child gets this list and nothing inherited, so the settings of the machine running the
    // tests cannot alter the result.
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "LC_ALL=C",
                                    "MARVOLEN_DRIVE_C=" + dir.string()};
    // Sanitizer options are the exception: an instrumented binary reads them from its environment.
    for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
    // argv and envp hold pointers into `binary`, `arg` and `env`, so these strings must stay alive
    // and unchanged until execve.
    std::vector<char*> argv{binary.data()};
    std::string arg = mode;
    argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    // Taken only once `env` is complete; a later push_back could move the strings and leave these
    // pointers dangling.
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
    pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    // The child makes plain system calls only and leaves through _exit, so it neither runs the
    // test program's exit handlers nor flushes a copy of its buffered output.
    if (pid == 0) {
        // Standard input is at its end from the start, so a read from it cannot wait for a
        // terminal.
        int null_fd = ::open("/dev/null", O_RDONLY);
        ::dup2(null_fd, 0);
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        ::close(out[0]);
        ::close(out[1]);
        // 126 marks a failed chdir and 127 a failed execve, which keeps both apart from an
        // ordinary result of 0. The alarm set next survives execve and so limits the program
        // itself.
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        ::alarm(120);  // a hang ends instead of stalling the suite
        ::execve(binary.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out[1]);
    RunResult run;
    char chunk[4096];
    // Reads until the end of the pipe, which comes only when no write end is open any more; hence
    // the parent closes its own copy first. Reading before waitpid matters too: a child with more
    // output than the pipe holds would block, and the parent would wait for it forever.
    for (;;) {
        ssize_t got = ::read(out[0], chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        run.output.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(out[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A signal is reported the way a shell does it: the alarm, signal 14 on Linux, gives 142.
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

// Creates missing parent directories, so A/ needs no step of its own. Binary mode keeps CR LF,
// lone LF and Ctrl-Z as given.
void write_file(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) throw std::runtime_error("cannot write " + path.string());
}

// Yields an empty string for an empty file and also for one that cannot be opened, so the text
// alone does not prove that the file exists; the tests call stat on the list for that.
std::string read_file(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Like CopyRow, but without log and printed text, since the direct runs use only `all` and
// `strip`.
struct SameFileRow {
    std::string name;
    std::string mode;
    std::string before;
    std::string after;
};

TEST(ListCopies, AListWithNothingToChangeIsTheSameFileAfterwards) {
    if (e2e::posix_only_test()) GTEST_SKIP() << "runs the POSIX binary itself";
    // The heading line carries a field as well: its "===" stands where an entry has its name. The
    // continuation and the empty line have none.
    const std::string counted = dos({"=== [00] Spellen ===", "FOO.ZIP      [07] Spel",
                                     " vervolg", "", "rcd30.zip  [ 3] 12/15/2010",
                                     "keys.zip\t[12] Toetsen"});
    const std::string plain = dos({"=== Spellen ===", "FOO.ZIP      Spel", " vervolg", "",
                                   "rcd30.zip  12/15/2010", "keys.zip\tToetsen"});
    const std::string tail = "\x1a" "oude rommel\r\n";
    // `before` and `after` differ in one row, the final Ctrl-Z: there the file must become one
    // byte shorter and still be the same file.
    const SameFileRow rows[] = {
        {"all on a list with every field", "all", counted, counted},
        {"strip on a list without fields", "strip", plain, plain},
        {"all on a list with every field and a final Ctrl-Z", "all", counted + "\x1a", counted},
        {"all on a list with every field and a tail behind a Ctrl-Z", "all", counted + tail,
         counted + tail},
        {"all on an LF list with every field", "all",
         unix_lines({"FOO.ZIP      [07] Spel", "BAR.ZIP      [01] Bar"}),
         unix_lines({"FOO.ZIP      [07] Spel", "BAR.ZIP      [01] Bar"})},
        {"all on an empty list", "all", "", ""},
    };
    for (const SameFileRow& row : rows) {
        SCOPED_TRACE(row.name);
        e2e::ScratchDir scratch;
        const fs::path dir = scratch.path();
        write_file(dir / "marvolen.ctl", board_ctl());
        write_file(dir / "AREAS.LST", dos({"C:\\A\\"}));
        write_file(dir / kList, row.before);
        write_file(dir / kBackup, dos({"oude kopie"}));
        // Made after the list is written and before the first stat, so the link count starts at 2.
        fs::create_hard_link(dir / kList, dir / "A/LINK.BBS");
        struct stat before {};
        // ASSERT leaves the whole test, so the remaining rows are skipped too.
        ASSERT_EQ(::stat((dir / kList).c_str(), &before), 0);

        RunResult run = run_in(dir, row.mode);
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(e2e::visible(run.output),
                  e2e::visible(walk_output(row.mode == "all" ? kAllHeader : kStripHeader)));

        struct stat after {};
        ASSERT_EQ(::stat((dir / kList).c_str(), &after), 0);
        // An inode number is unique only within one file system, so the device is compared with
        // it.
        EXPECT_EQ(after.st_ino, before.st_ino) << "the list was replaced";
        EXPECT_EQ(after.st_dev, before.st_dev);
        EXPECT_EQ(after.st_nlink, 2u) << "the hard link is broken";
        EXPECT_EQ(e2e::visible(read_file(dir / kList)), e2e::visible(row.after));
        EXPECT_EQ(e2e::visible(read_file(dir / "A/LINK.BBS")), e2e::visible(row.after));
        EXPECT_FALSE(fs::exists(dir / kBackup)) << "FILES.BAK is left";
    }
}

// The second of two runs of `all` finds every field in place and leaves the list alone.
TEST(ListCopies, AllTwiceLeavesTheListOfTheFirstRun) {
    if (e2e::posix_only_test()) GTEST_SKIP() << "runs the POSIX binary itself";
    e2e::ScratchDir scratch;
    const fs::path dir = scratch.path();
    write_file(dir / "marvolen.ctl", board_ctl());
    write_file(dir / "AREAS.LST", dos({"C:\\A\\"}));
    // Awkward entries for the first run: a name too long for the usual column, which gets a single
    // blank before its field; a tab as separator, which stays; and "[Nieuw]", which is bracketed
    // text but no count, so [00] goes in ahead of it.
    write_file(dir / kList, unix_lines({"rcd30.zip  12/15/2010 08:24 PM", "LONGFILENAME.TXT",
                                        "keys.zip\tToetsen", "NEW.ZIP      [Nieuw] Spel"}));
    const std::string counted =
        unix_lines({"rcd30.zip  [00] 12/15/2010 08:24 PM",
                    "LONGFILENAME.TXT [00] Geen beschrijving", "keys.zip\t[00] Toetsen",
                    "NEW.ZIP      [00] [Nieuw] Spel"});

    RunResult first = run_in(dir, "all");
    ASSERT_EQ(first.exit_code, 0);
    // The second run tests something only if the first has put all the fields in place, hence
    // ASSERT.
    ASSERT_EQ(e2e::visible(read_file(dir / kList)), e2e::visible(counted));
    // Linked only now, because the first run does change the list and nothing is asked here about
    // how it does so.
    fs::create_hard_link(dir / kList, dir / "A/LINK.BBS");
    struct stat before {};
    ASSERT_EQ(::stat((dir / kList).c_str(), &before), 0);

    RunResult second = run_in(dir, "all");
    EXPECT_EQ(second.exit_code, 0);
    // Both runs print the same, although only the first had anything to change.
    EXPECT_EQ(e2e::visible(second.output), e2e::visible(first.output));
    struct stat after {};
    ASSERT_EQ(::stat((dir / kList).c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the list was replaced";
    EXPECT_EQ(after.st_nlink, 2u) << "the hard link is broken";
    EXPECT_EQ(e2e::visible(read_file(dir / kList)), e2e::visible(counted));
}

}  // namespace
