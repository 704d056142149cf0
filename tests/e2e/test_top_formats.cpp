// marvolen-top's four formats, byte for byte on a small board; the bulletin's 79 columns; the
// table read back by a CSV parser.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"
#include "top/page_style.h"
#include "scratch_dir.h"
#include "top_board.h"

namespace {

using e2e::Case;
using e2e::dos;
using top_board::kCsvHeader;
using top_board::top_case;

// Two areas; a description with quotes and a comma, one with a tab, a name and a description
// with a byte of code page 437 (0x82, e with an acute accent) and HTML's special characters;
// an entry at 0; a list that ends in a Ctrl-Z, which stays (the lists are only read).
Case small_board(std::string name, std::vector<std::string> args) {
    // The arguments pick the format and the code page, while the lists stay the same. The tests
    // that use this board therefore differ in output alone.
    Case c = top_case(std::move(name), std::move(args));
    c.files["AREAS.LST"] = dos({"C:\\FILES\\GAMES\\ Spellen", "C:\\FILES\\TOOLS\\ Gereedschap"});
    c.files["FILES/GAMES/FILES.BBS"] = dos({"DOOM.ZIP     [12] De \"eerste\" episode, deel 1",
                                            "CAF\x82.ZIP     [03] Caf\x82-spel & <meer>"});
    // The highest counter stands in the second area, so the right order needs sorting across
    // areas. The Ctrl-Z follows the last CR LF and must not show up as an entry.
    c.files["FILES/TOOLS/FILES.BBS"] =
        dos({"PKZIP.EXE    [99] Inpakker\tversie 2.04g", "ARJ.EXE      [00] Nul"}) + "\x1a";
    return c;
}

TEST(TopFormats, TextIsABulletinInDosText) {
    Case c = small_board("text", {});
    // The heading counts the three entries listed, without ARJ.EXE at 0. Tab stops count from the
    // start of the line, not of the description: "Inpakker" starts at column 21 and ends at 29, so
    // the tab becomes three spaces, up to 32.
    c.expected_stdout = "De 3 meest gedownloade bestanden\r\n"
                        " 1. PKZIP.EXE    99  Inpakker   versie 2.04g\r\n"
                        " 2. DOOM.ZIP     12  De \"eerste\" episode, deel 1\r\n"
                        " 3. CAF\x82.ZIP      3  Caf\x82-spel & <meer>\r\n";
    e2e::expect_case(c);
}

TEST(TopFormats, AnsiIsTheBulletinInColour) {
    Case c = small_board("ansi", {"-f", "ansi"});
    // Escape sequences take no columns, so the tab still becomes three spaces. The padding of a
    // short number lies inside its colour, as in " 3", and each line resets the colour before its
    // CR LF.
    c.expected_stdout =
        "\x1b[1;33mDe 3 meest gedownloade bestanden\x1b[0m\r\n"
        "\x1b[0;36m 1. \x1b[1;37mPKZIP.EXE    \x1b[1;32m99\x1b[0;37m  Inpakker   versie 2.04g"
        "\x1b[0m\r\n"
        "\x1b[0;36m 2. \x1b[1;37mDOOM.ZIP     \x1b[1;32m12\x1b[0;37m  De \"eerste\" episode, deel 1"
        "\x1b[0m\r\n"
        "\x1b[0;36m 3. \x1b[1;37mCAF\x82.ZIP     \x1b[1;32m 3\x1b[0;37m  Caf\x82-spel & <meer>"
        "\x1b[0m\r\n";
    e2e::expect_case(c);
}

// The code page turns the lists' bytes into UTF-8; 0x82 is a different letter in each.
TEST(TopFormats, CsvInUtf8FromTheListsCodePage) {
    struct Row {
        std::vector<std::string> args;
        std::string_view letter;  // byte 0x82 in UTF-8
    };
    // Without --codepage the result is that of 437. Code pages 437, 850 and 858 agree on this
    // byte, while 866 gives a Cyrillic letter and 1252 a low quotation mark, so those two rows
    // show that the option takes effect.
    const Row rows[] = {
        {{"-f", "csv"}, "\xc3\xa9"},
        {{"-f", "csv", "--codepage", "437"}, "\xc3\xa9"},
        {{"-f", "csv", "--codepage", "850"}, "\xc3\xa9"},
        {{"-f", "csv", "--codepage", "858"}, "\xc3\xa9"},
        {{"-f", "csv", "--codepage", "866"}, "\xd0\x92"},
        {{"-f", "csv", "--codepage", "1252"}, "\xe2\x80\x9a"},
    };
    for (const Row& row : rows) {
        Case c = small_board("csv " + row.args.back(), row.args);
        const std::string letter(row.letter);
        // Just the field with a comma and quotes is put in quotes, with its inner quotes doubled.
        // The tab stays a tab here, and & and < are left as they are.
        c.expected_stdout = std::string(kCsvHeader) +
                            "1,99,PKZIP.EXE,C:\\FILES\\TOOLS\\,Inpakker\tversie 2.04g\r\n"
                            "2,12,DOOM.ZIP,C:\\FILES\\GAMES\\,\"De \"\"eerste\"\" episode, deel 1\"\r\n"
                            "3,3,CAF" + letter + ".ZIP,C:\\FILES\\GAMES\\,Caf" + letter +
                            "-spel & <meer>\r\n";
        e2e::expect_case(c);
    }
}


// The expected page for small_board(). The letter for byte 0x82 is the one thing that varies, and
// it occurs in the name and in the description of the third row.
std::string small_page(std::string_view letter) {
    const std::string l(letter);
    // The style comes from the program's own constant, so a change of style needs no change here.
    // Bar widths are percentages of the highest count with at most one decimal: 12 of 99 is 12.12,
    // written 12.1%, and 3 of 99 is 3.03, written 3%.
    return "<!DOCTYPE html>\n"
           "<html lang=\"nl\">\n"
           "<head>\n"
           "<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<title>De 3 meest gedownloade bestanden</title>\n"
           "<style>\n" + std::string(marvolen::kPageStyle) + "</style>\n"
           "</head>\n"
           "<body>\n"
           "<h1>De 3 meest gedownloade bestanden</h1>\n"
           "<table>\n"
           "<thead>\n"
           "<tr><th class=\"rank\">Nr.</th><th class=\"file\">Bestand</th>"
           "<th class=\"area\">Area</th><th class=\"downloads\">Downloads</th>"
           "<th class=\"meter\"></th><th class=\"description\">Omschrijving</th></tr>\n"
           "</thead>\n"
           "<tbody>\n"
           "<tr><td class=\"rank\">1</td><td class=\"file\">PKZIP.EXE</td>"
           "<td class=\"area\">C:\\FILES\\TOOLS\\</td><td class=\"downloads\">99</td>"
           "<td class=\"meter\"><div class=\"bar\" style=\"width: 100%\"></div></td>"
           "<td class=\"description\">Inpakker\tversie 2.04g</td></tr>\n"
           "<tr><td class=\"rank\">2</td><td class=\"file\">DOOM.ZIP</td>"
           "<td class=\"area\">C:\\FILES\\GAMES\\</td><td class=\"downloads\">12</td>"
           "<td class=\"meter\"><div class=\"bar\" style=\"width: 12.1%\"></div></td>"
           "<td class=\"description\">De &quot;eerste&quot; episode, deel 1</td></tr>\n"
           "<tr><td class=\"rank\">3</td><td class=\"file\">CAF" + l + ".ZIP</td>"
           "<td class=\"area\">C:\\FILES\\GAMES\\</td><td class=\"downloads\">3</td>"
           "<td class=\"meter\"><div class=\"bar\" style=\"width: 3%\"></div></td>"
           "<td class=\"description\">Caf" + l + "-spel &amp; &lt;meer&gt;</td></tr>\n"
           "</tbody>\n"
           "</table>\n"
           "</body>\n"
           "</html>\n";
}

TEST(TopFormats, HtmlIsOneSelfContainedPage) {
    Case c = small_board("html", {"-f", "html"});
    c.expected_stdout = small_page("\xc3\xa9");
    e2e::expect_case(c);

    // This case also covers the --option=value spelling of both options.
    Case cp1252 = small_board("html, code page 1252", {"--format=html", "--codepage=1252"});
    cp1252.expected_stdout = small_page("\xe2\x80\x9a");
    e2e::expect_case(cp1252);
}

// What a list holds is text on the page and in the bulletin, whatever it looks like: no
// element, no address, no control character gets through.
TEST(TopFormats, ListTextCannotBecomeMarkupOrControl) {
    Case c = top_case("hostile descriptions", {"-f", "html"});
    c.files["AREAS.LST"] = dos({"C:\\A\\"});
    c.files["A/FILES.BBS"] = dos({
        "X.ZIP        [09] <script src=\"http://example.org/x.js\"></script>",
        "Y.ZIP        [08] <style>@import url(https://example.org/y.css);</style>",
        "Z.ZIP        [07] <a href='http://example.org/'>link</a> \x1b[5mknipper\x07\x7f",
    });
    e2e::Outcome got = e2e::run_case(c);
    ASSERT_EQ(got.exit_code, 0) << got.err;
    // These are the raw forms; escaped text such as src=&quot; does not match them. "<style" is
    // left out because the page has a style element of its own, which the next checks deal with.
    for (std::string_view never :
         {"<script", "<a ", "src=\"", "href=\"", "href='", "\x1b", "\x07", "\x7f"})
        EXPECT_EQ(got.out.find(never), std::string::npos) << e2e::visible(never);
    // One style element, the page's own, and no @import in it.
    const std::size_t style = got.out.find("<style>");
    ASSERT_NE(style, std::string::npos);
    EXPECT_EQ(got.out.find("<style", style + 1), std::string::npos);
    const std::size_t style_end = got.out.find("</style>", style);
    // The search is limited to the style element, because the word @import may stand as plain text
    // in the description of Y.ZIP.
    EXPECT_EQ(got.out.substr(style, style_end - style).find("@import"), std::string::npos);
    EXPECT_NE(got.out.find("&lt;script src=&quot;http://example.org/x.js&quot;&gt;"),
              std::string::npos);
    // A control character becomes one space. The blank before the escape and the escape itself
    // make two, and the bell and the delete character make the two before </td>.
    EXPECT_NE(got.out.find("link&lt;/a&gt;  [5mknipper  </td>"), std::string::npos)
        << e2e::visible(got.out);

    // In the bulletin the angle brackets stay as they are, since a terminal gives them no meaning.
    // The escape from the list is gone, and the two spaces at the end are dropped, although the
    // line has room for them.
    c.args = {"-f", "ansi"};
    got = e2e::run_case(c);
    EXPECT_NE(got.out.find("\x1b[0;37m  <a href='http://example.org/'>link</a>  [5mknipper"
                           "\x1b[0m\r\n"),
              std::string::npos)
        << e2e::visible(got.out);
}

// No bulletin line is longer than 79 characters: long names are cut at 30, tabs go to the
// next multiple of 8, descriptions end where the line ends. The coloured bulletin is the same
// text on the screen.
TEST(TopFormats, TheBulletinKeepsTo79Columns) {
    // The first name has 40 characters, ten more than are shown. In the second description the
    // fifth of the ten tabs would already pass column 79.
    std::vector<std::string> lines = {
        std::string(36, 'A') + ".ZIP [999] Lang\tmet\ttabs " + std::string(300, 'y'),
        "TABS.ZIP     [998] x\t\t\t\t\t\t\t\t\t\tveel tabs",
    };
    // The counters rise through the list, so the output has to reverse it. With the two lines
    // above this makes 120 entries, as many as -c asks for. The longest line has 94 characters and
    // fits the buffer.
    for (int i = 1; i <= 118; ++i) {
        char line[160];
        std::snprintf(line, sizeof line, "F%03d.ZIP     [%03d] Bestand nummer %d, %s", i, i, i,
                      "met een beschrijving die langer is dan de regel toelaat");
        lines.push_back(line);
    }
    std::string list;
    for (const auto& line : lines) list += line + "\r\n";

    Case c = top_case("79 columns", {"-c", "120"});
    c.files["marvolen.ctl"] = top_board::ctl("3");
    c.files["AREAS.LST"] = dos({"C:\\A\\"});
    c.files["A/FILES.BBS"] = list;
    e2e::Outcome text = e2e::run_case(c);
    ASSERT_EQ(text.exit_code, 0) << text.err;

    std::vector<std::string> got;
    std::size_t start = 0;
    // Each turn takes the text up to the next CR LF and moves `start` past it. Text after the last
    // CR LF would leave `start` short of the end, which the next check catches.
    for (std::size_t end; (end = text.out.find("\r\n", start)) != std::string::npos;
         start = end + 2)
        got.push_back(text.out.substr(start, end - start));
    EXPECT_EQ(start, text.out.size()) << "the last line ends in CR LF";
    // The heading and 120 entries.
    ASSERT_EQ(got.size(), 121u);
    EXPECT_EQ(got[0], "De 120 meest gedownloade bestanden");
    // The description starts at column 41: 5 for the rank, 30 for the name, 4 for the counter and
    // 2 blanks. "Lang" ends at 45 and is filled to 48, "met" ends at 51 and is filled to 56, "tabs
    // " ends at 61, and 18 more characters reach 79.
    EXPECT_EQ(got[1], "  1. " + std::string(30, 'A') + " 999  Lang   met     tabs " +
                          std::string(18, 'y'));
    // What the tabs push past the edge is gone, and the blanks that would then end the line are
    // dropped too, so just the x remains.
    EXPECT_EQ(got[2], "  2. TABS.ZIP" + std::string(22, ' ') + " 998  x");
    // From column 41 there is room for 38 characters, so the text is cut in the middle of a word.
    EXPECT_EQ(got[3], "  3. F118.ZIP" + std::string(22, ' ') +
                          " 118  Bestand nummer 118, met een beschrijvi");
    EXPECT_EQ(got[120], "120. F001.ZIP" + std::string(22, ' ') +
                            "   1  Bestand nummer 1, met een beschrijving");
    for (const std::string& line : got) {
        EXPECT_LE(line.size(), 79u) << line;
        // Read as unsigned, since a byte above 127 could otherwise count as negative and fail. A
        // stray CR or LF inside a line fails here too.
        for (unsigned char ch : line) EXPECT_GE(ch, 32) << e2e::visible(line);
    }

    c.args = {"-c", "120", "-f", "ansi"};
    e2e::Outcome ansi = e2e::run_case(c);
    ASSERT_EQ(ansi.exit_code, 0) << ansi.err;
    std::string shown;
    // Copies what a screen would show and leaves out the colour codes. An escape must be followed
    // by [, then digits and semicolons up to the m; `i` ends on that m, and the loop steps past
    // it.
    for (std::size_t i = 0; i < ansi.out.size(); ++i) {
        if (ansi.out[i] != '\x1b') {
            shown += ansi.out[i];
            continue;
        }
        EXPECT_EQ(ansi.out[i + 1], '[');
        std::size_t end = ansi.out.find('m', i);
        ASSERT_NE(end, std::string::npos);
        EXPECT_EQ(ansi.out.find_first_not_of("0123456789;", i + 2), end) << "SGR codes only";
        i = end;
    }
    // Being equal to the plain bulletin, the coloured one keeps to the same 79 columns.
    EXPECT_EQ(shown, text.out);
    EXPECT_EQ(ansi.out.substr(ansi.out.size() - 6), "\x1b[0m\r\n") << "reset at the end";
}

std::string read_whole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A CSV parser reads back every field as it stood in the list, in UTF-8.
TEST(TopFormats, CsvReadsBackInAParser) {
    if (e2e::posix_only_test()) GTEST_SKIP() << "POSIX host only: runs python3";
    // A missing interpreter skips the test. Errors in the table itself show up later, in the real
    // run.
    if (std::system("python3 -c 'import csv' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 is not installed";

    Case c = top_case("csv read back", {"-f", "csv"});
    // The quotes and the comma stand in the area's path, so the area column needs quoting as well
    // as the description.
    c.files["AREAS.LST"] = dos({"C:\\FILES\\\"ZON\",MAAN\\ aanhalingstekens in de map",
                                "C:\\FILES\\GEWOON\\"});
    c.files["FILES/\"ZON\",MAAN/FILES.BBS"] = dos({
        "KOMMA.ZIP    [09] een, twee, drie",
        "QUOTE\"S.ZIP  [08] \"aan\" het begin en \"eind\"",
        "TAB.ZIP      [07] tab\there",
    });
    // In code page 437 these bytes are German letters: 8E and 84 are A and a with umlaut, 94 and
    // 81 are o and u with umlaut, E1 is the sharp s. LEEG.ZIP has no description, and that of
    // PUNT.ZIP begins with a semicolon, which must stay.
    c.files["FILES/GEWOON/FILES.BBS"] = dos({
        "\x8e\x84.ZIP       [06] \x8e\x84\x94\x81 en \xe1",
        "LEEG.ZIP     [05]",
        "PUNT.ZIP     [04] ; geen commentaar, \"\"",
    });
    c.posix_only = true;  // a quote in a directory name
    e2e::Outcome got = e2e::run_case(c);
    ASSERT_EQ(got.exit_code, 0) << got.err;

    e2e::ScratchDir scratch("marvolen-top-csv");
    const auto table = scratch.path() / "top.csv";
    const auto fields = scratch.path() / "fields";
    // The stream closes with this statement, so the parser finds the whole table.
    std::ofstream(table, std::ios::binary) << got.out;
    // The empty newline argument leaves line ends to the csv module, and strict makes it raise an
    // error on bad quoting, which ends python3 with a non-zero status. Fields are joined with 1F
    // and rows with 1E, which occur in none of the data, so commas, quotes and tabs inside a field
    // cannot be taken for separators.
    const std::string command =
        "python3 -c 'import csv, sys\n"
        "rows = list(csv.reader(open(sys.argv[1], newline=\"\", encoding=\"utf-8\"), strict=True))\n"
        "sys.stdout.buffer.write(\"\\x1e\".join(\"\\x1f\".join(r) for r in rows).encode())' " +
        table.string() + " >" + fields.string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    const std::vector<std::vector<std::string>> want = {
        {"rank", "downloads", "file", "area", "description"},
        {"1", "9", "KOMMA.ZIP", "C:\\FILES\\\"ZON\",MAAN\\", "een, twee, drie"},
        {"2", "8", "QUOTE\"S.ZIP", "C:\\FILES\\\"ZON\",MAAN\\", "\"aan\" het begin en \"eind\""},
        {"3", "7", "TAB.ZIP", "C:\\FILES\\\"ZON\",MAAN\\", "tab\there"},
        {"4", "6", "\xc3\x84\xc3\xa4.ZIP", "C:\\FILES\\GEWOON\\",
         "\xc3\x84\xc3\xa4\xc3\xb6\xc3\xbc en \xc3\x9f"},
        {"5", "5", "LEEG.ZIP", "C:\\FILES\\GEWOON\\", ""},
        {"6", "4", "PUNT.ZIP", "C:\\FILES\\GEWOON\\", "; geen commentaar, \"\""},
    };
    std::string expected;
    // Joins the wanted rows with the same two separators. An empty description still gets its 1F,
    // so a dropped column would show.
    for (const auto& row : want) {
        if (!expected.empty()) expected += '\x1e';
        for (std::size_t i = 0; i < row.size(); ++i) expected += (i ? "\x1f" : "") + row[i];
    }
    // Both sides are converted in the same way, so that a difference in control characters can be
    // read in the message.
    EXPECT_EQ(e2e::visible(read_whole(fields)), e2e::visible(expected));
}

}  // namespace
