// marvolen-top's web page in a real browser: headless Chromium opens it at a desktop's and at a
// phone's width, takes a screenshot, says nothing on its console, shows every row, and draws
// each bar in proportion to the file's downloads. Skipped when chromium is not installed.
//
// With MARVOLEN_TOP_SCREENSHOTS naming a directory, the screenshots are kept there for a look.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "harness.h"
#include "scratch_dir.h"
#include "top_board.h"

namespace fs = std::filesystem;

namespace {

using e2e::Case;
using e2e::dos;

// One table row. The same type holds both what the test expects and what the script read back, so
// the two compare field by field.
struct Row {
    // The encoding also keeps blanks out of the name, so that >> can read it as one word.
    std::string name;  // as encodeURIComponent writes it
    unsigned downloads;
};

// In the page's order, by downloads over both areas together. ARJ.EXE is absent because its
// counter is 0. The first row has the highest count, and the bar check takes its scale from it.
const std::vector<Row> kRows = {
    {"DOOM.ZIP", 40}, {"R%26D.ZIP", 30}, {"%3CTAG%3E.ZIP", 20}, {"TETRIS.ZIP", 10},
    {"CHESS.ARJ", 5}, {"LIST.COM", 2},   {"QEDIT.ZIP", 1},
};

// Eight entries in two areas, of which seven reach the page. R&D and <TAG> show that names arrive
// as text and not as entities or elements.
Case board() {
    Case c = top_board::top_case("web page in a browser", {"-f", "html"});
    c.files["AREAS.LST"] = dos({"C:\\FILES\\GAMES\\ Spellen", "C:\\FILES\\TOOLS\\ Gereedschap"});
    c.files["FILES/GAMES/FILES.BBS"] = dos({
        "DOOM.ZIP     [40] De eerste episode van een bekende schietgame, voor 386 en hoger, "
        "met een beschrijving die op een telefoon over meer regels loopt",
        "R&D.ZIP      [30] Onderzoek & ontwikkeling",
        "<TAG>.ZIP    [20] <b>geen vet</b>",
        "TETRIS.ZIP   [10] Blokjes vallen",
    });
    c.files["FILES/TOOLS/FILES.BBS"] = dos({
        "CHESS.ARJ    [05] Schaak",
        "LIST.COM     [02] Bekijken",
        "QEDIT.ZIP    [01] Teksteditor",
        "ARJ.EXE      [00] Nul",
    });
    return c;
}

// A file that cannot be opened gives an empty string, so the caller's size check fails on it.
std::string read_whole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool have_chromium() { return std::system("command -v chromium >/dev/null 2>&1") == 0; }

// One run of the browser on `page`, with a fresh profile; its standard error in `log`.
int chromium(const fs::path& dir, const std::string& what, const fs::path& page,
             const std::string& size, const fs::path& out, const fs::path& log) {
    // A browser that hangs is ended after 60 seconds and gives a non-zero status. Logging to
    // standard error is what brings console messages into `log`, where console_lines() looks for
    // them.
    std::string command = "timeout 60 chromium --headless --disable-gpu --no-first-run"
                          " --disable-background-networking --disable-component-update"
                          " --disable-sync --enable-logging=stderr --v=0";
    if (::geteuid() == 0) command += " --no-sandbox";  // Chromium refuses root otherwise
    command += " --user-data-dir=" + (dir / ("profile-" + std::to_string(std::rand()))).string();
    command += " --window-size=" + size + " " + what + " file://" + page.string();
    // With --dump-dom the rendered document goes to standard output, so `out` then holds the page
    // as it stands after its script has run.
    command += " >" + out.string() + " 2>" + log.string() + " </dev/null";
    return std::system(command.c_str());
}

// The log also carries the browser's own messages. Those have no :CONSOLE mark and do not count.
std::vector<std::string> console_lines(const std::string& log) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.find(":CONSOLE") != std::string::npos) lines.push_back(line);
    return lines;
}

// Reads back, in the rendered page, each row's file name and downloads and its bar's width.
constexpr std::string_view kMeasure = R"(<script>
const rows = [...document.querySelectorAll("tbody tr")].map(row => [
  encodeURIComponent(row.querySelector(".file").textContent),
  row.querySelector(".downloads").textContent,
  row.querySelector(".bar").getBoundingClientRect().width.toFixed(2)].join(" "));
const out = document.createElement("pre");
out.id = "measured";
out.textContent = "\n" + rows.join("\n") + "\n";
document.body.appendChild(out);
</script>
)";

