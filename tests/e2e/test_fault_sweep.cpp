// Every fault point of every mode: each run makes one file operation fail (the N-th call of one
// kind, for every N that the mode's run reaches) and must still leave each FILES.BBS either as it
// was or exactly as intended, print one of the outputs the program defines for that failure, and
// end with the exit code that belongs to it.
//
// The allowed outcomes are built from the normal run: a run is a row of segments (the start-up,
// a scanned log, an area walk), each with its normal form and the forms a failure gives it. A
// single fault makes at most one segment deviate; a deviation either lets the run go on or ends it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "harness.h"
#include "text/messages.h"

namespace fs = std::filesystem;

namespace {

namespace messages = marvolen::messages;

using e2e::dos;
using e2e::FileTree;

// What a file must hold after a run; files not named must be exactly as before, and no file that
// is not named may appear.
struct FileRule {
    enum Kind { equals, absent, any } kind = equals;
    std::string bytes;
};
using FileRules = std::map<std::string, FileRule>;

FileRule holds(std::string bytes) { return {FileRule::equals, std::move(bytes)}; }
FileRule anything() { return {FileRule::any, ""}; }

struct Allowed {
    std::string out;
    int exit = 0;
    FileRules files;
    std::string err;
};

struct Variant {
    std::string text;
    FileRules files;
    bool ends_run = false;  // nothing of the later segments follows
    int exit = 0;           // the exit code of the run
    std::string err = "";   // what it says on standard error
};

// The first variant is the normal form.
using Segment = std::vector<Variant>;

void merge(FileRules& into, const FileRules& from) {
    for (const auto& [path, rule] : from) into[path] = rule;
}

std::vector<Allowed> combine(const std::vector<Segment>& segments) {
    std::vector<Allowed> allowed;
    Allowed normal;
    for (const auto& segment : segments) {
        normal.out += segment.front().text;
        normal.err += segment.front().err;
        merge(normal.files, segment.front().files);
    }
    allowed.push_back(normal);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        for (std::size_t v = 1; v < segments[i].size(); ++v) {
            const Variant& deviant = segments[i][v];
            Allowed a;
            for (std::size_t j = 0; j < i; ++j) {
                a.out += segments[j].front().text;
                a.err += segments[j].front().err;
                merge(a.files, segments[j].front().files);
            }
            a.out += deviant.text;
            a.err += deviant.err;
            merge(a.files, deviant.files);
            a.exit = deviant.exit;
            if (!deviant.ends_run) {
                for (std::size_t j = i + 1; j < segments.size(); ++j) {
                    a.out += segments[j].front().text;
                    a.err += segments[j].front().err;
                    merge(a.files, segments[j].front().files);
                }
            }
            allowed.push_back(a);
        }
    }
    return allowed;
}

// Start-up: the banner, or one of the failures that end the run before it.
Segment startup() {
    return {{e2e::kBanner, {}},
            {std::string(messages::kOutOfMemory), {}, true, 1},
            {std::string(messages::kSettingsNotFound), {}, true, 1},
            {std::string(messages::kSettingsUnreadable), {}, true, 1}};
}

// One download of a log: the line printed when it is counted, the list it changes, and what a
// failure prints instead (with what it leaves behind).
struct Download {
    std::string counted;
    std::string list;
    std::string list_after;
    std::vector<Variant> failures;
};

// The messages as strings, to be joined with what follows them.
const std::string kRewriteFailed(messages::kRewriteFailed);
const std::string kRenameFailed(messages::kRenameFailed);

// An entry with a counter: the list not opened or not read (nothing printed), or the write
// failing; the list stays as it was then. A failed close after the write is reported the same
// way, with the line already written.
std::vector<Variant> in_place_failures(const std::string& list, const std::string& list_after) {
    return {{"", {}},
            {kRewriteFailed, {}},
            {kRewriteFailed, {{list, holds(list_after)}}}};
}

