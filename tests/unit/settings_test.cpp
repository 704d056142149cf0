// The record read from marvolen.ctl: values exactly as written, and the two counter templates
// that only later modes would show.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "app/settings.h"
#include "scratch_dir.h"

namespace marvolen {
namespace {

namespace fs = std::filesystem;

// marvolen.ctl is read from the current directory: the scratch directory.
class SettingsTest : public testing_support::ScratchTest {
protected:
    // put() truncates the file and writes in binary, so each case replaces the one before it and
    // its CR and LF bytes reach the reader as given.
    void write_ctl(const std::string& bytes) const { put("marvolen.ctl", bytes); }
};

// What a case expects: the values, and the templates written out by hand.
struct Expected {
    // The first eight fields stand in the order of the eight lines of marvolen.ctl, because the
    // cases fill them by position.
    std::string log_name, second_log_name, open, close;
    unsigned digits;
    std::string request_list_name, default_description, area_list_name;
    std::string new_counter, zero_counter;
};

// The last line gets its CR LF as well; a case that needs an eighth line without one writes its
// text out or appends that line itself.
std::string dos_lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

struct SettingsCase {
    std::string name;
    std::string ctl;
    Expected want;
};

// An opener that is a blank, a tab or a CR would be taken for the gap behind a name.
TEST_F(SettingsTest, OpenersThatAreGapsAreRefused) {
    for (std::string opener : {" ", "\t", "\r"}) {
        // The opener is the third line, hence the bad_line of 3 below: lines are counted from 1.
        write_ctl(dos_lines({"L1", "L2", opener, "]", "2", "P", "D", "A"}));
        Settings got;
        SettingsResult result = read_settings(got);
        EXPECT_EQ(result.status, SettingsStatus::invalid) << "opener " << int(opener[0]);
        EXPECT_EQ(result.bad_line, 3u);
    }
}

// A line of more than 4095 characters (its line end not counted) is refused with its number,
// not read as two values.
TEST_F(SettingsTest, LinesTooLongAreRefused) {
    // One character more than the longest line accepted; ValuesAndTemplates reads one of 4095 as a
    // value.
    const std::string name4096(4096, 'L');
    for (unsigned line = 1; line <= 8; ++line) {
        std::vector<std::string> values = {"L1", "L2", "[", "]", "2", "P", "D", "A"};
        // Just one line is too long in each round and the others are valid, so the number reported
        // can only be that of the line replaced here.
        values[line - 1] = name4096;
        std::string ctl;
        // Joined by hand because dos_lines takes an initializer list, which cannot be made from a
        // vector.
        for (const auto& value : values) ctl += value + "\r\n";
        write_ctl(ctl);
        Settings got;
        SettingsResult result = read_settings(got);
        EXPECT_EQ(result.status, SettingsStatus::invalid) << "line " << line;
        EXPECT_EQ(result.bad_line, line);
    }
}

TEST_F(SettingsTest, ValuesAndTemplates) {
    const std::string name39(39, 'L');
    const SettingsCase cases[] = {
        {"two digits",
         dos_lines({"LOG1.TXT", "LOG2.TXT", "[", "]", "2", "PATHS.LST", "Geen beschrijving",
                    "AREAS.LST"}),
         {"LOG1.TXT", "LOG2.TXT", "[", "]", 2, "PATHS.LST", "Geen beschrijving", "AREAS.LST",
          "[01] ", "[00] "}},
        {"three digits",
         dos_lines({"LOG1.TXT", "geen", "(", ")", "3", "P", "D", "A"}),
         {"LOG1.TXT", "geen", "(", ")", 3, "P", "D", "A", "(001) ", "(000) "}},
        {"no closing character",
         dos_lines({"L1", "L2", "#", "", "2", "P", "D", "A"}),
         {"L1", "L2", "#", "", 2, "P", "D", "A", "#01 ", "#00 "}},
        {"blanks, tabs and case kept",
         dos_lines({" Log1.Txt\t", "geen ", "<", " ", "3", "\tP ", "  Geen\tbeschrijving ", "a "}),
         {" Log1.Txt\t", "geen ", "<", " ", 3, "\tP ", "  Geen\tbeschrijving ", "a ", "<001  ",
          "<000  "}},
        {"bare LF, no line end on the eighth, a ninth never read",
         "L1\nL2\n[\n]\n2\nP\nD\nA\nignored\n",
         {"L1", "L2", "[", "]", 2, "P", "D", "A", "[01] ", "[00] "}},
        {"eighth line without line end", "L1\r\nL2\r\n[\r\n]\r\n2\r\nP\r\nD\r\nA",
         {"L1", "L2", "[", "]", 2, "P", "D", "A", "[01] ", "[00] "}},
        {"lines of 39 and of 4095 characters are values of their own",
         dos_lines({name39, std::string(4095, 'M'), "[", "]", "2", "P", "D", "A"}),
         {name39, std::string(4095, 'M'), "[", "]", 2, "P", "D", "A", "[01] ", "[00] "}},
        {"a last line of 39 characters without line end",
         dos_lines({"L1", "L2", "[", "]", "2", "P", "D"}) + name39,
         {"L1", "L2", "[", "]", 2, "P", "D", name39, "[01] ", "[00] "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_ctl(c.ctl);
        // A new record for each case, so a value left over from the case before cannot pass for
        // one that was read.
        Settings got;
        SettingsResult result = read_settings(got);
        // A failed read ends the whole test here, as the values below would mean nothing; the
        // trace names the case.
        ASSERT_EQ(result.status, SettingsStatus::ok);
        EXPECT_EQ(got.log_name, c.want.log_name);
        EXPECT_EQ(got.second_log_name, c.want.second_log_name);
        // The opener is held as a single character and is made a string for the comparison.
        EXPECT_EQ(std::string(1, got.format.opener), c.want.open);
        EXPECT_EQ(got.format.closer, c.want.close);
        EXPECT_EQ(got.format.digits, c.want.digits);
        EXPECT_EQ(got.request_list_name, c.want.request_list_name);
        EXPECT_EQ(got.format.default_description, c.want.default_description);
        EXPECT_EQ(got.area_list_name, c.want.area_list_name);
        // The template is the opener, the number 1 padded with zeros to the digits asked for, the
        // closer and one blank: "(", 3 and ")" give "(001) ". A closer that is itself a blank
        // therefore leaves two at the end, as in "<001  ".
        EXPECT_EQ(got.format.new_counter, c.want.new_counter);
        // Built the same way around the number 0, so "[" and "]" with 2 digits give "[00] ".
        EXPECT_EQ(got.format.zero_counter, c.want.zero_counter);
    }
}

}  // namespace
}  // namespace marvolen
