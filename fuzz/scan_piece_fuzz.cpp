// Log pieces through the seven recognisers and the Z-SEND filter. The input is cut into pieces
// as a log is read: at most 79 characters, up to and including a line end. The request-path
// list and the file lists that the pieces name do not exist, so every lookup finds nothing.
#include <cstdint>
#include <string>
#include <string_view>

#include "logscan/log_scanner.h"
#include "support.h"

namespace {

using namespace marvolen;

const CounterFormat& scan_format() {
    static const CounterFormat format = make_counter_format('[', "]", 2, "Geen beschrijving");
    return format;
}

// The filter as the log formats define it, with the standard library's search.
bool zsend_wanted(std::string_view from_marker) {
    if (from_marker.find('.') == std::string_view::npos) return false;
    for (std::string_view excluded :
         {".PKT", ".SA", ".SU", ".MO", ".TU", ".WE", ".TH", ".FR", ".REQ"})
        if (from_marker.find(excluded) != std::string_view::npos) return false;
    return true;
}

void check_piece(std::string_view original) {
    std::string piece(original);
    ListLookup lookup;
    ScanReport report(false);
    ScanContext context{scan_format(), "PATHS.LST", lookup, report};
    ScanResult result = scan_piece(piece, context);

    // Without a request-path list only the bracket line changes the piece: it may cut it and
    // appends one line end, and the cut never reaches into "Download [" or its "]".
    if (piece != original) {
        FUZZ_CHECK(piece.size() <= original.size() + 1);
        FUZZ_CHECK(piece.back() == '\n');
        std::string_view kept = std::string_view(piece).substr(0, piece.size() - 1);
        FUZZ_CHECK(original.substr(0, kept.size()) == kept);
        std::size_t marker = kept.find("Download [");
        FUZZ_CHECK(marker != std::string_view::npos);
        FUZZ_CHECK(kept.find(']', marker) != std::string_view::npos);
    }

    // A wanted Z-SEND line, and only that, goes looking for the missing request-path list.
    std::string_view scanned = piece;
    std::size_t marker = scanned.find("Z-SEND/32: ");
    bool wanted = marker != scanned.npos && zsend_wanted(scanned.substr(marker));
    FUZZ_CHECK((result == ScanResult::request_list_missing) == wanted);

    // No lookup read a line of any list, and none is left open.
    FUZZ_CHECK(lookup.current_line.empty());
    FUZZ_CHECK(!lookup.list_stream.is_open());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    FUZZ_CHECK(passes_zsend_filter(input) == zsend_wanted(input));

    fuzz::InScratch scratch;
    for (const std::string& piece : fuzz::pieces_of(input, kLogCapacity)) check_piece(piece);
    // Nothing may have been created where the pieces pointed.
    FUZZ_CHECK(fuzz::scratch_names().empty());
    return 0;
}