// An entry without a counter: the lookup's failures, then those of the rewrite through the copy.
// A copy that failed may stay behind in any state; after a failed rename it is the whole new list.
std::vector<Variant> insertion_failures(const std::string& dos_list, const std::string& dos_backup,
                                        const std::string& backup, const std::string& list_after) {
    return {{"", {}},
            {messages::cannot_open(dos_list, false), {}},
            {messages::cannot_open(dos_backup, true), {}},
            {kRewriteFailed, {{backup, anything()}}},
            {kRenameFailed, {{backup, holds(list_after)}}}};
}

// A scanned log: missing, ended early by a failed read, or one download failing.
Segment scanned_log(const std::string& log, const std::vector<Download>& downloads) {
    auto counted_range = [&](std::size_t from, std::size_t to, Variant& v) {
        for (std::size_t i = from; i < to; ++i) {
            v.text += downloads[i].counted;
            v.files[downloads[i].list] = holds(downloads[i].list_after);
        }
    };
    Segment segment;
    Variant normal{messages::reading_log(log), {}};
    counted_range(0, downloads.size(), normal);
    normal.text += "\n\n";
    segment.push_back(normal);
    segment.push_back({messages::missing_file(log), {}});
    for (std::size_t k = 0; k < downloads.size(); ++k) {
        Variant early{messages::reading_log(log), {}};
        counted_range(0, k, early);
        early.text += "\n\n";
        segment.push_back(early);
    }
    for (std::size_t j = 0; j < downloads.size(); ++j) {
        for (const Variant& failure : downloads[j].failures) {
            Variant v{messages::reading_log(log), {}};
            counted_range(0, j, v);
            v.text += failure.text;
            merge(v.files, failure.files);
            if (failure.ends_run) {
                v.ends_run = true;
                v.exit = failure.exit;
            } else {
                counted_range(j + 1, downloads.size(), v);
                v.text += "\n\n";
            }
            segment.push_back(v);
        }
    }
    return segment;
}

// One area of the walk; a missing list has no `list_after`.
struct Area {
    std::string dos_list;
    std::string list;
    std::string dos_backup;
    std::string backup;
    std::string list_after;
    bool missing = false;
};

std::string area_line(const Area& area) {
    return "\n" + area.dos_list + (area.missing ? std::string(messages::kListNotFound) : "");
}

// The walk and the dispatch's closing line end: the area list missing, the walk ended early by
// a failed read of it, or one list failing (not found goes on; every other failure ends the walk).
Segment walk(const std::string& walk_header, const std::string& area_list,
             const std::vector<Area>& areas) {
    auto done_range = [&](std::size_t from, std::size_t to, Variant& v) {
        for (std::size_t i = from; i < to; ++i) {
            v.text += area_line(areas[i]);
            if (!areas[i].missing) v.files[areas[i].list] = holds(areas[i].list_after);
        }
    };
    Segment segment;
    Variant normal{walk_header, {}};
    done_range(0, areas.size(), normal);
    normal.text += "\n";
    segment.push_back(normal);
    segment.push_back({messages::missing_file(area_list), {}, true, 1});
    for (std::size_t k = 0; k < areas.size(); ++k) {
        Variant early{walk_header, {}};
        done_range(0, k, early);
        early.text += "\n";
        segment.push_back(early);
    }
    for (std::size_t j = 0; j < areas.size(); ++j) {
        const Area& area = areas[j];
        if (area.missing) continue;
        Variant prefix{walk_header, {}};
        done_range(0, j, prefix);
        prefix.text += "\n" + area.dos_list;

        Variant not_found = prefix;
        not_found.text += messages::kListNotFound;
        done_range(j + 1, areas.size(), not_found);
        not_found.text += "\n";
        segment.push_back(not_found);

        Variant no_backup = prefix;
        no_backup.text += messages::cannot_open(area.dos_backup, true) + "\n";
        segment.push_back(no_backup);

        Variant write_failed = prefix;
        write_failed.text += kRewriteFailed + "\n";
        write_failed.files[area.backup] = anything();
        segment.push_back(write_failed);

        Variant rename_failed = prefix;
        rename_failed.text += kRenameFailed + "\n";
        rename_failed.files[area.backup] = holds(area.list_after);
        segment.push_back(rename_failed);
    }
    return segment;
}

// ---------------------------------------------------------------------------------------------
// The boards.

