// The boards that marvolen-top's end-to-end cases read: one configuration, areas under drive
// C: (the case's directory), and the texts the program prints.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "harness.h"
#include "top/top_messages.h"

namespace top_board {

inline std::string ctl(std::string_view digits = "2", std::string_view close = "]") {
    return e2e::ctl("LOG1.TXT", "geen", "[", close, digits, "PATHS.LST", "Geen beschrijving",
                    "AREAS.LST");
}

// A marvolen-top case on a board with marvolen.ctl; the caller adds areas and lists.
inline e2e::Case top_case(std::string name, std::vector<std::string> args = {}) {
    e2e::Case c;
    c.name = std::move(name);
    c.program = e2e::Program::top;
    c.args = std::move(args);
    c.env = {{"MARVOLEN_DRIVE_C", "@DIR@"}};
    c.files = {{"marvolen.ctl", ctl()}};
    return c;
}

inline constexpr std::string_view kCsvHeader = "rank,downloads,file,area,description\r\n";

// The usage error: the complaint and the hint to --help, on standard error.
inline std::string usage_error(const std::string& complaint) {
    return complaint + std::string(marvolen::top_messages::kHelpHint);
}

}  // namespace top_board
