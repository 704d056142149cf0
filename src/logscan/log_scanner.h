// The transfer-log scanner: every piece of a log is tried against the seven line formats that
// report a file sent, and each match hands the file's path on to be counted. A path that
// reaches the end of a piece goes on in the pieces of the same line behind it, which are
// scanned as pieces in their turn.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "logscan/scan_context.h"
#include "text/piece_reader.h"

namespace marvolen {

inline constexpr std::size_t kLogCapacity = 80;
inline constexpr long kMaxLogPieces = 200000;

// waiting: with a ScanProgress, a download of the piece in hand could not be counted for a
// reason that may pass (see ScanContext); the scan stopped in front of that piece.
// progress_lost: the ScanProgress could not keep up (its state could not be written).
// journal_failed: a count landed, but its journal line could not be written.
enum class ScanResult {
    finished,
    request_list_missing,
    stopped,
    waiting,
    progress_lost,
    journal_failed
};

// The pieces of the log behind the one being scanned, as far as a path needs them.
class LineAhead {
public:
    virtual ~LineAhead() = default;
    // The piece `k` places behind the current one (0: the next one); nothing when the log
    // ends before it. Asked for only while the pieces before it have no line end.
    virtual const std::string* piece_behind(std::size_t k) = 0;
    // Whether the log could not be read as far as a path needed: its end is not known.
    virtual bool failed() const { return false; }
};

// A piece on its own: nothing behind it.
class NothingAhead final : public LineAhead {
public:
    const std::string* piece_behind(std::size_t) override { return nullptr; }
};

// True when the text from the Z-SEND marker on names a file worth counting.
bool passes_zsend_filter(std::string_view from_marker);

// Runs the seven recognisers over one piece, in order, each on the piece as the ones before
// left it; the paths they find are taken from the piece as it was read and from `ahead`.
ScanResult scan_piece(std::string& piece, LineAhead& ahead, ScanContext& context);

inline ScanResult scan_piece(std::string& piece, ScanContext& context) {
    NothingAhead nothing;
    return scan_piece(piece, nothing, context);
}

// A log counted once over all runs: told, after every piece whose downloads were counted or
// passed over, the offset on disk behind that piece; false when it could not note it, which
// ends the scan. A last line that has no line end yet (the mailer may be writing it) is left
// for a later run, and so is a piece with a download that may be counted later.
class ScanProgress {
public:
    virtual ~ScanProgress() = default;
    virtual bool counted_up_to(std::int64_t offset) = 0;
};

// Scans the log from where it stands.
ScanResult scan_log(PieceReader& log, std::string_view log_name, ScanContext& context,
                    ScanProgress* progress = nullptr);

}  // namespace marvolen