std::string settings(const std::string& second_log) {
    return e2e::ctl("LOG1.TXT", second_log, "[", "]", "2", "PATHS.LST", "Geen beschrijving",
                    "AREAS.LST");
}

struct Board {
    std::string name;
    std::vector<std::string> args;
    FileTree files;
    std::vector<Segment> segments;
};

Board in_place_board() {
    Board b;
    b.name = "log mode, counts in place";
    b.files = {
        {"marvolen.ctl", settings("LOG2.TXT")},
        {"LOG1.TXT", dos({"12:00 Sent C:\\FILES\\A\\BAR.ZIP"})},
        {"LOG2.TXT", dos({"12:05 Sent C:\\FILES\\B\\ZAP.LZH"})},
        {"FILES/A/FILES.BBS",
         dos({"FOO.ZIP      [07] Foo program", " more about foo", "BAR.ZIP      [12] Bar tool"})},
        {"FILES/B/FILES.BBS", dos({"ZAP.LZH      [41] Zapper"})},
    };
    Download bar{
        "BAR.ZIP      [13] Bar tool\n", "FILES/A/FILES.BBS",
        dos({"FOO.ZIP      [07] Foo program", " more about foo", "BAR.ZIP      [13] Bar tool"}),
        in_place_failures("FILES/A/FILES.BBS",
                          dos({"FOO.ZIP      [07] Foo program", " more about foo",
                               "BAR.ZIP      [13] Bar tool"}))};
    Download zap{"ZAP.LZH      [42] Zapper\n", "FILES/B/FILES.BBS",
                 dos({"ZAP.LZH      [42] Zapper"}),
                 in_place_failures("FILES/B/FILES.BBS", dos({"ZAP.LZH      [42] Zapper"}))};
    b.segments = {startup(), scanned_log("LOG1.TXT", {bar}), scanned_log("LOG2.TXT", {zap})};
    return b;
}

Board insertion_board() {
    Board b;
    b.name = "log mode, inserts counters";
    b.files = {
        {"marvolen.ctl", settings("geen")},
        {"LOG1.TXT",
         dos({"12:00 Sent C:\\FILES\\A\\NEW.ZIP", "12:01 Sent C:\\FILES\\B\\SOLO.ARJ"})},
        {"FILES/A/FILES.BBS",
         dos({"README.TXT   [03] Read me first", "NEW.ZIP      A new program",
              " second line of its description", "", "OLD.ZIP      [99] Old program"})},
        // The last entry has only its name and no line end.
        {"FILES/B/FILES.BBS", dos({"TOOL.EXE     [01] Tool"}) + "SOLO.ARJ"},
    };
    std::string a_after =
        dos({"README.TXT   [03] Read me first", "NEW.ZIP      [01] A new program",
             " second line of its description", "", "OLD.ZIP      [99] Old program"});
    std::string b_after = dos({"TOOL.EXE     [01] Tool", "SOLO.ARJ     [01] Geen beschrijving"});
    Download fresh{"NEW.ZIP      [01] A new program\n", "FILES/A/FILES.BBS", a_after,
                   insertion_failures("C:\\FILES\\A\\FILES.BBS", "C:\\FILES\\A\\FILES.BAK",
                                      "FILES/A/FILES.BAK", a_after)};
    Download solo{"SOLO.ARJ     [01] Geen beschrijving\n", "FILES/B/FILES.BBS", b_after,
                  insertion_failures("C:\\FILES\\B\\FILES.BBS", "C:\\FILES\\B\\FILES.BAK",
                                     "FILES/B/FILES.BAK", b_after)};
    b.segments = {startup(), scanned_log("LOG1.TXT", {fresh, solo})};
    return b;
}

