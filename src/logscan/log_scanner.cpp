#include "logscan/log_scanner.h"

#include <deque>

#include "host/console.h"
#include "host/stop_signal.h"
#include "logscan/log_path.h"
#include "logscan/record_download.h"
#include "logscan/request_paths.h"
#include "text/byte_scan.h"
#include "text/messages.h"
#include "text/string_ops.h"
#include "text/whole_line.h"

namespace marvolen {
namespace {

// What the recognisers share for one piece: the piece as the recognisers before left it (for
// the markers), and as it was read, with the pieces behind it (for the paths).
struct PieceScan {
    std::string& piece;
    std::string_view as_read;
    LineAhead& ahead;
    ScanContext& context;
    LogPath& path;  // of the download in hand
};

// The marker's first place from `from` on, where the pass over the piece found its first two
// bytes: as a rule the marker itself stands there.
std::optional<std::size_t> marker_at(std::string_view marker, std::string_view piece,
                                     std::size_t from) {
    if (from >= piece.size()) return std::nullopt;
    if (piece.substr(from).starts_with(marker)) return from;
    return find_text(marker, piece, from + 1);
}

// One path at a time is in hand; its text keeps its room from one log line to the next.
LogPath& path_in_hand() {
    static LogPath path;
    return path;
}

// A path too long for any host is not counted; the report shows its start.
void hand_on(const LogPath& path, PieceScan& scan) {
    if (scan.ahead.failed()) return;
    if (path.too_long) {
        scan.context.report.missed(path.text.substr(0, 64) + "...", Miss::path_too_long);
        return;
    }
    record_download(path.text, scan.context);
}

// The path behind the character at `before_name` of the piece.
const LogPath& path_behind(PieceScan& scan, std::size_t before_name) {
    LineCursor cursor(scan.as_read, scan.ahead, before_name + 1);
    path_to_blank(cursor, scan.path);
    return scan.path;
}

// "Download [...] NAME": the path ends at a pair of blanks from the blank of "] " on, wherever
// it lies in the line. The piece itself is cut as it always was, for the recognisers behind
// this one: a pair behind the "] " cuts it, and one inside the brackets only adds a line end.
// The piece as read is kept aside when the cut changes it.
void scan_bracket_line(PieceScan& scan, std::string& as_read, std::size_t from) {
    std::string& piece = scan.piece;
    auto marker = marker_at("Download [", piece, from);
    if (!marker) return;
    auto close = find_text("] ", piece, *marker);
    if (!close) return;
    LineCursor cursor(piece, scan.ahead, *close + 1);
    path_to_pair(cursor, scan.path);
    const LogPath& path = scan.path;
    if (auto pair = find_text("  ", piece, *marker)) {
        as_read = piece;
        scan.as_read = as_read;
        if (*pair > *close) piece.resize(*pair);
        piece += '\n';
    }
    hand_on(path, scan);
}

void scan_dash_line(PieceScan& scan, std::size_t from) {
    auto marker = marker_at("Download-", scan.piece, from);
    if (!marker) return;
    if (auto space = find_text(" ", scan.piece, *marker)) hand_on(path_behind(scan, *space), scan);
}

void scan_sent_line(PieceScan& scan, std::string_view marker, std::size_t from) {
    if (auto at = marker_at(marker, scan.piece, from)) hand_on(path_behind(scan, *at + 4), scan);
}

void scan_j32_line(PieceScan& scan, std::size_t from) {
    if (!marker_at("Sent-J/32 ", scan.piece, from)) return;
    if (auto at = find_text("32 ", scan.piece)) hand_on(path_behind(scan, *at + 2), scan);
}

// "=... DL-xxNAME": the two characters behind "DL-" are passed over, in the next piece of the
// line if need be. A line that ends before them has no name.
void scan_dl_line(PieceScan& scan, std::size_t from) {
    if (!find_text("=", scan.piece)) return;
    auto marker = marker_at("DL-", scan.piece, from);
    if (!marker) return;
    LineCursor cursor(scan.as_read, scan.ahead, *marker + 3);
    if (!cursor.next() || !cursor.next()) return;
    path_to_blank(cursor, scan.path);
    hand_on(scan.path, scan);
}

// The filter looks at the text from the marker to the end of the piece, or to the end of the
// name when that lies further on.
ScanResult scan_zsend_line(PieceScan& scan, std::size_t from) {
    const std::string& piece = scan.piece;
    auto marker = marker_at("Z-SEND/32: ", piece, from);
    if (!marker) return ScanResult::finished;
    const std::size_t name_at = *find_text("32: ", piece) + 4;
    LineCursor cursor(scan.as_read, scan.ahead, name_at);
    path_to_blank(cursor, scan.path);
    const LogPath& name = scan.path;
    const std::size_t name_end = name_at + name.text.size();
    std::string_view from_marker = std::string_view(piece).substr(*marker);
    std::string crossing;
    if (name_end > scan.as_read.size()) {
        crossing = std::string(scan.as_read.substr(*marker)) +
                   name.text.substr(scan.as_read.size() - name_at);
        from_marker = crossing;
    }
    if (!passes_zsend_filter(from_marker)) return ScanResult::finished;
    if (scan.ahead.failed()) return ScanResult::finished;
    if (name.too_long) {
        scan.context.report.missed(name.text.substr(0, 64) + "...", Miss::path_too_long);
        return ScanResult::finished;
    }
    if (search_request_paths(name.text, name_at, scan.context) == SearchResult::list_missing)
        return ScanResult::request_list_missing;
    return ScanResult::finished;
}

// The first two bytes of the markers. One pass over the piece finds where each first stands,
// and only a recogniser whose marker can stand there searches for it, from that place on. The
// bracket line's cut leaves a start of the piece and a line end, which holds no marker the
// piece did not, so the places found before it still hold for the recognisers behind it.
enum MarkerStart : unsigned { kDownload, kSentLower, kSentUpper, kDl, kZsend, kMarkerStarts };
constexpr BytePair kMarkerPairs[kMarkerStarts] = {
    {'D', 'o'},  // "Download [", "Download-"
    {'s', 'e'},  // "sent "
    {'S', 'e'},  // "Sent ", "Sent-J/32 "
    {'D', 'L'},  // "DL-"
    {'Z', '-'},  // "Z-SEND/32: "
};

constexpr bool has(unsigned found, MarkerStart start) { return (found & (1u << start)) != 0; }

}  // namespace

bool passes_zsend_filter(std::string_view from_marker) {
    if (!find_text(".", from_marker)) return false;
    constexpr std::string_view kExcluded[] = {".PKT", ".SA", ".SU", ".MO", ".TU",
                                              ".WE",  ".TH", ".FR", ".REQ"};
    // A match anywhere behind the marker counts, not just at the end of the name: ".SU" also
    // refuses "A.SUB".
    for (std::string_view excluded : kExcluded)
        if (find_text(excluded, from_marker)) return false;
    return true;
}

ScanResult scan_piece(std::string& piece, LineAhead& ahead, ScanContext& context) {
    std::size_t from[kMarkerStarts];
    const unsigned found = find_pairs(piece, kMarkerPairs, from);
    if (found == 0) return ScanResult::finished;
    PieceScan scan{piece, piece, ahead, context, path_in_hand()};
    if (has(found, kDownload)) {
        scan_bracket_line(scan, context.piece_as_read, from[kDownload]);
        scan_dash_line(scan, from[kDownload]);
    }
    if (has(found, kSentLower)) scan_sent_line(scan, "sent ", from[kSentLower]);
    if (has(found, kSentUpper)) {
        scan_sent_line(scan, "Sent ", from[kSentUpper]);
        scan_j32_line(scan, from[kSentUpper]);
    }
    if (has(found, kDl)) scan_dl_line(scan, from[kDl]);
    if (has(found, kZsend)) return scan_zsend_line(scan, from[kZsend]);
    return ScanResult::finished;
}

namespace {

// The log as the scan reads it: piece after piece, and the pieces behind the current one read
// ahead as far as a path asks for them. Those are held until their turn comes; a path asks for
// no more than kLongestPathText characters.
class LogPieces final : public LineAhead {
public:
    explicit LogPieces(PieceReader& log) : log_(log), behind_(log.position()) {}

