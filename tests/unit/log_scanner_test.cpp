#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "logscan/log_scanner.h"

namespace marvolen {
namespace {

struct FilterCase {
    std::string_view from_marker;
    bool passes;
};

// Case-sensitive substring tests over everything behind the marker, not tests of the extension.
constexpr FilterCase kFilter[] = {
    {"Z-SEND/32: FOO.ZIP\n", true},
    {"Z-SEND/32: .\n", true},
    {"Z-SEND/32: README\n", false},
    {"Z-SEND/32: 0001ABCD.PKT\n", false},
    {"Z-SEND/32: FOO.REQ\n", false},
    {"Z-SEND/32: 0001ABCD.SA0\n", false},
    {"Z-SEND/32: 0001ABCD.SU1\n", false},
    {"Z-SEND/32: 0001ABCD.MO2\n", false},
    {"Z-SEND/32: 0001ABCD.TU3\n", false},
    {"Z-SEND/32: 0001ABCD.WE4\n", false},
    {"Z-SEND/32: 0001ABCD.TH5\n", false},
    {"Z-SEND/32: 0001ABCD.FR6\n", false},
    {"Z-SEND/32: FOO.SAV\n", false},
    {"Z-SEND/32: FOO.ZIP from 2:280/1.SAT\n", false},
    {"Z-SEND/32: FOO.pkt\n", true},
    {"Z-SEND/32: FOO.req\n", true},
    {"Z-SEND/32: FOO.sa0\n", true},
    {"Z-SEND/32: FOO.Sa0\n", true},
};

TEST(ZsendFilter, Table) {
    for (const auto& c : kFilter)
        EXPECT_EQ(passes_zsend_filter(c.from_marker), c.passes) << c.from_marker;
}

struct CutCase {
    std::string_view piece, after;
};

// The bracket download line is the one recogniser that changes the piece. The paths lead to a
// directory that does not exist, so nothing is counted anywhere.
constexpr CutCase kCuts[] = {
    {"Download [ZM] \\marvolen-none\\A.ZIP  12 cps\n", "Download [ZM] \\marvolen-none\\A.ZIP\n"},
    {"Download [ZM] \\marvolen-none\\A.ZIP  12", "Download [ZM] \\marvolen-none\\A.ZIP\n"},
    {"Download [ZM] \\marvolen-none\\A.ZIP 12 cps\n",
     "Download [ZM] \\marvolen-none\\A.ZIP 12 cps\n"},
    {"Download [Z  M] \\marvolen-none\\A.ZIP\n", "Download [Z  M] \\marvolen-none\\A.ZIP\n\n"},
    {"Download [ZM]  \\marvolen-none\\A.ZIP\n", "Download [ZM]\n"},
    // A pair ahead of the marker does not count, nor does a line without "] ".
    {"a  Download [ZM] \\marvolen-none\\A.ZIP\n", "a  Download [ZM] \\marvolen-none\\A.ZIP\n"},
    {"Download [ZM \\marvolen-none\\A.ZIP  x\n", "Download [ZM \\marvolen-none\\A.ZIP  x\n"},
};

TEST(ScanPiece, BracketLineCut) {
    const CounterFormat format = make_counter_format('[', "]", 2, "Geen beschrijving");
    ListSession session;
    DownloadTarget target;
    ScanReport report(false);
    ScanContext context{format, "PATHS.LST", session, report, target};
    for (const auto& c : kCuts) {
        std::string piece(c.piece);
        EXPECT_EQ(scan_piece(piece, context), ScanResult::finished);
        EXPECT_EQ(piece, c.after) << "piece '" << c.piece << "'";
    }
}

// The rest of a line, in one piece behind the one scanned.
class RestOfLine final : public LineAhead {
public:
    explicit RestOfLine(std::string rest) : rest_(std::move(rest)) {}
    const std::string* piece_behind(std::size_t k) override {
        return k == 0 && !rest_.empty() ? &rest_ : nullptr;
    }

private:
    std::string rest_;
};

struct MarkerLine {
    std::string_view line;
    std::size_t marker;  // the length of its marker
};

// Which recognisers look at a piece is told by one pass over it, which reads its last bytes
// apart from the rest: a marker is found wherever it stands in the piece, to its very end, the
// path then in the piece behind. Each line is recognised once however it is placed; a Z-SEND
// line shows it by asking for the request-path list, which is missing here.
TEST(ScanPiece, MarkersWhereverThePieceHasThem) {
    constexpr MarkerLine kLines[] = {
        {"Download [ZM] \\marvolen-none\\A.ZIP  12 cps\n", 14},
        {"Download-Z \\marvolen-none\\A.ZIP\n", 11},
        {"File sent \\marvolen-none\\A.ZIP\n", 10},
        {"Sent \\marvolen-none\\A.ZIP\n", 5},
        {"Sent-J/32 \\marvolen-none\\A.ZIP\n", 10},
        {"= DL-Z \\marvolen-none\\A.ZIP\n", 5},
    };
    const CounterFormat format = make_counter_format('[', "]", 2, "Geen beschrijving");
    for (const MarkerLine& line : kLines) {
        ListSession session;
        DownloadTarget target;
        ScanReport once(false);
        ScanContext alone{format, "PATHS.LST", session, once, target};
        std::string whole;

        ScanReport placed(false);
        ScanContext context{format, "PATHS.LST", session, placed, target};
        long scans = 0;
        for (std::size_t lead = 0; lead + line.marker <= 80; ++lead) {
            const std::string text = std::string(lead, 'x') + std::string(line.line);
            for (std::size_t cut = lead + line.marker; cut <= std::min<std::size_t>(80, text.size());
                 ++cut) {
                std::string piece = text.substr(0, cut);
                RestOfLine rest(text.substr(cut));
                ASSERT_EQ(scan_piece(piece, rest, context), ScanResult::finished) << piece;
                whole.assign(line.line);
                ASSERT_EQ(scan_piece(whole, alone), ScanResult::finished);
                ++scans;
            }
        }
        SCOPED_TRACE(line.line);
        EXPECT_GT(scans, 0);
        EXPECT_NE(once.summary(), ScanReport(false).summary());
        EXPECT_EQ(placed.summary(), once.summary());
    }
    // Z-SEND
    ListSession session;
    DownloadTarget target;
    ScanReport report(false);
    ScanContext context{format, "PATHS.LST", session, report, target};
    constexpr std::string_view kZsend = "Z-SEND/32: A.ZIP 9600 bps\n";
    for (std::size_t lead = 0; lead + 11 <= 80; ++lead) {
        std::string piece = std::string(lead, 'x') + std::string(kZsend.substr(0, 11));
        RestOfLine rest(std::string(kZsend.substr(11)));
        EXPECT_EQ(scan_piece(piece, rest, context), ScanResult::request_list_missing) << piece;
    }
}

}  // namespace
}  // namespace marvolen