Board request_path_board() {
    Board b;
    b.name = "log mode, request-path search";
    b.files = {
        {"marvolen.ctl", settings("geen")},
        {"LOG1.TXT", dos({"+ 12:00 Z-SEND/32: ZAP.LZH"})},
        {"PATHS.LST", dos({"; where requested files lie", "Request path       C:\\FILES\\A\\",
                           "Request path       C:\\FILES\\B\\"})},
        {"FILES/A/FILES.BBS", dos({"FOO.ZIP      [07] Foo program", " more about foo"})},
        {"FILES/B/FILES.BBS", dos({"ZAP.LZH      [41] Zapper"})},
    };
    std::string b_after = dos({"ZAP.LZH      [42] Zapper"});
    std::vector<Variant> failures = in_place_failures("FILES/B/FILES.BBS", b_after);
    failures.push_back({messages::missing_file("PATHS.LST"), {}, true, 1});
    Download zap{"ZAP.LZH      [42] Zapper\n", "FILES/B/FILES.BBS", b_after, failures};
    b.segments = {startup(), scanned_log("LOG1.TXT", {zap})};
    return b;
}

// --once over one log with one download counted in place, on a board without marvolen.pos:
// the state file's own failures, and the download's, which make the log wait for a later run.
Board once_board() {
    Board b;
    b.name = "log mode, --once";
    b.args = {"--once"};
    const std::string log = dos({"12:00 Sent C:\\FILES\\A\\BAR.ZIP"});
    const std::string before = dos({"FOO.ZIP      [07] Foo program", "BAR.ZIP      [12] Bar tool"});
    const std::string after = dos({"FOO.ZIP      [07] Foo program", "BAR.ZIP      [13] Bar tool"});
    b.files = {{"marvolen.ctl", settings("geen")}, {"LOG1.TXT", log}, {"FILES/A/FILES.BBS", before}};
    const std::string reading = messages::reading_log("LOG1.TXT");
    const std::string counted = "BAR.ZIP      [13] Bar tool\n";
    const FileRules state = {{"marvolen.pos", anything()}};
    FileRules changed = state;
    changed["FILES/A/FILES.BBS"] = holds(after);
    const auto waits = [&](std::int64_t offset, std::string_view why) {
        return messages::log_waits("LOG1.TXT", offset, why);
    };
    const std::string bar_waits = waits(0, "C:\\FILES\\A\\BAR.ZIP: lijst niet bij te werken");
    const auto all = static_cast<std::int64_t>(log.size());
    const Segment once = {
        {reading + counted + "\n\n", changed},
        {"", state, true, 1, std::string(messages::kPositionsFailed)},
        {"", state, true, 1, std::string(messages::kPositionsNotWritten)},
        {reading + counted + "\n\n", changed, false, 0, std::string(messages::kPositionsUnreadable)},
        {messages::missing_file("LOG1.TXT"), state},
        // The list not opened, or not read: it counts as missing, which no later run changes.
        {reading + "\n\n", state},
        {reading + "\n\n", state, false, 1, waits(0, messages::kLogUnreadable)},
        {reading + counted + "\n\n", changed, false, 1, waits(all, messages::kLogUnreadable)},
        {reading + kRewriteFailed + "\n\n", state, false, 1, bar_waits},
        {reading + kRewriteFailed + "\n\n", changed, false, 1, bar_waits},
        {reading + counted, changed, true, 1, std::string(messages::kPositionsUpdateFailed)},
        {reading + counted + "\n\n", changed, false, 1, std::string(messages::kPositionsNotFinished)},
    };
    b.segments = {startup(), once};
    return b;
}

const std::string kAreaList =
    dos({"C:\\FILES\\A\\ Area A, the main one", "C:\\FILES\\B\\ no list here", "C:\\FILES\\C\\"});

std::vector<Area> areas(const std::string& a_after, const std::string& c_after) {
    return {{"C:\\FILES\\A\\FILES.BBS", "FILES/A/FILES.BBS", "C:\\FILES\\A\\FILES.BAK",
             "FILES/A/FILES.BAK", a_after},
            {"C:\\FILES\\B\\FILES.BBS", "FILES/B/FILES.BBS", "C:\\FILES\\B\\FILES.BAK",
             "FILES/B/FILES.BAK", "", true},
            {"C:\\FILES\\C\\FILES.BBS", "FILES/C/FILES.BBS", "C:\\FILES\\C\\FILES.BAK",
             "FILES/C/FILES.BAK", c_after}};
}

