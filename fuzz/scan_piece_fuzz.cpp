// Log pieces through the seven recognisers and the Z-SEND filter. The input (with its runs
// expanded, for long lines and names) is cut into pieces as a log is read: at most 79
// characters, up to and including a line end; the pieces behind each one are what its paths may
// go on in. The request-path list and the file lists that the pieces name do not exist, so every
// lookup finds nothing.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "logscan/log_scanner.h"
#include "support.h"
#include "text/whole_line.h"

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

// The pieces behind the one being scanned.
class PiecesBehind final : public LineAhead {
public:
    PiecesBehind(const std::vector<std::string>& pieces, std::size_t current)
        : pieces_(pieces), current_(current) {}
    const std::string* piece_behind(std::size_t k) override {
        const std::size_t at = current_ + 1 + k;
        return at < pieces_.size() ? &pieces_[at] : nullptr;
    }

private:
    const std::vector<std::string>& pieces_;
    std::size_t current_;
};

// The name of a Z-SEND line as the log formats define it: from `at` in the piece, going on in
// the pieces behind while none has its line end, to the first blank, tab, CR or line end.
std::string name_from(const std::vector<std::string>& pieces, std::size_t index, std::size_t at) {
    std::string name;
    for (std::size_t next = index; next < pieces.size(); ++next, at = 0) {
        const std::string& piece = pieces[next];
        const std::size_t end = piece.find_first_of(" \t\r\n", at);
        if (end != std::string::npos) return name + piece.substr(at, end - at);
        name += piece.substr(at);
    }
    return name;
}

void check_piece(const std::vector<std::string>& pieces, std::size_t index) {
    const std::string& original = pieces[index];
    std::string piece(original);
    ListSession session;
    DownloadTarget target;
    ScanReport report(false);
    ScanContext context{scan_format(), "PATHS.LST", session, report, target};
    PiecesBehind ahead(pieces, index);
    ScanResult result = scan_piece(piece, ahead, context);

    // Without a request-path list only the bracket line changes the piece: it may cut it and
    // appends one line end, and the cut never reaches into "Download [" or its "]".
    if (piece != original) {
        FUZZ_CHECK(piece.size() <= original.size() + 1);
        FUZZ_CHECK(piece.back() == '\n');
        std::string_view kept = std::string_view(piece).substr(0, piece.size() - 1);
        FUZZ_CHECK(std::string_view(original).substr(0, kept.size()) == kept);
        std::size_t marker = kept.find("Download [");
        FUZZ_CHECK(marker != std::string_view::npos);
        FUZZ_CHECK(kept.find(']', marker) != std::string_view::npos);
    }

    // A wanted Z-SEND line, and only that, goes looking for the missing request-path list. The
    // filter sees the piece from the marker, and the name where it goes on behind the piece.
    std::string_view scanned = piece;
    std::size_t marker = scanned.find("Z-SEND/32: ");
    bool wanted = false;
    if (marker != scanned.npos) {
        const std::size_t name_at = scanned.find("32: ") + 4;
        const std::string name = name_from(pieces, index, name_at);
        std::string from_marker(scanned.substr(marker));
        if (name_at + name.size() > original.size())
            from_marker = original.substr(marker) + name.substr(original.size() - name_at);
        wanted = zsend_wanted(from_marker) && name.size() <= kLongestPathText;
    }
    FUZZ_CHECK((result == ScanResult::request_list_missing) == wanted);

    // No lookup read a line of any list, and none is left open.
    FUZZ_CHECK(session.entry().line.empty());
    FUZZ_CHECK(!session.holds_a_list());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    FUZZ_CHECK(passes_zsend_filter(input) == zsend_wanted(input));

    fuzz::InScratch scratch;
    const std::vector<std::string> pieces = fuzz::pieces_of(fuzz::expanded(input), kLogCapacity);
    for (std::size_t index = 0; index < pieces.size(); ++index) check_piece(pieces, index);
    // Nothing may have been created where the pieces pointed.
    FUZZ_CHECK(fuzz::scratch_names().empty());
    return 0;
}
