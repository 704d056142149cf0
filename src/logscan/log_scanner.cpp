#include "logscan/log_scanner.h"

#include "host/console.h"
#include "host/stop_signal.h"
#include "logscan/record_download.h"
#include "logscan/request_paths.h"
#include "text/messages.h"
#include "text/string_ops.h"

namespace marvolen {
namespace {

// "Download [...] NAME": a pair of blanks behind the "] " ends the name; one inside the
// brackets only adds a line end.
void scan_bracket_line(std::string& piece, ScanContext& context) {
    auto marker = find_text("Download [", piece);
    if (!marker) return;
    auto close = find_text("] ", piece, *marker);
    if (!close) return;
    if (auto pair = find_text("  ", piece, *marker)) {
        if (*pair > *close) piece.resize(*pair);
        piece += '\n';
    }
    record_download(piece, *close + 1, context);
}

void scan_dash_line(const std::string& piece, ScanContext& context) {
    auto marker = find_text("Download-", piece);
    if (!marker) return;
    if (auto space = find_text(" ", piece, *marker)) record_download(piece, *space, context);
}

void scan_sent_line(const std::string& piece, std::string_view marker, ScanContext& context) {
    if (auto at = find_text(marker, piece)) record_download(piece, *at + 4, context);
}

void scan_j32_line(const std::string& piece, ScanContext& context) {
    if (!find_text("Sent-J/32 ", piece)) return;
    if (auto at = find_text("32 ", piece)) record_download(piece, *at + 2, context);
}

// "=... DL-xxNAME": the two characters behind "DL-" are passed over. With fewer than two there
// is no name in this piece.
void scan_dl_line(const std::string& piece, ScanContext& context) {
    if (!find_text("=", piece)) return;
    auto marker = find_text("DL-", piece);
    if (!marker) return;
    std::size_t before_name = *marker + 4;
    if (before_name >= piece.size()) return;
    record_download(piece, before_name, context);
}

ScanResult scan_zsend_line(std::string& piece, ScanContext& context) {
    auto marker = find_text("Z-SEND/32: ", piece);
    if (!marker) return ScanResult::finished;
    if (!passes_zsend_filter(std::string_view(piece).substr(*marker))) return ScanResult::finished;
    auto at = find_text("32: ", piece);
    if (search_request_paths(piece, *at + 4, context) == SearchResult::list_missing)
        return ScanResult::request_list_missing;
    return ScanResult::finished;
}

}  // namespace

bool passes_zsend_filter(std::string_view from_marker) {
    if (!find_text(".", from_marker)) return false;
    constexpr std::string_view kExcluded[] = {".PKT", ".SA", ".SU", ".MO", ".TU",
                                              ".WE",  ".TH", ".FR", ".REQ"};
    for (std::string_view excluded : kExcluded)
        if (find_text(excluded, from_marker)) return false;
    return true;
}

ScanResult scan_piece(std::string& piece, ScanContext& context) {
    scan_bracket_line(piece, context);
    scan_dash_line(piece, context);
    scan_sent_line(piece, "sent ", context);
    scan_sent_line(piece, "Sent ", context);
    scan_j32_line(piece, context);
    scan_dl_line(piece, context);
    return scan_zsend_line(piece, context);
}

namespace {

ScanResult scan_pieces(TextReader& log, ScanContext& context, ScanProgress* progress) {
    std::string piece;
    bool at_line_start = true;
    for (long count = 0; count < kMaxLogPieces; ++count) {
        // The journal names a download by the start of its log line, also in a line's later
        // pieces.
        if (at_line_start) context.line_offset = log.position();
        if (log.read_piece(piece, kLogCapacity) != ReadResult::piece) break;
        at_line_start = piece.back() == '\n';
        if (progress != nullptr && piece.back() != '\n' && log.at_data_end()) break;
        if (scan_piece(piece, context) == ScanResult::request_list_missing)
            return ScanResult::request_list_missing;
        if (progress != nullptr) progress->counted_up_to(log.position());
        // The count of this line landed; the journal line it lacks is the only one missing.
        if (context.halted()) return ScanResult::journal_failed;
        // A stop signal ends the scan behind the downloads of this line.
        if (host::stop_signal() != 0) return ScanResult::stopped;
    }
    return ScanResult::finished;
}

}  // namespace

ScanResult scan_log(TextReader& log, std::string_view log_name, ScanContext& context,
                    ScanProgress* progress) {
    say(messages::reading_log(log_name));
    context.log_name = log_name;
    const ScanResult result = scan_pieces(log, context, progress);
    // The list of the last download stays locked only as long as the log goes on.
    let_go_of_list(context.lookup);
    if (result == ScanResult::finished) say("\n\n");
    return result;
}

}  // namespace marvolen