Board all_board() {
    Board b;
    b.name = "all";
    b.args = {"all"};
    b.files = {
        {"marvolen.ctl", settings("geen")},
        {"AREAS.LST", kAreaList},
        {"FILES/A/FILES.BBS", dos({"FOO.ZIP      [07] Foo program", " more about foo",
                                   "BAR.ZIP      Bar tool", "", "SHORT.TXT"})},
        {"FILES/C/FILES.BBS", dos({"ZAP.LZH      Zapper"})},
    };
    std::string a_after =
        dos({"FOO.ZIP      [07] Foo program", " more about foo", "BAR.ZIP      [00] Bar tool", "",
             "SHORT.TXT    [00] Geen beschrijving"});
    std::string c_after = dos({"ZAP.LZH      [00] Zapper"});
    b.segments = {startup(),
                  walk(std::string(messages::kAllHeader), "AREAS.LST", areas(a_after, c_after))};
    return b;
}

Board strip_board() {
    Board b;
    b.name = "strip";
    b.args = {"strip"};
    b.files = {
        {"marvolen.ctl", settings("geen")},
        {"AREAS.LST", kAreaList},
        {"FILES/A/FILES.BBS", dos({"=== [Nieuw] ===", "FOO.ZIP      [07] Foo program",
                                   " more about foo", "BAR.ZIP      Bar tool"})},
        {"FILES/C/FILES.BBS", dos({"ZAP.LZH      [42] Zapper"})},
    };
    std::string a_after = dos({"=== [Nieuw] ===", "FOO.ZIP      Foo program", " more about foo",
                               "BAR.ZIP      Bar tool"});
    std::string c_after = dos({"ZAP.LZH      Zapper"});
    b.segments = {startup(),
                  walk(std::string(messages::kStripHeader), "AREAS.LST", areas(a_after, c_after))};
    return b;
}

// `all --from (00)` under three digits: old fields converted, a field of its own kept, an entry
// without one given a zero counter; `strip --from (00)` takes out both styles.
Board convert_board() {
    Board b;
    b.name = "all --from";
    b.args = {"--from", "(00)", "all"};
    const std::string three = e2e::ctl("LOG1.TXT", "geen", "[", "]", "3", "PATHS.LST",
                                       "Geen beschrijving", "AREAS.LST");
    b.files = {
        {"marvolen.ctl", three},
        {"AREAS.LST", kAreaList},
        {"FILES/A/FILES.BBS", dos({"FOO.ZIP      (07) Foo program", " more about foo",
                                   "BAR.ZIP      [012] Bar tool", "", "NEW.ZIP      ( 9)\tNew"})},
        {"FILES/C/FILES.BBS", dos({"ZAP.LZH      Zapper"})},
    };
    std::string a_after = dos({"FOO.ZIP      [007] Foo program", " more about foo",
                               "BAR.ZIP      [012] Bar tool", "", "NEW.ZIP      [009]\tNew"});
    std::string c_after = dos({"ZAP.LZH      [000] Zapper"});
    b.segments = {startup(),
                  walk(std::string(messages::kAllHeader), "AREAS.LST", areas(a_after, c_after))};
    return b;
}

Board strip_from_board() {
    Board b;
    b.name = "strip --from";
    b.args = {"--from", "(00)", "strip"};
    b.files = {
        {"marvolen.ctl", settings("geen")},
        {"AREAS.LST", kAreaList},
        {"FILES/A/FILES.BBS", dos({"FOO.ZIP      (07) Foo program", " more about foo",
                                   "BAR.ZIP      [12] Bar tool", "BAZ.ZIP      (07)\tBaz"})},
        {"FILES/C/FILES.BBS", dos({"ZAP.LZH      (42) Zapper"})},
    };
    std::string a_after = dos({"FOO.ZIP      Foo program", " more about foo",
                               "BAR.ZIP      Bar tool", "BAZ.ZIP      \tBaz"});
    std::string c_after = dos({"ZAP.LZH      Zapper"});
    b.segments = {startup(),
                  walk(std::string(messages::kStripHeader), "AREAS.LST", areas(a_after, c_after))};
    return b;
}

// ---------------------------------------------------------------------------------------------
// Running and judging.

constexpr const char* kKinds[] = {"open",  "read",   "write", "flush", "sync",
                                  "close", "rename", "remove", "alloc"};

