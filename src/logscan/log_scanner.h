// The transfer-log scanner: every piece of a log is tried against the seven line formats that
// report a file sent, and each match hands the file's name on to be counted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "logscan/scan_context.h"
#include "text/text_reader.h"

namespace marvolen {

inline constexpr std::size_t kLogCapacity = 80;
inline constexpr long kMaxLogPieces = 200000;

enum class ScanResult { finished, request_list_missing, stopped, journal_failed };

// True when the text from the Z-SEND marker on names a file worth counting.
bool passes_zsend_filter(std::string_view from_marker);

// Runs the seven recognisers over one piece, in order, each on the piece as the ones before
// left it.
ScanResult scan_piece(std::string& piece, ScanContext& context);

// A log counted once over all runs: told, after every piece whose downloads were counted or
// passed over, the offset on disk behind that piece. A last line that has no line end yet
// (the mailer may be writing it) is left for a later run.
class ScanProgress {
public:
    virtual ~ScanProgress() = default;
    virtual void counted_up_to(std::int64_t offset) = 0;
};

// Scans the log from where it stands.
ScanResult scan_log(TextReader& log, std::string_view log_name, ScanContext& context,
                    ScanProgress* progress = nullptr);

}  // namespace marvolen
