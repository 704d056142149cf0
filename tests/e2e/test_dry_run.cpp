// --dry-run against the real run, on every mode: the same transcript byte for byte, no file
// changed (no list, no FILES.BAK, no stale FILES.BAK removed), and on standard error each list
// that would change with the number of its lines that would.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "harness.h"
#include "text/messages.h"

namespace {

namespace messages = marvolen::messages;
using e2e::Case;
using e2e::dos;

// Each row is run twice through the harness: once as a real run with its full expectation, then on
// the same starting files with --dry-run added. expect_dry_run_like_real_run derives the second
// expectation from the first, so a row states the transcript once and adds the lists and line
// counts for standard error. settings and scan supply what rows share: a control file with
// two-digit counters in [ and ], and the transcript of one log. The last test builds its cases by
// hand, because it varies the temporary directory and expects a failing exit.
std::string settings(const std::string& second_log = "geen") {
    return e2e::ctl("LOG1.TXT", second_log, "[", "]", "2", "PATHS.LST", "Geen beschrijving",
                    "AREAS.LST");
}

// `printed` brings a line end for each entry, and the two added here close the scan. A log without
// hits still gives the header and those two, as scan("LOG1.TXT", "") does; for two logs the
// results are joined in reading order.
std::string scan(const std::string& log, const std::string& printed) {
    return messages::reading_log(log) + printed + "\n\n";
}

struct ModeRow {
    std::string name{};
    std::vector<std::string> args{};
    e2e::FileTree files{};  // marvolen.ctl included
    std::vector<std::string> dirs{};
    std::vector<std::pair<std::string, std::string>> links{};
    std::string out{};      // the real run's transcript
    // Keyed like files, by the path under the case's directory, while would_change has the DOS
    // path of the same list: C/FILES/FILES.BBS here is C:\FILES\FILES.BBS there.
    e2e::FileTree changed{};
    std::vector<std::string> gone{};
    // A vector, since the order is part of the expected text. The number counts lines that end up
    // different, not downloads: a line raised three times counts as one.
    std::vector<std::pair<std::string, long>> would_change{};  // DOS path, lines
};

// The real run as the row says, then the dry run: its transcript, no change, the summary.
void expect_dry_run_like_real_run(const ModeRow& row) {
    Case real;
    real.name = row.name;
    real.args = row.args;
    real.env = {{"MARVOLEN_DRIVE_C", "@DIR@/C"}};
    real.files = row.files;
    real.dirs = row.dirs;
    real.links = row.links;
    real.expected_stdout = row.out;
    real.changed = row.changed;
    real.gone = row.gone;
    e2e::expect_case(real);

    Case dry = real;
    dry.name = row.name + ", dry run";
    dry.args.insert(dry.args.begin(), "--dry-run");
    dry.changed.clear();
    dry.gone.clear();
    long lines = 0;
    for (const auto& [path, count] : row.would_change) {
        dry.expected_stderr += messages::would_change(path, count);
        lines += count;
    }
    dry.expected_stderr +=
        messages::would_change_total(static_cast<long>(row.would_change.size()), lines);
    e2e::expect_case(dry);
}

// FOO.ZIP goes 07, 08, 09, 10 and BAR.ZIP 03, 04: four downloads but two changed lines. The dry
// run can print [09] and [10] only if it reads back its own earlier counts.
TEST(DryRun, LogModeInPlaceWithSeveralDownloadsOfOneFile) {
    expect_dry_run_like_real_run({
        .name = "in place, FOO.ZIP three times",
        .files = {{"marvolen.ctl", settings()},
                  {"LOG1.TXT", dos({"Sent C:\\FILES\\FOO.ZIP", "Sent C:\\FILES\\BAR.ZIP",
                                    "Sent C:\\FILES\\FOO.ZIP", "Sent C:\\FILES\\FOO.ZIP"})},
                  {"C/FILES/FILES.BBS",
                   dos({"FOO.ZIP      [07] Foo", "BAR.ZIP      [03] Bar",
                        "BAZ.ZIP      [01] Baz"})}},
        .out = e2e::kBanner + scan("LOG1.TXT",
                                   "FOO.ZIP      [08] Foo\nBAR.ZIP      [04] Bar\n"
                                   "FOO.ZIP      [09] Foo\nFOO.ZIP      [10] Foo\n"),
        .changed = {{"C/FILES/FILES.BBS", dos({"FOO.ZIP      [10] Foo", "BAR.ZIP      [04] Bar",
                                               "BAZ.ZIP      [01] Baz"})}},
        .would_change = {{"C:\\FILES\\FILES.BBS", 2}},
    });
}

// The first download inserts the field into a copy; the later ones find it there and count in
// place, as they would in the list the real run wrote. A stale FILES.BAK stays.
TEST(DryRun, LogModeInsertionsThenCountsInTheCopy) {
    // NEW.ZIP is inserted at [01] and then raised to [03], the last time after the insertion for
    // BARE.ZIP. BARE.ZIP has no text, so it is padded to the field's column and gets the
    // description from settings. That makes two changed lines, with OLD.ZIP left alone.
    expect_dry_run_like_real_run({
        .name = "insertions, NEW.ZIP three times",
        .files = {{"marvolen.ctl", settings()},
                  {"LOG1.TXT", dos({"Sent C:\\FILES\\NEW.ZIP", "Sent C:\\FILES\\NEW.ZIP",
                                    "Sent C:\\FILES\\BARE.ZIP", "Sent C:\\FILES\\NEW.ZIP"})},
                  {"C/FILES/FILES.BBS",
                   dos({"NEW.ZIP      Nieuw", "OLD.ZIP      [05] Oud", "BARE.ZIP"})},
                  {"C/FILES/FILES.BAK", "a copy a killed run left\r\n"}},
        .out = e2e::kBanner + scan("LOG1.TXT",
                                   "NEW.ZIP      [01] Nieuw\nNEW.ZIP      [02] Nieuw\n"
                                   "BARE.ZIP     [01] Geen beschrijving\n"
                                   "NEW.ZIP      [03] Nieuw\n"),
        .changed = {{"C/FILES/FILES.BBS",
                     dos({"NEW.ZIP      [03] Nieuw", "OLD.ZIP      [05] Oud",
                          "BARE.ZIP     [01] Geen beschrijving"})}},
        .gone = {"C/FILES/FILES.BAK"},
        .would_change = {{"C:\\FILES\\FILES.BBS", 2}},
    });
}

// Two lists over both logs, named in the order they were first changed; a download whose
// list is missing changes nothing.
TEST(DryRun, LogModeTwoListsAndBothLogs) {
    // XEN.ZIP goes from 01 to 02 in the first log and to 03 in the second, yet its line counts
    // once: the tally runs over both logs. B comes before A because YES.ZIP is the first download.
    expect_dry_run_like_real_run({
        .name = "two lists, both logs",
        .files = {{"marvolen.ctl", settings("LOG2.TXT")},
                  {"LOG1.TXT", dos({"Sent C:\\B\\YES.ZIP", "Sent C:\\A\\XEN.ZIP"})},
                  {"LOG2.TXT", dos({"12:00 Download-Z C:\\A\\XEN.ZIP", "Sent C:\\NONE\\Z.ZIP",
                                    "Sent C:\\B\\YES.ZIP"})},
                  {"C/A/FILES.BBS", dos({"XEN.ZIP      [01] Xen", "ONE.ZIP      [02] Een"})},
                  {"C/B/FILES.BBS", dos({"ANY.ZIP      Iets", "YES.ZIP      Ja"})}},
        .out = e2e::kBanner +
               scan("LOG1.TXT", "YES.ZIP      [01] Ja\nXEN.ZIP      [02] Xen\n") +
               scan("LOG2.TXT", "XEN.ZIP      [03] Xen\nYES.ZIP      [02] Ja\n"),
        .changed = {{"C/A/FILES.BBS", dos({"XEN.ZIP      [03] Xen", "ONE.ZIP      [02] Een"})},
                    {"C/B/FILES.BBS", dos({"ANY.ZIP      Iets", "YES.ZIP      [02] Ja"})}},
        .would_change = {{"C:\\B\\FILES.BBS", 1}, {"C:\\A\\FILES.BBS", 1}},
    });
}

// A list that already has every field is not named.
TEST(DryRun, AllOverThreeAreas) {
    // In A only A1.ZIP and A3.ZIP lack a field; A2.ZIP keeps [04] and the continuation line is no
    // entry, hence 2. C is still named in the transcript, which shows the lists visited, not those
    // changed.
    expect_dry_run_like_real_run({
        .name = "all",
        .args = {"all"},
        .files = {{"marvolen.ctl", settings()},
                  {"AREAS.LST", dos({"C:\\A\\ Een", "C:\\B\\ Twee", "C:\\C\\ Drie"})},
                  {"C/A/FILES.BBS", dos({"A1.ZIP       Een", "A2.ZIP       [04] Twee",
                                         "A3.ZIP       Drie", "             vervolg"})},
                  {"C/B/FILES.BBS", dos({"B1.ZIP"})},
                  {"C/C/FILES.BBS", dos({"C1.ZIP       [09] Klaar"})}},
        .out = e2e::kBanner + std::string(messages::kAllHeader) +
               "\nC:\\A\\FILES.BBS\nC:\\B\\FILES.BBS\nC:\\C\\FILES.BBS\n",
        .changed = {{"C/A/FILES.BBS", dos({"A1.ZIP       [00] Een", "A2.ZIP       [04] Twee",
                                           "A3.ZIP       [00] Drie", "             vervolg"})},
                    {"C/B/FILES.BBS", dos({"B1.ZIP       [00] Geen beschrijving"})}},
        .would_change = {{"C:\\A\\FILES.BBS", 2}, {"C:\\B\\FILES.BBS", 1}},
    });
}

// Two of A's three entries lose a field. B has none to lose, so it appears in the transcript but
// not in the summary.
TEST(DryRun, StripOverTwoAreas) {
    expect_dry_run_like_real_run({
        .name = "strip",
        .args = {"strip"},
        .files = {{"marvolen.ctl", settings()},
                  {"AREAS.LST", dos({"C:\\A\\", "C:\\B\\"})},
                  {"C/A/FILES.BBS", dos({"A1.ZIP       [00] Een", "A2.ZIP       Twee",
                                         "A3.ZIP       [17] Drie"})},
                  {"C/B/FILES.BBS", dos({"B1.ZIP       Zonder"})}},
        .out = e2e::kBanner + std::string(messages::kStripHeader) +
               "\nC:\\A\\FILES.BBS\nC:\\B\\FILES.BBS\n",
        .changed = {{"C/A/FILES.BBS",
                     dos({"A1.ZIP       Een", "A2.ZIP       Twee", "A3.ZIP       Drie"})}},
        .would_change = {{"C:\\A\\FILES.BBS", 2}},
    });
}

// A name without directory: the request-path list's directories in turn, a missing list
// passed over.
TEST(DryRun, RequestPathSearch) {
    // The first directory whose list has the name wins: XEN.ZIP is counted in A, and its [40] in B
    // stays. YES.ZIP is not in A and is found in B; GONE.ZIP is in neither and prints nothing.
    expect_dry_run_like_real_run({
        .name = "request-path search",
        .files = {{"marvolen.ctl", settings()},
                  {"PATHS.LST", dos({"Request path      : C:\\NONE\\",
                                     "Request path      : C:\\A\\",
                                     "Request path      : C:\\B\\"})},
                  {"LOG1.TXT", dos({"Z-SEND/32: XEN.ZIP", "Z-SEND/32: YES.ZIP",
                                    "Z-SEND/32: XEN.ZIP", "Z-SEND/32: GONE.ZIP"})},
                  {"C/A/FILES.BBS", dos({"XEN.ZIP      [01] Xen"})},
                  {"C/B/FILES.BBS", dos({"XEN.ZIP      [40] Xen twee", "YES.ZIP      Ja"})}},
        .out = e2e::kBanner + scan("LOG1.TXT",
                                   "XEN.ZIP      [02] Xen\nYES.ZIP      [01] Ja\n"
                                   "XEN.ZIP      [03] Xen\n"),
        .changed = {{"C/A/FILES.BBS", dos({"XEN.ZIP      [03] Xen"})},
                    {"C/B/FILES.BBS", dos({"XEN.ZIP      [40] Xen twee", "YES.ZIP      [01] Ja"})}},
        .would_change = {{"C:\\A\\FILES.BBS", 1}, {"C:\\B\\FILES.BBS", 1}},
    });
}

// One list reached by two paths is one list, as it is to the real run: each download sees the
// counts of the one before it, whichever name it came by, and the list is named once, by the
// name it was first changed under.
TEST(DryRun, TwoPathsToOneListAreOneList) {
    const std::string list = dos({"DOOM.ZIP     [12] Doom", "NEW.ZIP      Nieuw"});
    const std::string counted = dos({"DOOM.ZIP     [14] Doom", "NEW.ZIP      [02] Nieuw"});
    const std::string transcript =
        e2e::kBanner + scan("LOG1.TXT",
                            "DOOM.ZIP     [13] Doom\nDOOM.ZIP     [14] Doom\n"
                            "NEW.ZIP      [01] Nieuw\nNEW.ZIP      [02] Nieuw\n");
    struct AliasRow {
        std::string name;
        std::vector<std::string> log;  // DOOM.ZIP twice, then NEW.ZIP twice
        std::vector<std::pair<std::string, std::string>> links;
    };
    const AliasRow rows[] = {
        {"drive C: and a driveless path",
         {"Sent C:\\FILES\\GAMES\\DOOM.ZIP", "Sent \\FILES\\GAMES\\DOOM.ZIP",
          "Sent FILES\\GAMES\\NEW.ZIP", "Sent C:\\FILES\\GAMES\\NEW.ZIP"}, {}},
        {"another spelling",
         {"Sent C:\\FILES\\GAMES\\DOOM.ZIP", "Sent c:\\files\\.\\games\\doom.zip",
          "Sent C:\\FILES\\X\\..\\GAMES\\NEW.ZIP", "Sent C:\\FILES\\GAMES\\NEW.ZIP"}, {}},
        {"a linked area",
         {"Sent C:\\FILES\\GAMES\\DOOM.ZIP", "Sent C:\\SPELLEN\\DOOM.ZIP",
          "Sent C:\\SPELLEN\\NEW.ZIP", "Sent \\FILES\\GAMES\\NEW.ZIP"},
         {{"SPELLEN", "FILES/GAMES"}}},
        {"a linked list",
         {"Sent C:\\FILES\\GAMES\\DOOM.ZIP", "Sent C:\\OOK\\DOOM.ZIP",
          "Sent C:\\OOK\\NEW.ZIP", "Sent C:\\FILES\\GAMES\\NEW.ZIP"},
         {{"OOK/FILES.BBS", "../FILES/GAMES/FILES.BBS"}}},
    };
    for (const AliasRow& row : rows) {
        SCOPED_TRACE(row.name);
        std::string log;
        for (const std::string& line : row.log) log += line + "\r\n";
        // Drive C: is the board's own directory here.
        Case real;
        real.name = row.name;
        real.posix_only = !row.links.empty();
        real.env = {{"MARVOLEN_DRIVE_C", "@DIR@"}};
        real.files = {{"marvolen.ctl", settings()},
                      {"LOG1.TXT", log},
                      {"FILES/GAMES/FILES.BBS", list}};
        real.dirs = {"FILES/X", "OOK"};
        real.links = row.links;
        real.expected_stdout = transcript;
        real.changed = {{"FILES/GAMES/FILES.BBS", counted}};
        e2e::expect_case(real);
        Case dry = real;
        dry.name += ", dry run";
        dry.args = {"--dry-run"};
        dry.changed.clear();
        dry.expected_stderr = messages::would_change("C:\\FILES\\GAMES\\FILES.BBS", 2) +
                              messages::would_change_total(1, 2);
        e2e::expect_case(dry);
    }
}

// What stops the real run from making FILES.BAK stops the dry run alike: a directory in its
// place. The entry with a counter is still counted in place.
TEST(DryRun, ADirectoryWhereTheCopyGoes) {
    expect_dry_run_like_real_run({
        .name = "FILES.BAK is a directory",
        .files = {{"marvolen.ctl", settings()},
                  {"LOG1.TXT", dos({"Sent C:\\FILES\\NEW.ZIP", "Sent C:\\FILES\\OLD.ZIP"})},
                  {"C/FILES/FILES.BBS", dos({"NEW.ZIP      Nieuw", "OLD.ZIP      [05] Oud"})}},
        .dirs = {"C/FILES/FILES.BAK"},
        .out = e2e::kBanner + scan("LOG1.TXT", messages::cannot_open("C:\\FILES\\FILES.BAK", true) +
                                                   "OLD.ZIP      [06] Oud\n"),
        .changed = {{"C/FILES/FILES.BBS", dos({"NEW.ZIP      Nieuw", "OLD.ZIP      [06] Oud"})}},
        .would_change = {{"C:\\FILES\\FILES.BBS", 1}},
    });
}

// Nothing to change: the total alone.
TEST(DryRun, NothingWouldChange) {
    // One log line names a file the list doesn't have, the other is no download line at all;
    // neither prints anything.
    expect_dry_run_like_real_run({
        .name = "no download found",
        .files = {{"marvolen.ctl", settings()},
                  {"LOG1.TXT", dos({"Sent C:\\FILES\\NONE.ZIP", "geen download"})},
                  {"C/FILES/FILES.BBS", dos({"FOO.ZIP      [07] Foo"})}},
        .out = e2e::kBanner + scan("LOG1.TXT", ""),
    });
}

// The private copies live in the temporary directory and go with the run; without one, the
// dry run does not start.
TEST(DryRun, PrivateCopiesInTheTemporaryDirectory) {
    const e2e::FileTree files = {
        {"marvolen.ctl", settings()},
        {"LOG1.TXT", dos({"Sent C:\\FILES\\FOO.ZIP", "Sent C:\\FILES\\BAR.ZIP"})},
        {"C/FILES/FILES.BBS", dos({"FOO.ZIP      [07] Foo", "BAR.ZIP      Bar"})}};
    Case kept;
    kept.name = "copies in TMPDIR, gone afterwards";
    kept.posix_only = true;  // TMPDIR
    kept.args = {"-n"};
    kept.env = {{"MARVOLEN_DRIVE_C", "@DIR@/C"}, {"TMPDIR", "@DIR@/tmp"}};
    kept.files = files;
    // TMPDIR must exist before the run, and no entry of files would create it.
    kept.dirs = {"tmp"};
    kept.expected_stdout =
        e2e::kBanner + scan("LOG1.TXT", "FOO.ZIP      [08] Foo\nBAR.ZIP      [01] Bar\n");
    kept.expected_stderr = messages::would_change("C:\\FILES\\FILES.BBS", 2) +
                           messages::would_change_total(1, 2);
    e2e::expect_case(kept);

    // Everything but the temporary directory stays valid, so the failure can come only from that.
    Case none = kept;
    none.name = "no temporary directory";
    none.env["TMPDIR"] = "@DIR@/missing";
    // The banner is out before the run gives up, but no log header follows: it stops before
    // reading a log.
    none.expected_stdout = e2e::kBanner;
    none.expected_stderr = std::string(messages::kDryRunUnavailable);
    none.expected_exit = 1;
    e2e::expect_case(none);
}

}  // namespace