// Every call of these kinds is checked where it is made: its failure must show. (An open or a
// read may fail unseen: a list that was missing anyway, the read that only finds the end.)
bool must_show(std::string_view kind) {
    for (std::string_view checked : {"write", "flush", "sync", "rename", "alloc"})
        if (kind == checked) return true;
    return false;
}

// Why an outcome is not this allowed one, or "" when it is.
std::string mismatch(const e2e::Outcome& got, const FileTree& before, const Allowed& want) {
    if (got.out != want.out) return "output differs";
    if (got.err != want.err) return "standard error differs: " + e2e::visible(got.err);
    if (got.exit_code != want.exit) return "exit code " + std::to_string(got.exit_code);
    FileRules rules;
    for (const auto& [path, bytes] : before) rules[path] = holds(bytes);
    merge(rules, want.files);
    for (const auto& [path, rule] : rules) {
        auto it = got.after.find(path);
        if (rule.kind == FileRule::absent) {
            if (it != got.after.end()) return path + " must not exist";
            continue;
        }
        if (it == got.after.end()) {
            if (rule.kind == FileRule::any) continue;
            return path + " is missing";
        }
        if (rule.kind == FileRule::equals && it->second != rule.bytes)
            return path + " holds:\n" + e2e::visible(it->second);
    }
    for (const auto& [path, bytes] : got.after)
        if (!rules.count(path)) return "unexpected file " + path;
    return "";
}

e2e::Case case_for(const Board& board, const std::map<std::string, std::string>& env,
                   bool dry_run) {
    e2e::Case c;
    c.name = board.name + (dry_run ? ", dry run" : "");
    c.args = board.args;
    if (dry_run) c.args.insert(c.args.begin(), "--dry-run");
    c.files = board.files;
    c.env = env;
    c.env["MARVOLEN_DRIVE_C"] = "@DIR@";
    c.faulty = true;
    return c;
}

long lines_differing(const std::string& before, const std::string& after) {
    std::istringstream old_text(before), new_text(after);
    std::string old_line, new_line;
    long differing = 0;
    for (;;) {
        const bool more_old = static_cast<bool>(std::getline(old_text, old_line));
        const bool more_new = static_cast<bool>(std::getline(new_text, new_line));
        if (!more_old && !more_new) return differing;
        if (more_old != more_new || old_line != new_line) ++differing;
    }
}

// What a dry run that ends as `want` says on standard error: each list the real run changes
// there, with its changed lines (the boards change their lists in the order of their names),
// and the totals. A run that ends before its banner has no dry run to sum up.
std::string dry_run_summary(const FileTree& before, const Allowed& want) {
    if (!want.out.starts_with(e2e::kBanner)) return "";
    std::string named;
    long lists = 0, lines = 0;
    for (const auto& [path, rule] : want.files) {
        auto was = before.find(path);
        if (rule.kind != FileRule::equals || !path.ends_with("FILES.BBS") || was == before.end() ||
            was->second == rule.bytes)
            continue;
        std::string dos_path = "C:\\" + path;
        std::replace(dos_path.begin(), dos_path.end(), '/', '\\');
        const long changed = lines_differing(was->second, rule.bytes);
        named += messages::would_change(dos_path, changed);
        ++lists;
        lines += changed;
    }
    return named + messages::would_change_total(lists, lines);
}

// A dry run changes no file whatever fails in it: it prints one of the real run's outcomes,
// ends with its exit code, and sums up the lists that outcome changes.
std::string dry_mismatch(const e2e::Outcome& got, const FileTree& before, const Allowed& want) {
    if (got.out != want.out) return "output differs";
    if (got.exit_code != want.exit) return "exit code " + std::to_string(got.exit_code);
    if (got.after != before) return "the dry run changed the board";
    if (got.err != dry_run_summary(before, want)) return "standard error:\n" + e2e::visible(got.err);
    return "";
}

