// Input a board should never have, end to end: random bytes in a log, lines of a mebibyte,
// directories and links where files should be, lists with odd line ends or none, and an empty
// value on each line of the configuration. Each gets its own message and exit code, the run
// ends by itself, and no list is damaged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "harness.h"
#include "text/messages.h"

namespace {

namespace messages = marvolen::messages;

using namespace std::string_literals;
using e2e::Case;
using e2e::dos;
using e2e::kBanner;

constexpr std::size_t kMiB = 1 << 20;

std::string settings(std::string second_log = "geen") {
    return e2e::ctl("LOG1.TXT", second_log, "[", "]", "2", "PATHS.LST", "Geen beschrijving",
                    "AREAS.LST");
}

std::string scan(const std::string& log, const std::string& printed) {
    return messages::reading_log(log) + printed + "\n\n";
}

Case board(std::string name, std::vector<std::string> args = {}) {
    Case c;
    c.name = std::move(name);
    c.args = std::move(args);
    c.env = {{"MARVOLEN_DRIVE_C", "@DIR@"}};
    c.files = {{"marvolen.ctl", settings()}};
    return c;
}

void tried(const char* group, std::size_t count) {
    ::testing::Test::RecordProperty("bad_inputs", std::to_string(count));
    std::printf("[ bad input ] %s: %zu inputs\n", group, count);
}

// ---------------------------------------------------------------------------------------------

// Random bytes from every value but Ctrl-Z, with a fixed seed, checked to hold none of the
// markers of a download line so that what the log reports is known.
std::string random_junk(std::mt19937& random, std::size_t size) {
    std::uniform_int_distribution<int> byte(0, 255);
    std::string junk;
    while (junk.size() < size) {
        char c = static_cast<char>(byte(random));
        if (c != 26) junk += c;
    }
    for (const char* marker : {"Download", "sent ", "Sent ", "DL-", "Z-SEND"})
        if (junk.find(marker) != std::string::npos)
            throw std::runtime_error("the seed gives a marker; choose another");
    return junk;
}

TEST(BadInput, RandomBytesInALog) {
    std::mt19937 random(20240611);
    std::string before_ctrl_z = random_junk(random, 5000) + "\r\n" +
                                "\x00\xe9\xff 12:00 Sent C:\\FILES\\A\\FOO.ZIP\r\n"s +
                                random_junk(random, 3000) + "\r\n";
    // Everything behind the Ctrl-Z is not read, the download named there included.
    std::string after_ctrl_z = "12:01 Sent C:\\FILES\\A\\BAR.ZIP\r\n" + random_junk(random, 2000);

    Case c = board("random bytes, NUL and bytes over 127 in a log, then a Ctrl-Z");
    c.files["LOG1.TXT"] = before_ctrl_z + "\x1a" + after_ctrl_z;
    c.files["FILES/A/FILES.BBS"] =
        dos({"FOO.ZIP      [07] Foo \x00 program \xe9\xff"s, "BAR.ZIP      [12] Bar tool"});
    c.expected_stdout =
        std::string(kBanner) + scan("LOG1.TXT", "FOO.ZIP      [08] Foo \x00 program \xe9\xff\n"s);
    c.changed = {{"FILES/A/FILES.BBS", dos({"FOO.ZIP      [08] Foo \x00 program \xe9\xff"s,
                                            "BAR.ZIP      [12] Bar tool"})}};
    e2e::expect_case(c);

    // The same bytes in a list: a NUL or a high byte is a character like any other.
    Case all = board("NUL and bytes over 127 in a list, all", {"all"});
    all.files["AREAS.LST"] = dos({"C:\\FILES\\A\\"});
    all.files["FILES/A/FILES.BBS"] =
        dos({"FOO.ZIP      Foo \x00 program \xe9\xff"s, "\x00\xe9.ZIP"s});
    all.expected_stdout =
        std::string(kBanner) + "Invoegen counters voor: \n" + "\nC:\\FILES\\A\\FILES.BBS" + "\n";
    all.changed = {{"FILES/A/FILES.BBS", dos({"FOO.ZIP      [00] Foo \x00 program \xe9\xff"s,
                                              "\x00\xe9.ZIP       [00] Geen beschrijving"s})}};
    e2e::expect_case(all);
    tried("random bytes", 2);
}

// ---------------------------------------------------------------------------------------------

TEST(BadInput, LinesOfAMebibyte) {
    const std::string x(kMiB, 'x');
    std::vector<Case> cases;

    // A log line: its first piece names the file, the rest is read piece by piece and passed over.
    {
        Case c = board("log line of 1 MiB");
        c.files["LOG1.TXT"] = "12:00 Sent C:\\FILES\\A\\FOO.ZIP " + x + "\r\n" +
                              dos({"12:01 Sent C:\\FILES\\A\\BAR.ZIP"});
        c.files["FILES/A/FILES.BBS"] =
            dos({"FOO.ZIP      [07] Foo program", "BAR.ZIP      [12] Bar tool"});
        c.expected_stdout =
            std::string(kBanner) +
            scan("LOG1.TXT", "FOO.ZIP      [08] Foo program\nBAR.ZIP      [13] Bar tool\n");
        c.changed = {{"FILES/A/FILES.BBS",
                      dos({"FOO.ZIP      [08] Foo program", "BAR.ZIP      [13] Bar tool"})}};
        cases.push_back(c);
    }
    // A list line ahead of the entry: the entry is still found and counted in its own place.
    {
        Case c = board("list line of 1 MiB before an entry counted in place");
        c.files["LOG1.TXT"] = dos({"12:00 Sent C:\\FILES\\A\\FOO.ZIP"});
        c.files["FILES/A/FILES.BBS"] =
            "READ.ME      " + x + "\r\n" + dos({"FOO.ZIP      [07] Foo program"});
        c.expected_stdout =
            std::string(kBanner) + scan("LOG1.TXT", "FOO.ZIP      [08] Foo program\n");
        c.changed = {{"FILES/A/FILES.BBS",
                      "READ.ME      " + x + "\r\n" + dos({"FOO.ZIP      [08] Foo program"})}};
        cases.push_back(c);
    }
    // The insertion copies the long line whole.
    {
        Case c = board("list line of 1 MiB copied by an insertion");
        c.files["LOG1.TXT"] = dos({"12:00 Sent C:\\FILES\\B\\NEW.ZIP"});
        c.files["FILES/B/FILES.BBS"] = "LONG.TXT     " + x + "\r\n" + dos({"NEW.ZIP      New one"});
        c.expected_stdout = std::string(kBanner) + scan("LOG1.TXT", "NEW.ZIP      [01] New one\n");
        c.changed = {{"FILES/B/FILES.BBS",
                      "LONG.TXT     " + x + "\r\n" + dos({"NEW.ZIP      [01] New one"})}};
        cases.push_back(c);
    }
    // all: the field goes behind the name column of the line, and nowhere in the rest of it.
    {
        Case c = board("list line of 1 MiB, all", {"all"});
        c.files["AREAS.LST"] = dos({"C:\\FILES\\C\\"});
        c.files["FILES/C/FILES.BBS"] = "LONG.TXT     " + x + "\r\n" + dos({"ZAP.LZH      Zapper"});
        c.expected_stdout =
            std::string(kBanner) + "Invoegen counters voor: \n\nC:\\FILES\\C\\FILES.BBS\n";
        c.changed = {{"FILES/C/FILES.BBS",
                      "LONG.TXT     [00] " + x + "\r\n" + dos({"ZAP.LZH      [00] Zapper"})}};
        cases.push_back(c);
    }
    // strip: the second piece of the line looks like an entry with a field; it is not one.
    {
        std::string first_piece = "LONG.TXT     [42] " + std::string(511 - 18, 'w');
        std::string rest = std::string(13, 'w') + "[55] " + std::string(kMiB, 'w');
        Case c = board("list line of 1 MiB, strip", {"strip"});
        c.files["AREAS.LST"] = dos({"C:\\FILES\\C\\"});
        c.files["FILES/C/FILES.BBS"] =
            first_piece + rest + "\r\n" + dos({"ZAP.LZH      [42] Zapper"});
        c.expected_stdout =
            std::string(kBanner) + "Verwijderen counters voor: \n\nC:\\FILES\\C\\FILES.BBS\n";
        c.changed = {{"FILES/C/FILES.BBS", "LONG.TXT     " + std::string(511 - 18, 'w') + rest +
                                               "\r\n" + dos({"ZAP.LZH      Zapper"})}};
        cases.push_back(c);
    }
    // An area line: its first read names the area; the rest of it is no area line (it would
    // end the walk), so the next area is still done.
    {
        Case c = board("area list line of 1 MiB", {"all"});
        c.files["AREAS.LST"] = "C:\\FILES\\A\\" + x + "\r\n" + dos({"C:\\FILES\\C\\"});
        c.files["FILES/A/FILES.BBS"] = dos({"FOO.ZIP      Foo program"});
        c.files["FILES/C/FILES.BBS"] = dos({"ZAP.LZH      Zapper"});
        c.expected_stdout = std::string(kBanner) + "Invoegen counters voor: \n" +
                            "\nC:\\FILES\\A\\FILES.BBS\nC:\\FILES\\C\\FILES.BBS\n";
        c.changed = {{"FILES/A/FILES.BBS", dos({"FOO.ZIP      [00] Foo program"})},
                     {"FILES/C/FILES.BBS", dos({"ZAP.LZH      [00] Zapper"})}};
        cases.push_back(c);
    }
    // A request-path line: its first piece gives a directory that misses, the rest holds no
    // "Request path", and the next line finds the file.
    {
        Case c = board("request-path list line of 1 MiB");
        c.files["LOG1.TXT"] = dos({"12:00 Z-SEND/32: ZAP.LZH"});
        c.files["PATHS.LST"] = "Request path       C:\\FILES\\A\\" + std::string(kMiB, 'p') +
                               "\r\n" + dos({"Request path       C:\\FILES\\B\\"});
        c.files["FILES/A/FILES.BBS"] = dos({"FOO.ZIP      [07] Foo program"});
        c.files["FILES/B/FILES.BBS"] = dos({"ZAP.LZH      [41] Zapper"});
        c.expected_stdout = std::string(kBanner) + scan("LOG1.TXT", "ZAP.LZH      [42] Zapper\n");
        c.changed = {{"FILES/B/FILES.BBS", dos({"ZAP.LZH      [42] Zapper"})}};
        cases.push_back(c);
    }
    for (const auto& c : cases) e2e::expect_case(c);
    tried("lines of 1 MiB", cases.size());
}

// ---------------------------------------------------------------------------------------------

TEST(BadInput, DirectoriesWhereFilesShouldBe) {
    std::vector<Case> cases;
    {
        Case c = board("a directory as the first log");
        c.files["marvolen.ctl"] = settings("LOG2.TXT");
        c.dirs = {"LOG1.TXT"};
        c.files["LOG2.TXT"] = dos({"12:00 Sent C:\\FILES\\A\\FOO.ZIP"});
        c.files["FILES/A/FILES.BBS"] = dos({"FOO.ZIP      [07] Foo program"});
        c.expected_stdout = std::string(kBanner) + "\n >> Kan LOG1.TXT niet vinden \n" +
                            scan("LOG2.TXT", "FOO.ZIP      [08] Foo program\n");
        c.changed = {{"FILES/A/FILES.BBS", dos({"FOO.ZIP      [08] Foo program"})}};
        cases.push_back(c);
    }
    {
        Case c = board("a directory as the list of a download");
        c.files["LOG1.TXT"] = dos({"12:00 Sent C:\\FILES\\A\\FOO.ZIP"});
        c.dirs = {"FILES/A/FILES.BBS"};
        c.expected_stdout = std::string(kBanner) + scan("LOG1.TXT", "");
        cases.push_back(c);
    }
    {
        Case c = board("a directory as one list of all", {"all"});
        c.files["AREAS.LST"] = dos({"C:\\FILES\\A\\", "C:\\FILES\\C\\"});
        c.dirs = {"FILES/A/FILES.BBS"};
        c.files["FILES/C/FILES.BBS"] = dos({"ZAP.LZH      Zapper"});
        c.expected_stdout =
            std::string(kBanner) + "Invoegen counters voor: \n" +
            "\nC:\\FILES\\A\\FILES.BBS >> Niet gevonden!\nC:\\FILES\\C\\FILES.BBS\n";
        c.changed = {{"FILES/C/FILES.BBS", dos({"ZAP.LZH      [00] Zapper"})}};
        cases.push_back(c);
    }
    {
        Case c = board("a directory as the configuration");
        c.files.clear();
        c.dirs = {"marvolen.ctl"};
        c.expected_stdout = "Configuratiefile niet gevonden";
        c.expected_exit = 1;
        cases.push_back(c);
    }
    {
        Case c = board("a directory as the area list", {"strip"});
        c.dirs = {"AREAS.LST"};
        c.expected_stdout = std::string(kBanner) + "\n >> Kan AREAS.LST niet vinden \n";
        c.expected_exit = 1;
        cases.push_back(c);
    }
    {
        Case c = board("a directory as the request-path list");
        c.files["LOG1.TXT"] = dos({"12:00 Z-SEND/32: ZAP.LZH", "12:01 Sent C:\\FILES\\A\\FOO.ZIP"});
        c.files["FILES/A/FILES.BBS"] = dos({"FOO.ZIP      [07] Foo program"});
        c.dirs = {"PATHS.LST"};
        c.expected_stdout = std::string(kBanner) + "Lezen van : LOG1.TXT\n\n" +
                            "\n >> Kan PATHS.LST niet vinden \n";
        c.expected_exit = 1;
        cases.push_back(c);
    }
    // A directory where the copy goes: the copy cannot be made, the list stays, the walk ends.
    {
        Case c = board("a directory as FILES.BAK, all", {"all"});
        c.files["AREAS.LST"] = dos({"C:\\FILES\\A\\", "C:\\FILES\\C\\"});
        c.files["FILES/A/FILES.BBS"] = dos({"FOO.ZIP      Foo program"});
        c.dirs = {"FILES/A/FILES.BAK"};
        c.files["FILES/C/FILES.BBS"] = dos({"ZAP.LZH      Zapper"});
        c.expected_stdout =
            std::string(kBanner) + "Invoegen counters voor: \n" +
            "\nC:\\FILES\\A\\FILES.BBS >> Kan C:\\FILES\\A\\FILES.BAK niet openen!\n" + "\n";
        cases.push_back(c);
    }
    {
        Case c = board("a directory as FILES.BAK, insertion");
        c.files["LOG1.TXT"] =
            dos({"12:00 Sent C:\\FILES\\A\\NEW.ZIP", "12:01 Sent C:\\FILES\\A\\FOO.ZIP"});
        c.files["FILES/A/FILES.BBS"] =
            dos({"NEW.ZIP      New one", "FOO.ZIP      [07] Foo program"});
        c.dirs = {"FILES/A/FILES.BAK"};
        c.expected_stdout =
            std::string(kBanner) +
            scan("LOG1.TXT",
                 " >> Kan C:\\FILES\\A\\FILES.BAK niet openen!\nFOO.ZIP      [08] Foo program\n");
        c.changed = {
            {"FILES/A/FILES.BBS", dos({"NEW.ZIP      New one", "FOO.ZIP      [08] Foo program"})}};
        cases.push_back(c);
    }
    for (const auto& c : cases) e2e::expect_case(c);
    tried("directories where files should be", cases.size());
}

// ---------------------------------------------------------------------------------------------

// A sysop who links a list must keep the link: the replacement writes the file it points to.
TEST(BadInput, ListsThatAreSymbolicLinks) {
    std::vector<Case> cases;
    {
        Case c = board("linked list, insertion and a count in place");
        c.files["LOG1.TXT"] =
            dos({"12:00 Sent C:\\FILES\\A\\NEW.ZIP", "12:01 Sent C:\\FILES\\A\\FOO.ZIP"});
        c.files["SHARED/A.BBS"] = dos({"NEW.ZIP      New one", "FOO.ZIP      [07] Foo program"});
        c.links = {{"FILES/A/FILES.BBS", "../../SHARED/A.BBS"}};
        c.expected_stdout =
            std::string(kBanner) +
            scan("LOG1.TXT", "NEW.ZIP      [01] New one\nFOO.ZIP      [08] Foo program\n");
        std::string after = dos({"NEW.ZIP      [01] New one", "FOO.ZIP      [08] Foo program"});
        // Afterwards a link shows under its target's path; the harness checks it is still a
        // link.
        c.changed = {{"SHARED/A.BBS", after}};
        cases.push_back(c);
    }
    {
        Case c = board("linked lists, all: a relative link, an absolute one and a dangling one",
                       {"all"});
        c.files["AREAS.LST"] = dos({"C:\\FILES\\A\\", "C:\\FILES\\B\\", "C:\\FILES\\C\\"});
        c.files["SHARED/A.BBS"] = dos({"FOO.ZIP      Foo program"});
        c.files["SHARED/C.BBS"] = dos({"ZAP.LZH      Zapper"});
        c.links = {{"FILES/A/FILES.BBS", "../../SHARED/A.BBS"},
                   {"FILES/B/FILES.BBS", "../../SHARED/GONE.BBS"},
                   {"FILES/C/FILES.BBS", "@DIR@/SHARED/C.BBS"}};
        c.expected_stdout = std::string(kBanner) + "Invoegen counters voor: \n" +
                            "\nC:\\FILES\\A\\FILES.BBS\nC:\\FILES\\B\\FILES.BBS >> Niet gevonden!" +
                            "\nC:\\FILES\\C\\FILES.BBS\n";
        std::string a_after = dos({"FOO.ZIP      [00] Foo program"});
        std::string c_after = dos({"ZAP.LZH      [00] Zapper"});
        c.changed = {{"SHARED/A.BBS", a_after}, {"SHARED/C.BBS", c_after}};
        cases.push_back(c);
    }
    {
        Case c = board("linked list, strip", {"strip"});
        c.files["AREAS.LST"] = dos({"C:\\FILES\\A\\"});
        c.files["SHARED/A.BBS"] = dos({"FOO.ZIP      [42] Foo program"});
        c.links = {{"FILES/A/FILES.BBS", "../../SHARED/A.BBS"}};
        c.expected_stdout =
            std::string(kBanner) + "Verwijderen counters voor: \n" + "\nC:\\FILES\\A\\FILES.BBS\n";
        std::string after = dos({"FOO.ZIP      Foo program"});
        c.changed = {{"SHARED/A.BBS", after}};
        cases.push_back(c);
    }
    for (const auto& c : cases) e2e::expect_case(c);
    tried("lists that are symbolic links", cases.size());
}

// ---------------------------------------------------------------------------------------------

TEST(BadInput, ListLineEnds) {
    std::vector<Case> cases;
    // No line end at all: a count in place writes none, an insertion into a long line adds none.
    {
        Case c = board("list without any line end, counted in place");
        c.files["LOG1.TXT"] = dos({"12:00 Sent C:\\FILES\\A\\FOO.ZIP"});
        c.files["FILES/A/FILES.BBS"] = "FOO.ZIP      [07] Foo program";
        c.expected_stdout =
            std::string(kBanner) + scan("LOG1.TXT", "FOO.ZIP      [08] Foo program");
        c.changed = {{"FILES/A/FILES.BBS", "FOO.ZIP      [08] Foo program"}};
        cases.push_back(c);
    }
    {
        Case c = board("list without any line end, insertion");
        c.files["LOG1.TXT"] = dos({"12:00 Sent C:\\FILES\\B\\NEW.ZIP"});
        c.files["FILES/B/FILES.BBS"] = "NEW.ZIP      New one";
        c.expected_stdout = std::string(kBanner) + scan("LOG1.TXT", "NEW.ZIP      [01] New one");
        c.changed = {{"FILES/B/FILES.BBS", "NEW.ZIP      [01] New one"}};
        cases.push_back(c);
    }
    {
        Case c = board("list without any line end, all", {"all"});
        c.files["AREAS.LST"] = dos({"C:\\FILES\\C\\"});
        c.files["FILES/C/FILES.BBS"] = "ZAP.LZH      Zapper";
        c.expected_stdout =
            std::string(kBanner) + "Invoegen counters voor: \n\nC:\\FILES\\C\\FILES.BBS\n";
        c.changed = {{"FILES/C/FILES.BBS", "ZAP.LZH      [00] Zapper"}};
        cases.push_back(c);
    }
    {
        Case c = board("list without any line end, strip", {"strip"});
        c.files["AREAS.LST"] = dos({"C:\\FILES\\C\\"});
        c.files["FILES/C/FILES.BBS"] = "ZAP.LZH      [42] Zapper";
        c.expected_stdout =
            std::string(kBanner) + "Verwijderen counters voor: \n\nC:\\FILES\\C\\FILES.BBS\n";
        c.changed = {{"FILES/C/FILES.BBS", "ZAP.LZH      Zapper"}};
        cases.push_back(c);
    }
    // Lone CRs end no line: the whole list is one line, the entry of its first name only, and
    // the count keeps every byte of it.
    {
        Case c = board("list in lone CR line ends, counted in place");
        c.files["LOG1.TXT"] =
            dos({"12:00 Sent C:\\FILES\\A\\BAR.ZIP", "12:01 Sent C:\\FILES\\A\\FOO.ZIP"});
        c.files["FILES/A/FILES.BBS"] = "FOO.ZIP      [07] Foo\rBAR.ZIP      [12] Bar\r";
        c.expected_stdout = std::string(kBanner) +
                            scan("LOG1.TXT", "FOO.ZIP      [08] Foo\rBAR.ZIP      [12] Bar\r");
        c.changed = {{"FILES/A/FILES.BBS", "FOO.ZIP      [08] Foo\rBAR.ZIP      [12] Bar\r"}};
        cases.push_back(c);
    }
    // Bare LF: a count in place keeps the LF and runs into no other line; a rewrite keeps the
    // LF of every line, the one it gave a field included.
    {
        Case c = board("list in bare LF line ends, counted in place");
        c.files["LOG1.TXT"] =
            dos({"12:00 Sent C:\\FILES\\A\\BAR.ZIP", "12:01 Sent C:\\FILES\\A\\FOO.ZIP"});
        c.files["FILES/A/FILES.BBS"] =
            e2e::unix_lines({"FOO.ZIP      [07] Foo", "BAR.ZIP      [12] Bar"});
        c.expected_stdout = std::string(kBanner) +
                            scan("LOG1.TXT", "BAR.ZIP      [13] Bar\nFOO.ZIP      [08] Foo\n");
        c.changed = {{"FILES/A/FILES.BBS",
                      e2e::unix_lines({"FOO.ZIP      [08] Foo", "BAR.ZIP      [13] Bar"})}};
        cases.push_back(c);
    }
    {
        Case c = board("list in bare LF line ends, insertion");
        c.files["LOG1.TXT"] = dos({"12:00 Sent C:\\FILES\\B\\NEW.ZIP"});
        c.files["FILES/B/FILES.BBS"] =
            e2e::unix_lines({"NEW.ZIP      New one", "OLD.ZIP      [03] Old"});
        c.expected_stdout = std::string(kBanner) + scan("LOG1.TXT", "NEW.ZIP      [01] New one\n");
        c.changed = {{"FILES/B/FILES.BBS",
                      e2e::unix_lines({"NEW.ZIP      [01] New one", "OLD.ZIP      [03] Old"})}};
        cases.push_back(c);
    }
    {
        Case c = board("list in bare LF line ends, all", {"all"});
        c.files["AREAS.LST"] = dos({"C:\\FILES\\C\\"});
        c.files["FILES/C/FILES.BBS"] =
            e2e::unix_lines({"ZAP.LZH      Zapper", " more about it", "SHORT.TXT"});
        c.expected_stdout =
            std::string(kBanner) + "Invoegen counters voor: \n\nC:\\FILES\\C\\FILES.BBS\n";
        c.changed = {{"FILES/C/FILES.BBS",
                      e2e::unix_lines({"ZAP.LZH      [00] Zapper", " more about it",
                                       "SHORT.TXT    [00] Geen beschrijving"})}};
        cases.push_back(c);
    }
    for (const auto& c : cases) e2e::expect_case(c);
    tried("list line ends", cases.size());
}

// ---------------------------------------------------------------------------------------------

// One value at a time left empty; the run is the log mode over both logs (an insertion, then
// a request-path search), or all for the area list.
TEST(BadInput, EmptyConfigurationLines) {
    const std::vector<std::string> values = {"LOG1.TXT",  "LOG2.TXT",          "[",        "]", "2",
                                             "PATHS.LST", "Geen beschrijving", "AREAS.LST"};
    const std::string first = messages::reading_log("LOG1.TXT");
    const std::string second = messages::reading_log("LOG2.TXT");
    const std::string a_before = dos({"NEW.ZIP"});
    const std::string a_after = dos({"NEW.ZIP      [01] Geen beschrijving"});
    const std::string b_after = dos({"ZAP.LZH      [42] Zapper"});
    const std::string missing_empty = messages::missing_file("");

    struct Row {
        std::string out;
        int exit;
        e2e::FileTree changed;
    };
    const Row rows[] = {
        // 1: the first log has no name; the second is still read.
        {std::string(kBanner) + missing_empty + second + "ZAP.LZH      [42] Zapper\n\n\n",
         0,
         {{"FILES/B/FILES.BBS", b_after}}},
        // 2: the second log has no name (and is not the switch "geen").
        {std::string(kBanner) + first + "NEW.ZIP      [01] Geen beschrijving\n\n\n" + missing_empty,
         0,
         {{"FILES/A/FILES.BBS", a_after}}},
        // 3: no opening character.
        {"Ongeldige waarde in configuratiefile op regel 3", 1, {}},
        // 4: no closing character: allowed, the new field has none.
        {std::string(kBanner) + first + "NEW.ZIP      [01 Geen beschrijving\n\n\n" + second +
             "ZAP.LZH      [42] Zapper\n\n\n",
         0,
         {{"FILES/A/FILES.BBS", dos({"NEW.ZIP      [01 Geen beschrijving"})},
          {"FILES/B/FILES.BBS", b_after}}},
        // 5: no number of digits.
        {"Ongeldige waarde in configuratiefile op regel 5", 1, {}},
        // 6: the request-path list has no name: the search cannot open it and ends the run.
        {std::string(kBanner) + first + "NEW.ZIP      [01] Geen beschrijving\n\n\n" + second +
             missing_empty,
         1,
         {{"FILES/A/FILES.BBS", a_after}}},
        // 7: an empty default description.
        {std::string(kBanner) + first + "NEW.ZIP      [01] \n\n\n" + second +
             "ZAP.LZH      [42] Zapper\n\n\n",
         0,
         {{"FILES/A/FILES.BBS", dos({"NEW.ZIP      [01] "})}, {"FILES/B/FILES.BBS", b_after}}},
        // 8: the area list has no name (run with all).
        {std::string(kBanner) + missing_empty, 1, {}},
    };
    for (std::size_t line = 0; line < values.size(); ++line) {
        std::vector<std::string> v = values;
        v[line].clear();
        Case c = board("empty configuration line " + std::to_string(line + 1));
        if (line == 7) c.args = {"all"};
        c.files["marvolen.ctl"] = e2e::ctl(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
        c.files["LOG1.TXT"] = dos({"12:00 Sent C:\\FILES\\A\\NEW.ZIP"});
        c.files["LOG2.TXT"] = dos({"12:05 Z-SEND/32: ZAP.LZH"});
        c.files["PATHS.LST"] = dos({"Request path       C:\\FILES\\B\\"});
        c.files["AREAS.LST"] = dos({"C:\\FILES\\B\\"});
        c.files["FILES/A/FILES.BBS"] = a_before;
        c.files["FILES/B/FILES.BBS"] = dos({"ZAP.LZH      [41] Zapper"});
        c.expected_stdout = rows[line].out;
        c.expected_exit = rows[line].exit;
        c.changed = rows[line].changed;
        e2e::expect_case(c);
    }
    tried("empty configuration lines", values.size());
}

}  // namespace
