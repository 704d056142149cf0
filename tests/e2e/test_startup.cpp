// Start-up: configuration, banner, mode choice and the log mode's missing logs.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

using e2e::Case;
using e2e::ctl;
using e2e::kBanner;

std::string standard_ctl() {
    return ctl("LOG1.TXT", "LOG2.TXT", "[", "]", "2", "PATHS.LST", "Geen beschrijving", "AREAS.LST");
}

const std::string kBothLogsMissing = std::string(kBanner) + "\n >> Kan LOG1.TXT niet vinden \n" +
                                     "\n >> Kan LOG2.TXT niet vinden \n";

TEST(Startup, BothLogsMissing) {
    Case c;
    c.name = "both logs missing";
    c.files = {{"marvolen.ctl", standard_ctl()}};
    c.expected_stdout = kBothLogsMissing;
    e2e::expect_case(c);
}

TEST(Startup, MissingConfiguration) {
    Case c;
    c.name = "no marvolen.ctl";
    c.expected_stdout = "Configuratiefile niet gevonden";
    c.expected_exit = 1;
    e2e::expect_case(c);
}

}  // namespace
