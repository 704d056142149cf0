// Counting one download in its FILES.BBS: the lookup of the entry, the counter raised in place,
// the first counter inserted by rewriting the list, and what a failure at each step leaves.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "harness.h"
#include "text/messages.h"

namespace {

namespace messages = marvolen::messages;
using e2e::Case;
using e2e::FileTree;
using marvolen::messages::kRenameFailed;
using marvolen::messages::kRewriteFailed;

const std::string kList = "C/FILES/FILES.BBS";  // C:\FILES\FILES.BBS
const std::string kBackup = "C/FILES/FILES.BAK";
const std::string kOther = "C/OTHER/FILES.BBS";

std::string ctl_for(const std::string& digits) {
    return e2e::ctl("LOG.TXT", "geen", "[", "]", digits, "PATHS.LST", "Geen beschrijving",
                    "AREAS.LST");
}

// A log of Sent lines, one for each path.
std::string sent_log(const std::vector<std::string>& paths) {
    std::string log;
    for (const auto& path : paths) log += "Sent " + path + "\r\n";
    return log;
}

std::string scan_output(const std::string& printed) {
    return e2e::kBanner + messages::reading_log("LOG.TXT") + printed + "\n\n";
}

// One list before and after the downloads of a log.
struct ListRow {
    std::string name;
    std::string digits;
    std::string before;
    std::vector<std::string> sent;
    std::string printed;
    std::string after;
    std::string err = {};  // standard error
};

Case list_case(const ListRow& row) {
    Case c;
    c.name = row.name;
    c.env = {{"MARVOLEN_DRIVE_C", "@DIR@/C"}};
    c.files = {
        {"marvolen.ctl", ctl_for(row.digits)},
        {"LOG.TXT", sent_log(row.sent)},
        {kList, row.before},
    };
    c.expected_stdout = scan_output(row.printed);
    c.changed = {{kList, row.after}};
    c.expected_stderr = row.err;
    return c;
}

void expect_rows(const std::vector<ListRow>& rows) {
    for (const auto& row : rows) e2e::expect_case(list_case(row));
}

const std::string kFooPath = "C:\\FILES\\FOO.ZIP";

// Only a line that begins with the name is its entry: a longer name that ends in it, one that
// begins with it, or a description that holds it is passed over.
TEST(Lookup, TheEntryIsTheFirstLineThatBeginsWithTheName) {
    expect_rows({
        {"AFOO.ZIP ahead of FOO.ZIP",
         "2",
         e2e::dos({"AFOO.ZIP     [03] A foo", "FOO.ZIP      [07] Foo"}),
         {kFooPath},
         "FOO.ZIP      [08] Foo\n",
         e2e::dos({"AFOO.ZIP     [03] A foo", "FOO.ZIP      [08] Foo"})},
        {"FOO.ZIP ahead of FOO, a name without extension",
         "2",
         e2e::dos({"FOO.ZIP      [03] Met extensie", "FOO          [07] Zonder"}),
         {"C:\\FILES\\FOO"},
         "FOO          [08] Zonder\n",
         e2e::dos({"FOO.ZIP      [03] Met extensie", "FOO          [08] Zonder"})},
        {"the name at the end of an earlier description",
         "2",
         e2e::dos({"ARJ.EXE      [03] Pakt uit: FOO.ZIP", "FOO.ZIP      [07] Foo"}),
         {kFooPath},
         "FOO.ZIP      [08] Foo\n",
         e2e::dos({"ARJ.EXE      [03] Pakt uit: FOO.ZIP", "FOO.ZIP      [08] Foo"})},
        {"letters are compared without regard to case",
         "2",
         e2e::dos({"FOO.ZIP      [07] Foo"}),
         {"C:\\FILES\\foo.zip"},
         "FOO.ZIP      [08] Foo\n",
         e2e::dos({"FOO.ZIP      [08] Foo"})},
    });
}

TEST(Lookup, AMissingListIsNotCreated) {
    Case c;
    c.name = "no FILES.BBS in the directory";
    c.env = {{"MARVOLEN_DRIVE_C", "@DIR@/C"}};
    c.files = {{"marvolen.ctl", ctl_for("2")}, {"LOG.TXT", sent_log({kFooPath})}};
    c.dirs = {"C/FILES"};
    c.expected_stdout = scan_output("");
    e2e::expect_case(c);
}

// The entry sits on the second line, between two others that must come through untouched.
ListRow bump_row(const std::string& digits, const std::string& field, const std::string& raised) {
    auto list = [](const std::string& f) {
        return e2e::dos({"BAR.ZIP      [03] Bar", "FOO.ZIP      " + f + "Foo", " vervolg"});
    };
    return {field + " becomes " + raised, digits, list(field), {kFooPath},
            "FOO.ZIP      " + raised + "Foo\n", list(raised)};
}

ListRow wrap_row(const std::string& digits, const std::string& field, const std::string& raised) {
    ListRow row = bump_row(digits, field, raised);
    row.err = messages::counter_wrapped("C:\\FILES\\FILES.BBS", "FOO.ZIP", digits == "3" ? 3 : 2,
                                        "[00]");
    return row;
}

// A field is the opener and then digits or blanks, one digit at least: it is raised in place.
// Anything else behind the name column is description, and the entry gets a new field in
// front of it. Past its largest value a count starts again at 0, and standard error says so.
TEST(Bump, TheCounterIsRaisedInPlace) {
    expect_rows({
        bump_row("2", "[07] ", "[08] "),
        bump_row("2", "[09] ", "[10] "),
        wrap_row("2", "[99] ", "[00] "),
        bump_row("3", "[009] ", "[010] "),
        bump_row("3", "[099] ", "[100] "),
        wrap_row("3", "[999] ", "[000] "),
        bump_row("2", "[ 7] ", "[08] "),
        bump_row("2", "[7 ] ", "[08] "),
        bump_row("3", "[  7] ", "[008] "),
        bump_row("2", "[123] ", "[133] "),
        bump_row("2", "[07 ", "[08 "),
        bump_row("2", "[07) ", "[08) "),
    });
}

TEST(Bump, TextThatBeginsWithTheOpenerIsNoField) {
    expect_rows({
        bump_row("2", "[ab] ", "[01] [ab] "),
        bump_row("3", "[abc] ", "[001] [abc] "),
        bump_row("2", "[Beta] ", "[01] [Beta] "),
        bump_row("2", "[Nieuw] ", "[01] [Nieuw] "),
        bump_row("2", "[-5] ", "[01] [-5] "),
        bump_row("2", "[+5] ", "[01] [+5] "),
        bump_row("2", "[\t7] ", "[01] [\t7] "),
        bump_row("2", "[  ] ", "[01] [  ] "),
        // Two digits where three are wanted: the closer stands where the last digit would.
        bump_row("3", "[07] ", "[001] [07] "),
        bump_row("3", "[ 7] ", "[001] [ 7] "),
    });
}

// The line goes back with the bytes its line end had on disk, so the lines behind it stay.
TEST(Bump, LineEndsAreWrittenBackAsTheyWere) {
    const std::vector<std::string> foo_and_qed = {kFooPath, "C:\\FILES\\QED.ZIP"};
    const std::string both_printed = "FOO.ZIP      [08] Foo\nQED.ZIP      [02] Qed\n";
    expect_rows({
        {"bare line feeds",
         "2",
         "BAR.ZIP      [03] Bar\nFOO.ZIP      [07] Foo\nQED.ZIP      [01] Qed\n",
         foo_and_qed,
         both_printed,
         "BAR.ZIP      [03] Bar\nFOO.ZIP      [08] Foo\nQED.ZIP      [02] Qed\n"},
        {"bare line feeds among CR LF",
         "2",
         "BAR.ZIP      [03] Bar\r\nFOO.ZIP      [07] Foo\nQED.ZIP      [01] Qed\r\n",
         foo_and_qed,
         both_printed,
         "BAR.ZIP      [03] Bar\r\nFOO.ZIP      [08] Foo\nQED.ZIP      [02] Qed\r\n"},
        {"a last line without line end",
         "2",
         "BAR.ZIP      [03] Bar\r\nFOO.ZIP      [07] Foo",
         {kFooPath},
         "FOO.ZIP      [08] Foo",
         "BAR.ZIP      [03] Bar\r\nFOO.ZIP      [08] Foo"},
    });
}

// A field counts only when all its digits stand before the line end; otherwise the entry gets
// a new field as if it had none.
TEST(Bump, AFieldMustFitBeforeTheLineEnd) {
    const std::string bar = "BAR.ZIP      [03] Bar";
    expect_rows({
        {"a line ending in its opener", "2", e2e::dos({"FOO.ZIP      [", bar}), {kFooPath},
         "FOO.ZIP      [01] [\n", e2e::dos({"FOO.ZIP      [01] [", bar})},
        {"one digit of two", "2", e2e::dos({"FOO.ZIP      [0", bar}), {kFooPath},
         "FOO.ZIP      [01] [0\n", e2e::dos({"FOO.ZIP      [01] [0", bar})},
        {"both digits, no closer", "2", e2e::dos({"FOO.ZIP      [07", bar}), {kFooPath},
         "FOO.ZIP      [08\n", e2e::dos({"FOO.ZIP      [08", bar})},
        {"two digits of three", "3", e2e::dos({"FOO.ZIP      [07", bar}), {kFooPath},
         "FOO.ZIP      [001] [07\n", e2e::dos({"FOO.ZIP      [001] [07", bar})},
        {"the opener ending the file", "2", bar + "\r\nFOO.ZIP      [", {kFooPath},
         "FOO.ZIP      [01] [", bar + "\r\nFOO.ZIP      [01] ["},
    });
}

// The entry is the second line; a continuation and a duplicate entry behind it hold the key too
// and are copied as they stand.
ListRow insertion_row(const std::string& name, const std::string& digits, const std::string& entry,
                      const std::string& composed) {
    auto list = [](const std::string& e) {
        return e2e::dos({"BAR.ZIP      [03] Bar", e, " vervolg over FOO.ZIP", "",
                         "FOO.ZIP      Dubbel"});
    };
    return {name, digits, list(entry), {kFooPath}, composed + "\n", list(composed)};
}

TEST(Insertion, TheEntryIsComposedAroundTheCounter) {
    expect_rows({
        insertion_row("name column, a blank, a description", "2", "FOO.ZIP       Foo program",
                      "FOO.ZIP      [01]  Foo program"),
        insertion_row("the name alone", "2", "FOO.ZIP", "FOO.ZIP      [01] Geen beschrijving"),
        insertion_row("the full name column alone", "2", "FOO.ZIP      ", "FOO.ZIP      [01] "),
        // The name is not padded to the column: the field goes where the description begins.
        insertion_row("one blank between name and description", "2", "FOO.ZIP desc",
                      "FOO.ZIP [01] desc"),
        insertion_row("three digits", "3", "FOO.ZIP      Foo", "FOO.ZIP      [001] Foo"),
    });
}

TEST(Insertion, LastLinesAndLongLines) {
    const std::string bar = "BAR.ZIP      [03] Bar";
    std::string long_text;
    while (long_text.size() < 700) long_text += std::to_string(long_text.size()) + ",";
    const std::string long_line = "LONG.TXT     " + long_text;
    expect_rows({
        {"a short last line without line end gets one", "2", bar + "\r\nFOO.ZIP", {kFooPath},
         "FOO.ZIP      [01] Geen beschrijving\n",
         e2e::dos({bar, "FOO.ZIP      [01] Geen beschrijving"})},
        {"a longer last line without line end stays without", "2", bar + "\r\nFOO.ZIP      Foo",
         {kFooPath}, "FOO.ZIP      [01] Foo", bar + "\r\nFOO.ZIP      [01] Foo"},
        {"lines over 511 characters are copied whole", "2",
         e2e::dos({long_line, "FOO.ZIP      Foo", long_line}), {kFooPath},
         "FOO.ZIP      [01] Foo\n", e2e::dos({long_line, "FOO.ZIP      [01] Foo", long_line})},
    });
}

TEST(Insertion, AnOldBackupIsOverwrittenAndGoneAfterwards) {
    Case c = list_case({"stale FILES.BAK", "2", e2e::dos({"FOO.ZIP      Foo"}), {kFooPath},
                        "FOO.ZIP      [01] Foo\n", e2e::dos({"FOO.ZIP      [01] Foo"})});
    c.files[kBackup] = e2e::dos({"oude kopie", "van een eerdere run"});
    c.gone = {kBackup};
    e2e::expect_case(c);
}

TEST(Insertion, ABackupThatCannotBeOpenedLeavesTheList) {
    Case c = list_case({"FILES.BAK is a directory", "2", e2e::dos({"FOO.ZIP      Foo"}),
                        {kFooPath}, " >> Kan C:\\FILES\\FILES.BAK niet openen!\n",
                        e2e::dos({"FOO.ZIP      Foo"})});
    c.dirs = {kBackup};
    e2e::expect_case(c);
}

// Bits with execute set never come from creating a file, so they can only have been copied.
TEST(Insertion, TheNewListKeepsThePermissionBits) {
    Case c = list_case({"the list's bits 0750 on the new list", "2", e2e::dos({"FOO.ZIP      Foo"}),
                        {kFooPath}, "FOO.ZIP      [01] Foo\n",
                        e2e::dos({"FOO.ZIP      [01] Foo"})});
    c.posix_only = true;
    c.modes = {{kList, 0750}};
    c.expected_modes = c.modes;
    c.gone = {kBackup};
    e2e::expect_case(c);
}

// Faults made through the test seam of the file layer. Every case counts FOO.ZIP first, then
// BAR.ZIP in another directory, which shows that the scan goes on after the failure.
enum class Backup { none, prefix, torn, complete };

struct FaultRow {
    std::string name;
    std::string fault;
    std::string_view message;
    Backup backup;  // what may be left of FILES.BAK
};

void expect_fault(const FaultRow& row, const std::string& list, const std::string& new_list) {
    SCOPED_TRACE("fault case " + row.name);
    Case c;
    c.name = row.name;
    c.faulty = true;
    c.env = {{"MARVOLEN_DRIVE_C", "@DIR@/C"}, {"MARVOLEN_FAULT", row.fault}};
    c.files = {
        {"marvolen.ctl", ctl_for("2")},
        {"LOG.TXT", sent_log({kFooPath, "C:\\OTHER\\BAR.ZIP"})},
        {kList, list},
        {kOther, e2e::dos({"BAR.ZIP      [03] Bar"})},
    };
    e2e::Outcome got = e2e::run_case(c);
    EXPECT_EQ(got.exit_code, 0);
    EXPECT_EQ(e2e::visible(got.out),
              e2e::visible(scan_output(std::string(row.message) + "BAR.ZIP      [04] Bar\n")));
    EXPECT_EQ(got.err, "");

    // The old list is there, byte for byte.
    ASSERT_TRUE(got.after.count(kList));
    EXPECT_TRUE(got.after[kList] == list) << e2e::visible(got.after[kList]);
    EXPECT_EQ(e2e::visible(got.after[kOther]), e2e::visible(e2e::dos({"BAR.ZIP      [04] Bar"})));

    bool has_backup = got.after.count(kBackup) > 0;
    const std::string backup = has_backup ? got.after[kBackup] : "";
    switch (row.backup) {
    case Backup::none:
        EXPECT_FALSE(has_backup);
        break;
    case Backup::prefix:
        EXPECT_TRUE(new_list.starts_with(backup)) << "FILES.BAK is no part of the new list";
        break;
    case Backup::torn:
        EXPECT_TRUE(has_backup && !backup.empty() && backup.size() < new_list.size() &&
                    new_list.starts_with(backup))
            << "FILES.BAK should hold the start of the new list, " << backup.size() << " bytes";
        break;
    case Backup::complete:
        EXPECT_TRUE(backup == new_list) << "FILES.BAK should hold the whole new list";
        break;
    }
    EXPECT_EQ(got.after.size(), c.files.size() + (has_backup ? 1 : 0));
}

TEST(ReplacementFaults, AFailedCopyOrRenameLeavesTheOldList) {
    const std::string list = e2e::dos({"BAR.ZIP      [03] Bar", "FOO.ZIP      Foo"});
    const std::string new_list = e2e::dos({"BAR.ZIP      [03] Bar", "FOO.ZIP      [01] Foo"});
    // The third close is the copy's: after marvolen.ctl and the list's read-only reader.
    const FaultRow rows[] = {
        {"the copy cannot be written", "write:1", kRewriteFailed, Backup::prefix},
        {"the copy cannot be flushed", "flush:1", kRewriteFailed, Backup::prefix},
        {"the copy cannot be synced", "sync:1", kRewriteFailed, Backup::prefix},
        {"the copy cannot be closed", "close:3", kRewriteFailed, Backup::prefix},
        {"the copy cannot be renamed over the list", "rename:1", kRenameFailed, Backup::complete},
        // The fourth open reopens the list for reading; its message has no line end.
        {"the list cannot be reopened", "open:4", " >> Kan C:\\FILES\\FILES.BBS niet openen!",
         Backup::none},
    };
    for (const auto& row : rows) expect_fault(row, list, new_list);
}

// A list long enough to be written in more than one go: the second write fails, and what
// reached FILES.BAK is only the start of the copy.
TEST(ReplacementFaults, ATornCopyNeverReplacesTheList) {
    std::vector<std::string> lines;
    for (int i = 0; i < 4000; ++i)
        lines.push_back("F" + std::to_string(10000 + i) + ".ZIP  Bestand");
    std::string list, new_list;
    for (const auto& line : lines) {
        list += line + "\r\n";
        new_list += line + "\r\n";
    }
    list += "FOO.ZIP      Foo\r\n";
    new_list += "FOO.ZIP      [01] Foo\r\n";
    expect_fault({"the second write of the copy fails", "write:2", kRewriteFailed, Backup::torn},
                 list, new_list);
}

// The messages written out as bytes, so that they are held to them as well.
TEST(ReplacementFaults, AFailedWriteBackLeavesTheList) {
    const std::string list = e2e::dos({"BAR.ZIP      [03] Bar", "FOO.ZIP      [07] Foo"});
    const FaultRow rows[] = {
        {"the line cannot be written back", "write:1", " >> Kan regel niet herschrijven!\n",
         Backup::none},
    };
    for (const auto& row : rows) expect_fault(row, list, "");
}

}  // namespace
