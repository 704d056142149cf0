// The web page: a table of rank, file, area, downloads and description, with a bar for each
// file as long, in proportion, as its downloads are to the first file's. It needs nothing from
// outside itself (its style is in the page, it has no script), reads as a table on a screen,
// as a card per file on a phone, and prints in black on white.
#include <string>
#include <string_view>

#include "top/page_style.h"
#include "top/report_format.h"

namespace marvolen {
namespace {


void append_escaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
}

// The bar's length as a share of the longest, to a tenth of a percent: "46.2%", "100%".
std::string bar_width(unsigned downloads, unsigned most) {
    const unsigned long tenths = (downloads * 1000UL + most / 2) / most;
    std::string width = std::to_string(tenths / 10);
    if (tenths % 10 != 0) {
        width += '.';
        width += std::to_string(tenths % 10);
    }
    width += '%';
    return width;
}

void append_cell(std::string& out, std::string_view cell_class, std::string_view text) {
    out += "<td class=\"";
    out += cell_class;
    out += "\">";
    append_escaped(out, text);
    out += "</td>";
}

}  // namespace

std::string web_page(const TopReport& report, CodePage code_page) {
    const std::string title = report_title(report);
    std::string out =
        "<!DOCTYPE html>\n"
        "<html lang=\"nl\">\n"
        "<head>\n"
        "<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    out += "<title>";
    out += title;
    out += "</title>\n";
    out += "<style>\n";
    out += kPageStyle;
    out += "</style>\n</head>\n<body>\n";
    out += "<h1>";
    out += title;
    out += "</h1>\n";
    out +=
        "<table>\n"
        "<thead>\n"
        "<tr><th class=\"rank\">Nr.</th><th class=\"file\">Bestand</th>"
        "<th class=\"area\">Area</th><th class=\"downloads\">Downloads</th>"
        "<th class=\"meter\"></th><th class=\"description\">Omschrijving</th></tr>\n"
        "</thead>\n"
        "<tbody>\n";
    const unsigned most = report.rows.empty() ? 1 : report.rows.front().downloads;
    for (std::size_t i = 0; i < report.rows.size(); ++i) {
        const RankedEntry& row = report.rows[i];
        out += "<tr>";
        append_cell(out, "rank", std::to_string(i + 1));
        append_cell(out, "file", to_utf8(shown_bytes(row.name), code_page));
        append_cell(out, "area", to_utf8(shown_bytes(report.areas[row.area]), code_page));
        append_cell(out, "downloads", std::to_string(row.downloads));
        out += "<td class=\"meter\"><div class=\"bar\" style=\"width: ";
        out += bar_width(row.downloads, most);
        out += "\"></div></td>";
        append_cell(out, "description", to_utf8(shown_bytes(row.description), code_page));
        out += "</tr>\n";
    }
    out += "</tbody>\n</table>\n</body>\n</html>\n";
    return out;
}

}  // namespace marvolen