    // The next piece to scan, and the offset on disk behind it.
    bool next(std::string& piece) {
        if (!ahead_.empty()) {
            piece = std::move(ahead_.front().text);
            behind_ = ahead_.front().behind;
            ahead_.pop_front();
            return true;
        }
        if (ended_ || log_.read_piece(piece, kLogCapacity) != ReadResult::piece) {
            ended_ = true;
            return false;
        }
        behind_ = log_.position();
        return true;
    }

    const std::string* piece_behind(std::size_t k) override {
        while (ahead_.size() <= k) {
            if (ended_) return nullptr;
            Ahead more;
            const ReadResult read = log_.read_piece(more.text, kLogCapacity);
            if (read != ReadResult::piece) {
                ended_ = true;
                failed_ = read == ReadResult::failed;
                return nullptr;
            }
            more.behind = log_.position();
            ahead_.push_back(std::move(more));
        }
        return &ahead_[k].text;
    }
    bool failed() const override { return failed_; }

    std::int64_t behind() const { return behind_; }

    // Whether the line of `piece`, the current one, has no line end yet where the data ends
    // (the mailer may be writing it). A line longer than any path counts as finished.
    bool line_unfinished(const std::string& piece) {
        std::size_t length = piece.size();
        for (std::size_t k = 0; length <= kLongestPathText; ++k) {
            if (!piece_behind_line(k == 0 ? piece : ahead_[k - 1].text)) return false;
            const std::string* more = piece_behind(k);
            if (more == nullptr) return true;
            length += more->size();
        }
        return false;
    }

private:
    static bool piece_behind_line(const std::string& piece) { return piece.back() != '\n'; }

