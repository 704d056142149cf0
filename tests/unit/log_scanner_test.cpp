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

}  // namespace
}  // namespace marvolen
