/*
 * Finds a format by its name, words the report's title through top_messages and hands a finished
 * report to the function that makes the chosen form.
 */
#include "top/report_format.h"

#include "text/string_ops.h"
#include "top/top_messages.h"

namespace marvolen {

std::optional<ReportFormat> report_format_named(std::string_view name) {
    if (equals_ignoring_case(name, "text")) return ReportFormat::text;
    if (equals_ignoring_case(name, "ansi")) return ReportFormat::ansi;
    if (equals_ignoring_case(name, "csv")) return ReportFormat::csv;
    if (equals_ignoring_case(name, "html")) return ReportFormat::html;
    if (equals_ignoring_case(name, "avatar")) return ReportFormat::avatar;
    return std::nullopt;
}

std::string report_title(std::size_t rows) { return top_messages::report_title(rows); }

std::string report_title(const TopReport& report) {
    if (!report.period) return report_title(report.rows.size());
    const ReportPeriod& period = *report.period;
    return top_messages::title_of_period(report.rows.size(), period.since, period.until);
}

std::string shown_bytes(std::string_view bytes) {
    std::string shown(bytes);
    for (char& c : shown) {
        // As unsigned, so that bytes from 128 up do not count as below 32 where char is signed. An
        // escape byte before "[2J" becomes a blank, and the length stays the same.
        auto byte = static_cast<unsigned char>(c);
        if ((byte < 32 && c != '\t') || byte == 127) c = ' ';
    }
    return shown;
}

std::string render_report(const TopReport& report, ReportFormat format, CodePage code_page) {
    switch (format) {
    case ReportFormat::text:
        return bulletin(report, false);
    case ReportFormat::ansi:
        return bulletin(report, true);
    case ReportFormat::csv:
        // The table and the page are in UTF-8 and so need the code page; the bulletins keep the
        // lists' bytes.
        return csv_table(report, code_page);
    case ReportFormat::html:
        return web_page(report, code_page);
    case ReportFormat::avatar:
        return avatar_bulletin(report);
    }
    // Reached only by a value that is none of the enumerators.
    return {};
}

}  // namespace marvolen
