// The bulletin: a title line, then one line per file: its rank, name, downloads and as much of
// its description as fits.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "top/report_format.h"

namespace marvolen {
namespace {

constexpr std::size_t kLineWidth = 79;
constexpr std::size_t kTabStop = 8;
// The name column fits an 8.3 name; a longer name widens it, up to a limit that leaves room
// for the description. A name beyond the limit is cut there.
constexpr std::size_t kShortNameColumn = 12;
constexpr std::size_t kLongNameColumn = 30;

// The colours of a bulletin, and the code that ends each line's colours; the plain bulletin
// is the same text without.
struct Palette {
    std::string_view title, rank, name, count, text, reset;
};

// As ANSI SGR codes.
constexpr Palette kAnsi = {
    "\x1b[1;33m",  // bright yellow
    "\x1b[0;36m",  // cyan
    "\x1b[1;37m",  // bright white
    "\x1b[1;32m",  // bright green
    "\x1b[0;37m",  // white
    "\x1b[0m",
};

// The same colours as AVATAR/0 attributes, ^V ^A and the attribute byte (the background
// black): 14 bright yellow, 3 cyan, 15 bright white, 10 bright green, 7 white, and 7 again
// for the end of the line, as the reset of SGR leaves the screen.
constexpr Palette kAvatar = {
    std::string_view("\x16\x01\x0e", 3), std::string_view("\x16\x01\x03", 3),
    std::string_view("\x16\x01\x0f", 3), std::string_view("\x16\x01\x0a", 3),
    std::string_view("\x16\x01\x07", 3), std::string_view("\x16\x01\x07", 3),
};

struct Columns {
    std::size_t rank = 2;
    std::size_t name = kShortNameColumn;
    std::size_t count = 1;
};

std::string right_aligned(std::string text, std::size_t width) {
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return text;
}

std::string left_aligned(std::string text, std::size_t width) {
    if (text.size() > width) text.resize(width);
    text.append(width - text.size(), ' ');
    return text;
}

Columns columns_for(const TopReport& report) {
    Columns columns;
    columns.rank = std::max<std::size_t>(2, std::to_string(report.rows.size()).size());
    for (const RankedEntry& row : report.rows)
        columns.name = std::max(columns.name, std::min(row.name.size(), kLongNameColumn));
    if (!report.rows.empty())
        columns.count = std::to_string(report.rows.front().downloads).size();
    return columns;
}

// The description from `column` on: tabs to the next stop, cut at the line's width, no
// blanks at its end.
std::string fitted(std::string_view description, std::size_t column) {
    std::string fit;
    for (char c : description) {
        if (column >= kLineWidth) break;
        if (c != '\t') {
            fit += c;
            ++column;
            continue;
        }
        std::size_t stop = std::min((column / kTabStop + 1) * kTabStop, kLineWidth);
        fit.append(stop - column, ' ');
        column = stop;
    }
    while (!fit.empty() && fit.back() == ' ') fit.pop_back();
    return fit;
}

class BulletinWriter {
public:
    // No palette: the plain bulletin.
    explicit BulletinWriter(const Palette* palette) : palette_(palette) {}

    void part(std::string_view Palette::*colour, std::string_view text) {
        if (text.empty()) return;
        if (palette_ != nullptr) out_ += palette_->*colour;
        out_ += text;
    }
    void end_line() {
        if (palette_ != nullptr) out_ += palette_->reset;
        out_ += "\r\n";
    }
    std::string take() { return std::move(out_); }

private:
    const Palette* palette_;
    std::string out_;
};

std::string bulletin_in(const TopReport& report, const Palette* palette) {
    BulletinWriter out(palette);
    out.part(&Palette::title, report_title(report));
    out.end_line();

    const Columns columns = columns_for(report);
    for (std::size_t i = 0; i < report.rows.size(); ++i) {
        const RankedEntry& row = report.rows[i];
        std::string rank = right_aligned(std::to_string(i + 1), columns.rank) + ". ";
        std::string name = left_aligned(shown_bytes(row.name), columns.name) + " ";
        std::string count = right_aligned(std::to_string(row.downloads), columns.count);
        const std::size_t column = rank.size() + name.size() + count.size() + 2;
        std::string description = fitted(shown_bytes(row.description), column);
        out.part(&Palette::rank, rank);
        out.part(&Palette::name, name);
        out.part(&Palette::count, count);
        if (!description.empty()) out.part(&Palette::text, "  " + description);
        out.end_line();
    }
    return out.take();
}

}  // namespace

std::string bulletin(const TopReport& report, bool colours) {
    return bulletin_in(report, colours ? &kAnsi : nullptr);
}

std::string avatar_bulletin(const TopReport& report) { return bulletin_in(report, &kAvatar); }

}  // namespace marvolen
