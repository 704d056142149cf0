// The four forms of the report: a bulletin for the board, plain (`text`) or coloured (`ansi`);
// a table for other programs (`csv`); a web page (`html`). Each is made whole in memory: the
// report holds only the files it shows.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "top/board_report.h"
#include "top/code_pages.h"

namespace marvolen {

enum class ReportFormat { text, ansi, csv, html, avatar };

// The format of its name, in any case: "text", "ansi", "csv", "html", "avatar".
std::optional<ReportFormat> report_format_named(std::string_view name);

// The title of a report of `rows` files: "De 10 meest gedownloade bestanden".
std::string report_title(std::size_t rows);
// The title of the report, with its period when it has one: "De 10 meest gedownloade
// bestanden van 2026-12-25 t/m 2027-01-01", "... sinds 2026-12-25", "... t/m 2027-01-01".
std::string report_title(const TopReport& report);

// A list's bytes as the report shows them: a control character (bytes 0 to 31 and 127)
// other than the tab is a blank, so that no list can move the cursor, end a line or ring a
// bell in the report.
std::string shown_bytes(std::string_view bytes);

// The bulletin in DOS text: every line ends in CR LF, none is longer than 79 characters (with
// the colours, 79 on the screen). The lists' bytes are kept as they are.
std::string bulletin(const TopReport& report, bool colours);
// The same bulletin with the colours in AVATAR/0 codes: ^V ^A and an attribute byte.
std::string avatar_bulletin(const TopReport& report);
// The table as RFC 4180 has it, in UTF-8.
std::string csv_table(const TopReport& report, CodePage code_page);
// One page in UTF-8 that needs nothing from outside itself.
std::string web_page(const TopReport& report, CodePage code_page);

std::string render_report(const TopReport& report, ReportFormat format, CodePage code_page);

}  // namespace marvolen
