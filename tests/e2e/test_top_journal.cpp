// marvolen-top --journal: files ranked by their journal lines in a period, at the period's
// edges; one file for the spellings of one list and name; descriptions from the lists;
// damaged and compressed journals; the period in every format. And -f avatar, byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "file_tree.h"
#include "harness.h"
#include "scratch_dir.h"
#include "top/top_messages.h"
#include "top_board.h"

namespace fs = std::filesystem;
namespace top_messages = marvolen::top_messages;

namespace {

using e2e::Case;
using e2e::dos;
using top_board::top_case;
using top_board::usage_error;

// Must stay above kEdges: strings at namespace scope are built in order of definition within a
// file, and kEdges copies this one while it is being built.
const std::string kHeader = "time,log,offset,file,list,count,how\r\n";

// A journal line of a count in place, at `time`, of `file` in the list of its directory.
std::string counted(const std::string& time, const std::string& file, const std::string& list) {
    // Seven fields, in the order of kHeader. The arguments go in unquoted, so a comma or a quote
    // in a path would shift the fields; lines that need quoting are spelled out in DamagedLines.
    return time + ",LOG.TXT,0," + file + "," + list + ",1,in place\r\n";
}
std::string doom(const std::string& time) {
    return counted(time, "C:\\FILES\\GAMES\\DOOM.ZIP", "C:\\FILES\\GAMES\\FILES.BBS");
}
std::string chess(const std::string& time) {
    return counted(time, "C:\\FILES\\GAMES\\CHESS.ARJ", "C:\\FILES\\GAMES\\FILES.BBS");
}
std::string pkzip(const std::string& time) {
    return counted(time, "C:\\FILES\\TOOLS\\PKZIP.EXE", "C:\\FILES\\TOOLS\\FILES.BBS");
}

// Two areas; the counters in the lists rank otherwise than the journal does.
Case journal_board(std::string name, std::vector<std::string> args, std::string journal) {
    Case c = top_case(std::move(name), std::move(args));
    c.faulty = true;  // for the clock of --days
    // Pins "today" for --days, which counts today as its first day: 8 days run from 2026-12-25 to
    // 2027-01-01, 7 days from 2026-12-26. Every expected date below that comes from --days hangs
    // on this value.
    c.env["MARVOLEN_NOW"] = "1798804800";  // 2027-01-01T12:00:00Z
    c.files["AREAS.LST"] = dos({"C:\\FILES\\GAMES\\ Spellen", "C:\\FILES\\TOOLS\\ Gereedschap"});
    // CHESS.ARJ has no count field, so all the text behind its name is the description; the
    // journal can rank it all the same.
    c.files["FILES/GAMES/FILES.BBS"] =
        dos({"DOOM.ZIP     [12] De eerste episode", "CHESS.ARJ    Schaak, zonder teller"});
    // With 99 this would lead any report made from the counters, so an expectation with DOOM.ZIP
    // on top also proves that the lists' counts are left alone.
    c.files["FILES/TOOLS/FILES.BBS"] = dos({"PKZIP.EXE    [99] Inpakker"});
    c.files["j.csv"] = std::move(journal);
    return c;
}

// Lines just outside and just inside 2026-12-25 to 2027-01-01: DOOM.ZIP at both inner edges,
// CHESS.ARJ once inside, PKZIP.EXE only outside.
const std::string kEdges = kHeader + pkzip("2026-12-24T23:59:59Z") + doom("2026-12-25T00:00:00Z") +
                           chess("2026-12-28T10:00:00Z") + doom("2027-01-01T23:59:59Z") +
                           pkzip("2027-01-02T00:00:00Z");

// Ends in CR LF because it is also a line of the bulletin; the html test cuts those two characters
// off again.
const std::string kWeekTitle = "De 2 meest gedownloade bestanden van 2026-12-25 t/m 2027-01-01\r\n";
const std::string kWeek = kWeekTitle +
                          " 1. DOOM.ZIP     2  De eerste episode\r\n"
                          " 2. CHESS.ARJ    1  Schaak, zonder teller\r\n";

// Both dates belong to the period: it opens at 00:00:00Z of the first day and closes after
// 23:59:59Z of the last. One journal serves every row, and only the options differ. Where counts
// tie, the name decides, as with CHESS.ARJ before PKZIP.EXE at 1 each in "since only".
TEST(TopJournal, ThePeriodsEdges) {
    struct Row {
        std::string name;
        std::vector<std::string> period;
        std::string report;
    };
    // In "one day" the DOOM.ZIP line of 23:59:59Z counts although the pinned clock says noon: the
    // period is made of whole days and does not stop at the present moment. "No line in the
    // period" starts a day after the last journal line and gets a sentence of its own in place of
    // a title and rows.
    const Row rows[] = {
        {"since and until", {"--since", "2026-12-25", "--until", "2027-01-01"}, kWeek},
        {"the last 8 days", {"--days", "8"}, kWeek},
        {"since only", {"--since=2026-12-25"},
         "De 3 meest gedownloade bestanden sinds 2026-12-25\r\n"
         " 1. DOOM.ZIP     2  De eerste episode\r\n"
         " 2. CHESS.ARJ    1  Schaak, zonder teller\r\n"
         " 3. PKZIP.EXE    1  Inpakker\r\n"},
        {"until only", {"--until", "2026-12-24"},
         "Het meest gedownloade bestand t/m 2026-12-24\r\n"
         " 1. PKZIP.EXE    1  Inpakker\r\n"},
        {"one day", {"--days", "1"},
         "Het meest gedownloade bestand van 2027-01-01 t/m 2027-01-01\r\n"
         " 1. DOOM.ZIP     1  De eerste episode\r\n"},
        {"no line in the period", {"--since", "2027-01-03"},
         "Geen gedownloade bestanden sinds 2027-01-03\r\n"},
        {"the whole journal", {},
         "De 3 meest gedownloade bestanden\r\n"
         " 1. DOOM.ZIP     2  De eerste episode\r\n"
         " 2. PKZIP.EXE    2  Inpakker\r\n"
         " 3. CHESS.ARJ    1  Schaak, zonder teller\r\n"},
    };
    for (const Row& row : rows) {
        std::vector<std::string> args = {"--journal", "j.csv"};
        args.insert(args.end(), row.period.begin(), row.period.end());
        Case c = journal_board(row.name, args, kEdges);
        c.expected_stdout = row.report;
        e2e::expect_case(c);
    }
}

// Rotated journals read together; the spellings of one file are one; a file whose entry is
// gone keeps the journal's name, without a description; a list the area list does not name
// gives its description, and no area.
TEST(TopJournal, FilesAndTheirLists) {
    const std::string day = "2027-01-01T08:00:00Z";
    // DOOM.ZIP reaches 3 by two lines here, one with small letters and forward slashes, and one in
    // j.csv.1 without a drive. Counted apart, the spellings would give three rows of 1 each.
    Case c = journal_board(
        "spellings, a gone entry, a list outside the area list",
        {"--journal", "j.csv.1", "--journal", "j.csv", "-f", "csv", "--days", "7"},
        kHeader + doom(day) + counted(day, "c:/files/games/doom.zip", "c:/files/games/FILES.BBS") +
            counted(day, "C:\\FILES\\GAMES\\GONE.ZIP", "C:\\FILES\\GAMES\\FILES.BBS"));
    c.files["j.csv.1"] =
        kHeader + counted(day, "FILES\\GAMES\\Doom.Zip", "FILES\\GAMES\\FILES.BBS") +
        counted(day, "C:\\OLD\\OUDJE.ZIP", "C:\\OLD\\FILES.BBS") +
        counted(day, "C:\\OLD\\OUDJE.ZIP", "C:\\OLD\\FILES.BBS");
    // The entry's spelling wins over the journal's, so the report says oudje.zip where the journal
    // has OUDJE.ZIP. Its [07] plays no part: the 2 downloads are the two journal lines.
    c.files["OLD/FILES.BBS"] = dos({"oudje.zip    [07] Uit een oude area"});
    // With a period, the table gains the columns since and until, filled in on every record. An
    // empty area (oudje.zip) and an empty description (GONE.ZIP) keep their commas, so the columns
    // stay in place.
    c.expected_stdout =
        "rank,downloads,file,area,description,since,until\r\n"
        "1,3,DOOM.ZIP,C:\\FILES\\GAMES\\,De eerste episode,2026-12-26,2027-01-01\r\n"
        "2,2,oudje.zip,,Uit een oude area,2026-12-26,2027-01-01\r\n"
        "3,1,GONE.ZIP,C:\\FILES\\GAMES\\,,2026-12-26,2027-01-01\r\n";
    e2e::expect_case(c);
}

TEST(TopJournal, ThePeriodInTheOtherFormats) {
    const std::vector<std::string> week = {"--journal", "j.csv", "--days", "8"};
    Case html = journal_board("html", week, kEdges);
    html.args.insert(html.args.end(), {"-f", "html"});
    // Run without a full expected page, since only the title and the heading depend on the period
    // here.
    const e2e::Outcome page = e2e::run_case(html);
    EXPECT_EQ(page.exit_code, 0);
    EXPECT_NE(page.out.find("<title>" + kWeekTitle.substr(0, kWeekTitle.size() - 2) + "</title>"),
              std::string::npos);
    EXPECT_NE(page.out.find("<h1>" + kWeekTitle.substr(0, kWeekTitle.size() - 2) + "</h1>"),
              std::string::npos);

    Case ansi = journal_board("ansi", week, kEdges);
    ansi.args.insert(ansi.args.end(), {"-f", "ansi", "-c", "1"});
    // With -c 1 the title turns to the singular but keeps the whole period. The count is one
    // character wide, because the only row shown has a 2.
    ansi.expected_stdout =
        "\x1b[1;33mHet meest gedownloade bestand van 2026-12-25 t/m 2027-01-01\x1b[0m\r\n"
        "\x1b[0;36m 1. \x1b[1;37mDOOM.ZIP     \x1b[1;32m2\x1b[0;37m  De eerste episode\x1b[0m\r\n";
    e2e::expect_case(ansi);
}

// Damaged lines are skipped and counted in one note: a torn last line, a line of another
// file, a time that is no time, a quote left open, eight fields; the header again and empty
// lines are no damage. Quoted fields are read as RFC 4180 has them.
TEST(TopJournal, DamagedLines) {
    const std::string day = "2027-01-01T08:00:00Z";
    // Two lines are good: the first doom(day) and the quoted one, which ends in a bare LF. The
    // latter has 2 in its count field, yet the report says 2 and not 3, so each line is one
    // download whatever that field holds. The cut at 60 falls inside the list's path, and the
    // added text brings the line to eight fields; the cut at 50 ends in the file name, at "CHES",
    // without a line end.
    const std::string journal =
        kHeader + doom(day) + "rank,downloads,file\r\n" + "\r\n" + kHeader +
        "2027-13-01T08:00:00Z,LOG.TXT,0,C:\\FILES\\GAMES\\DOOM.ZIP,C:\\FILES\\GAMES\\FILES.BBS,1,"
        "in place\r\n" +
        day + ",\"LOG,2.TXT\",17,\"C:\\FILES\\GAMES\\DOOM.ZIP\",C:\\FILES\\GAMES\\FILES.BBS,2,"
              "inserted\n" +
        day + ",LOG.TXT,0,\"C:\\FILES\\GAMES\\DOOM.ZIP,C:\\FILES\\GAMES\\FILES.BBS,1,in place\r\n" +
        doom(day).substr(0, 60) + "x,1,in place,more\r\n" + chess(day).substr(0, 50);
    Case c = journal_board("damaged lines", {"--journal", "j.csv"}, journal);
    c.expected_stdout = "Het meest gedownloade bestand\r\n"
                        " 1. DOOM.ZIP     2  De eerste episode\r\n";
    // Five also shows that the open quote spoils its own line only: if it ran on into the next
    // lines, they would not be counted separately.
    c.expected_stderr = top_messages::journal_damaged(5);
    e2e::expect_case(c);
}

// zcat journal.gz | marvolen-top --journal -
TEST(TopJournal, ACompressedJournalOnStandardInput) {
    if (e2e::posix_only_test()) GTEST_SKIP() << "a pipe through gzip on the POSIX host";
    Case c = journal_board("gzip", {}, kEdges);
    e2e::ScratchDir dir("marvolen-top-gzip");
    e2e::write_tree(dir.path(), c.files);
    // gzip replaces j.csv by j.csv.gz, so the journal can only come through the pipe. env -i drops
    // the host's environment, and the drive and the clock are set again by hand, because c.env is
    // not used here; keep MARVOLEN_NOW equal to the value in journal_board. The redirections cover
    // marvolen-top alone, and the pipeline's status is its exit code.
    const std::string command =
        "cd " + dir.string() + " && gzip -9 j.csv && gzip -dc j.csv.gz | env -i PATH=/usr/bin:/bin "
        "MARVOLEN_DRIVE_C=" + dir.string() + " MARVOLEN_NOW=1798804800 " +
        e2e::binary_path(e2e::Program::top, true) + " --journal - --days 8 >out 2>err";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    // 127 is the shell's code for a command it cannot find; the && chain stops at the first gzip
    // and hands it on.
    if (WEXITSTATUS(status) == 127) GTEST_SKIP() << "no gzip on this host";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(e2e::read_file(dir.path() / "out"), kWeek);
    EXPECT_EQ(e2e::read_file(dir.path() / "err"), "");
}

// Faults of the command line exit with 2 and carry the usage hint; a journal that cannot be found
// exits with 1 and gives its message alone. That last row names a good journal first: one that is
// missing still fails the whole run.
TEST(TopJournal, UsageAndJournalErrors) {
    struct Row {
        std::string name;
        std::vector<std::string> args;
        std::string err;
        int exit;
    };
    const Row rows[] = {
        {"--since without --journal", {"--since", "2027-01-01"},
         usage_error(top_messages::period_without_journal("--since")), 2},
        {"--days without --journal", {"--days", "7"},
         usage_error(top_messages::period_without_journal("--days")), 2},
        {"--days and --until", {"--journal", "j.csv", "--days", "7", "--until", "2027-01-01"},
         usage_error(top_messages::kDaysWithDates), 2},
        {"--since after --until",
         {"--journal", "j.csv", "--since", "2027-01-02", "--until", "2027-01-01"},
         usage_error(top_messages::kSinceAfterUntil), 2},
        {"a day the month lacks", {"--journal", "j.csv", "--since", "2027-02-29"},
         usage_error(top_messages::bad_value("--since", "2027-02-29")), 2},
        {"a date of another form", {"--journal", "j.csv", "--until", "1-1-2027"},
         usage_error(top_messages::bad_value("--until", "1-1-2027")), 2},
        {"no days", {"--journal", "j.csv", "--days", "0"},
         usage_error(top_messages::bad_value("--days", "0")), 2},
        {"an empty journal name", {"--journal="},
         usage_error(top_messages::bad_value("--journal", "")), 2},
        {"a journal that is not there", {"--journal", "j.csv", "--journal", "nope.csv"},
         top_messages::journal_missing("nope.csv"), 1},
    };
    for (const Row& row : rows) {
        Case c = journal_board(row.name, row.args, kEdges);
        c.expected_stderr = row.err;
        c.expected_exit = row.exit;
        e2e::expect_case(c);
    }
}

// The ansi bulletin's layout with AVATAR/0 attributes: ^V ^A and the attribute byte.
TEST(TopAvatar, TheBulletinInAvatarCodes) {
    // No journal here, so the counts come from the list's own fields.
    Case c = top_case("avatar", {"-f", "AVATAR"});
    c.files["AREAS.LST"] = dos({"C:\\FILES\\GAMES\\ Spellen"});
    // \x82 must come out as the same byte, in the name as well as in the description; the tab
    // comes out as two blanks.
    c.files["FILES/GAMES/FILES.BBS"] =
        dos({"DOOM.ZIP     [12] De eerste\tepisode", "CAF\x82.ZIP     [03] Caf\x82-spel",
             "NIETS.ZIP    [01]"});
    const std::string attr = "\x16\x01";
    // The attribute bytes match the ansi colours: 0e yellow title, 03 cyan rank, 0f white name, 0a
    // green count, 07 grey text. Some literals are split since a hex escape swallows every hex
    // digit behind it: "\x0f" directly followed by "DOOM" would take the D too. Counts are padded
    // to the widest, 12, hence " 3". NIETS.ZIP has no description, so its line ends after a single
    // 07, without the two blanks.
    c.expected_stdout =
        attr + "\x0e" + "De 3 meest gedownloade bestanden" + attr + "\x07\r\n" +
        attr + "\x03 1. " + attr + "\x0f" + "DOOM.ZIP     " + attr + "\x0a" + "12" + attr +
        "\x07  De eerste  episode" + attr + "\x07\r\n" +
        attr + "\x03 2. " + attr + "\x0f" + "CAF\x82.ZIP     " + attr + "\x0a" + " 3" + attr +
        "\x07  Caf\x82-spel" + attr + "\x07\r\n" +
        attr + "\x03 3. " + attr + "\x0f" + "NIETS.ZIP    " + attr + "\x0a" + " 1" + attr +
        "\x07\r\n";
    e2e::expect_case(c);
}

}  // namespace
