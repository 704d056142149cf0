// A change to one line of a list as the rewrites make it: text put in at one place, and
// characters taken out there. A line that is only edited is written without building it anew.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/text_file.h"

namespace marvolen {

struct LineEdit {
    std::size_t at = 0;         // in the line without its "\n"
    std::size_t remove = 0;     // characters taken out at `at`
    std::string_view insert;    // what goes in at `at`; holds no "\n"
    bool add_line_end = false;  // the line ends in "\n" even when it had none
};

// What `line` (a piece: a "\n" only as its last character) becomes.
void apply_edit(std::string_view line, const LineEdit& edit, std::string& out);

// Writes the piece `line` through the edit, as write() would write what apply_edit gives.
bool write_edited(TextFile& copy, std::string_view line, const LineEdit& edit);

// Writes the piece `line` as it stands, as write() would.
bool write_piece(TextFile& copy, std::string_view line);

}  // namespace marvolen