// Checks one run against every allowed outcome; true when one fits.
bool judge(const Board& board, const std::vector<Allowed>& allowed, const std::string& fault,
           bool dry_run, bool& deviated) {
    e2e::Outcome got = e2e::run_case(case_for(board, {{"MARVOLEN_FAULT", fault}}, dry_run));
    std::string first_reason;
    for (std::size_t i = 0; i < allowed.size(); ++i) {
        std::string reason = dry_run ? dry_mismatch(got, board.files, allowed[i])
                                     : mismatch(got, board.files, allowed[i]);
        if (reason.empty()) {
            deviated = i != 0;
            return true;
        }
        if (i == 0) first_reason = reason;
    }
    std::string shown;
    for (const auto& a : allowed) shown += "---\n" + e2e::visible(a.out) + "\n";
    ADD_FAILURE() << board.name << (dry_run ? ", dry run" : "") << ", fault " << fault
                  << ": no allowed outcome fits (normal run: " << first_reason << ", exit "
                  << got.exit_code << ")\noutput:\n"
                  << e2e::visible(got.out) << "\nallowed outputs:\n"
                  << shown;
    return false;
}

std::map<std::string, long> calls_made(const Board& board, bool dry_run) {
    fs::path report = fs::temp_directory_path() /
                      ("marvolen-fault-report-" + std::to_string(::getpid()) + ".txt");
    e2e::Outcome got = e2e::run_case(
        case_for(board, {{"MARVOLEN_FAULT_REPORT", report.string()}}, dry_run));
    // Without a fault the run must be exactly the normal one.
    Allowed normal = combine(board.segments).front();
    EXPECT_EQ(dry_run ? dry_mismatch(got, board.files, normal) : mismatch(got, board.files, normal),
              "")
        << board.name << (dry_run ? ", dry run" : "") << ", no fault:\n"
        << e2e::visible(got.out);
    std::map<std::string, long> calls;
    std::ifstream in(report);
    std::string kind;
    long count = 0;
    while (in >> kind >> count) calls[kind] = count;
    fs::remove(report);
    return calls;
}

void sweep(const Board& board, bool dry_run = false) {
    std::vector<Allowed> allowed = combine(board.segments);
    std::map<std::string, long> calls = calls_made(board, dry_run);
    ASSERT_FALSE(calls.empty()) << "the fault report was not written";
    long points = 0;
    long deviating = 0;
    std::string per_kind;
    for (const char* kind : kKinds) {
        long count = calls[kind];
        per_kind += std::string(" ") + kind + "=" + std::to_string(count);
        for (long n = 1; n <= count; ++n) {
            bool deviated = false;
            std::string fault = std::string(kind) + ":" + std::to_string(n);
            if (judge(board, allowed, fault, dry_run, deviated) && must_show(kind)) {
                EXPECT_TRUE(deviated) << board.name << ", fault " << fault
                                      << " was passed over: the run looks like one without it";
            }
            ++points;
            if (deviated) ++deviating;
        }
    }
    ::testing::Test::RecordProperty("fault_points", std::to_string(points));
    std::printf("[ fault sweep ] %s%s: %ld fault points (%ld changed the outcome);%s\n",
                board.name.c_str(), dry_run ? ", dry run" : "", points, deviating,
                per_kind.c_str());
    EXPECT_GT(points, 0);
}

TEST(FaultSweep, LogModeCountInPlace) { sweep(in_place_board()); }
TEST(FaultSweep, LogModeInsertion) { sweep(insertion_board()); }
TEST(FaultSweep, LogModeRequestPathSearch) { sweep(request_path_board()); }
TEST(FaultSweep, LogModeOnce) { sweep(once_board()); }
TEST(FaultSweep, All) { sweep(all_board()); }
TEST(FaultSweep, Strip) { sweep(strip_board()); }
TEST(FaultSweep, AllFrom) { sweep(convert_board()); }
TEST(FaultSweep, StripFrom) { sweep(strip_from_board()); }

// The same faults in a dry run: the board stays as it is, and the run says what the real run
// would say and ends as it would end.
TEST(FaultSweep, DryRunLogModeCountInPlace) { sweep(in_place_board(), true); }
TEST(FaultSweep, DryRunLogModeInsertion) { sweep(insertion_board(), true); }
TEST(FaultSweep, DryRunAll) { sweep(all_board(), true); }

}  // namespace