    struct Ahead {
        std::string text;
        std::int64_t behind = 0;
    };
    PieceReader& log_;
    std::deque<Ahead> ahead_;
    std::int64_t behind_ = 0;
    bool ended_ = false;
    bool failed_ = false;
};

ScanResult scan_pieces(PieceReader& log, ScanContext& context, ScanProgress* progress) {
    LogPieces pieces(log);
    std::string piece;
    bool at_line_start = true;
    for (long count = 0; count < kMaxLogPieces; ++count) {
        // The journal names a download by the start of its log line, also in a line's later
        // pieces.
        if (at_line_start) context.line_offset = pieces.behind();
        if (!pieces.next(piece)) break;
        at_line_start = piece.back() == '\n';
        if (progress != nullptr && pieces.line_unfinished(piece)) break;
        context.waiting_why = Miss::none;
        if (scan_piece(piece, pieces, context) == ScanResult::request_list_missing)
            return ScanResult::request_list_missing;
        if (progress != nullptr) {
            if (context.waiting_why != Miss::none) return ScanResult::waiting;
            if (!progress->counted_up_to(pieces.behind())) return ScanResult::progress_lost;
        }
        // The count of this line landed; the journal line it lacks is the only one missing.
        if (context.halted()) return ScanResult::journal_failed;
        // A stop signal ends the scan behind the downloads of this line.
        if (host::stop_signal() != 0) return ScanResult::stopped;
    }
    return ScanResult::finished;
}

}  // namespace

ScanResult scan_log(PieceReader& log, std::string_view log_name, ScanContext& context,
                    ScanProgress* progress) {
    say(messages::reading_log(log_name));
    context.log_name = log_name;
    const ScanResult result = scan_pieces(log, context, progress);
    // The list of the last download stays locked only as long as the log goes on.
    context.session.let_go();
    if (result == ScanResult::finished || result == ScanResult::waiting) say("\n\n");
    return result;
}

}  // namespace marvolen
