// The table: a header line, then one record per file, every line ending in CR LF. A field is
// quoted only when it holds a comma or a quote (a quote in it doubled); the lists' line ends
// never reach it.
#include <string>
#include <string_view>

#include "text/csv_field.h"
#include "top/report_format.h"

namespace marvolen {

std::string csv_table(const TopReport& report, CodePage code_page) {
    std::string out = "rank,downloads,file,area,description";
    // From the journals, every record says the period it counts.
    std::string period_fields;
    if (report.period) {
        out += ",since,until";
        period_fields = "," + report.period->since + "," + report.period->until;
    }
    out += "\r\n";
    for (std::size_t i = 0; i < report.rows.size(); ++i) {
        const RankedEntry& row = report.rows[i];
        out += std::to_string(i + 1) + "," + std::to_string(row.downloads) + ",";
        append_csv_field(out, to_utf8(shown_bytes(row.name), code_page));
        out += ',';
        append_csv_field(out, to_utf8(shown_bytes(report.areas[row.area]), code_page));
        out += ',';
        append_csv_field(out, to_utf8(shown_bytes(row.description), code_page));
        out += period_fields;
        out += "\r\n";
    }
    return out;
}

}  // namespace marvolen