TEST(TopWebPage, OpensInChromiumWithEveryRowAndBarsInProportion) {
    if (e2e::posix_only_test()) GTEST_SKIP() << "POSIX host only: runs chromium";
    if (!have_chromium())
        GTEST_SKIP() << "chromium is not installed (apt-get install chromium); CI installs it";

    e2e::Outcome got = e2e::run_case(board());
    ASSERT_EQ(got.exit_code, 0) << got.err;
    ASSERT_EQ(got.err, "");

    e2e::ScratchDir scratch("marvolen-top-chromium");
    const fs::path dir = scratch.path();
    const fs::path page = dir / "top.html";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // browser opens it.
    std::ofstream(page, std::ios::binary) << got.out;
    std::string measuring = got.out;
    // The script goes just before the closing tag, where the table has already been parsed. It
    // goes into a second copy, so the screenshot and the console check see the page as the program
    // wrote it.
    const std::size_t body_end = measuring.rfind("</body>");
    ASSERT_NE(body_end, std::string::npos);
    measuring.insert(body_end, kMeasure);
    const fs::path measure_page = dir / "measure.html";
    std::ofstream(measure_page, std::ios::binary) << measuring;

    const char* keep = std::getenv("MARVOLEN_TOP_SCREENSHOTS");
    for (const std::string size : {"1024,768", "390,844"}) {
        SCOPED_TRACE("window " + size);
        // The width names the file: "390,844" gives shot-390.png, and the two windows do not
        // overwrite each other.
        const fs::path shot = dir / ("shot-" + size.substr(0, size.find(',')) + ".png");
        const fs::path log = dir / "shot.log";
        ASSERT_EQ(chromium(dir, "--screenshot=" + shot.string(), page, size, dir / "shot.out",
                           log),
                  0)
            << read_whole(log);
        const std::string png = read_whole(shot);
        ASSERT_GT(png.size(), 1000u) << "no screenshot: " << read_whole(log);
        EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
        // The page has no script, and loads nothing: anything on the console is a fault.
        EXPECT_EQ(console_lines(read_whole(log)), std::vector<std::string>{});
        // The directory must already exist, since copy_file() does not create it. Shots from an
        // earlier run are replaced.
        if (keep != nullptr) fs::copy_file(shot, fs::path(keep) / shot.filename(),
                                           fs::copy_options::overwrite_existing);

        const fs::path dom = dir / "dom.html";
        ASSERT_EQ(chromium(dir, "--dump-dom", measure_page, size, dom, dir / "dom.log"), 0)
            << read_whole(dir / "dom.log");
        const std::string dumped = read_whole(dom);
        // The dump contains the script's source too, but this exact tag is not in it, so the
        // search finds the element that the script added.
        const std::size_t start = dumped.find("<pre id=\"measured\">");
        ASSERT_NE(start, std::string::npos) << dumped;
        std::istringstream measured(dumped.substr(start, dumped.find("</pre>", start) - start));
        std::string skip;
        // The text starts with a newline, so the first line holds just the opening tag and the
        // data begins on the second.
        std::getline(measured, skip);
        std::vector<Row> seen;
        std::vector<double> widths;
        std::string name;
        unsigned downloads;
        double width;
        // Each line reads like "TETRIS.ZIP 10 50.00". The loop ends when no further name, count
        // and width can be read.
        while (measured >> name >> downloads >> width) {
            seen.push_back({name, downloads});
            widths.push_back(width);
        }
        // The loops below index both vectors by kRows, so a wrong number of rows has to stop the
        // test here.
        ASSERT_EQ(seen.size(), kRows.size()) << dumped.substr(start);
        for (std::size_t i = 0; i < kRows.size(); ++i) {
            EXPECT_EQ(seen[i].name, kRows[i].name);
            EXPECT_EQ(seen[i].downloads, kRows[i].downloads);
        }
        // If every bar had width 0, the proportions below would hold as well.
        ASSERT_GT(widths[0], 100.0) << "the longest bar is too short to see";
        for (std::size_t i = 0; i < kRows.size(); ++i) {
            // With a first bar of 200 pixels, TETRIS.ZIP should get 200 * 10 / 40 = 50. The width
            // is a double and comes first, so no integer division takes place. One pixel of slack
            // allows for rounding.
            const double want = widths[0] * kRows[i].downloads / kRows[0].downloads;
            EXPECT_NEAR(widths[i], want, 1.0) << kRows[i].name;
        }
    }
}

}  // namespace
