// Standard output, where every message of the program goes, byte for byte, and standard error
// for the notes about the run itself. A failed write of standard output (a full device, a
// reader that went away) does not stop the work: it is remembered, so that the run can say so
// at its end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace marvolen {

// The name the notes on standard error begin with: "marvolen" unless the program says so.
void set_program_name(std::string_view name);
const std::string& program_name();

void say(std::string_view text);
void say_error(std::string_view text);
// Flushes standard output; the modes end with this.
void flush_output();

// While the run holds a list locked, what it says waits here, in order, so that a reader of
// its output that does not keep up (a pager) cannot keep the list locked for other runs; it
// goes out once the list is let go.
void hold_output();
void release_output();
// The bytes waiting.
std::size_t held_output();
// Whether anything written to standard output was lost.
bool output_lost();

}  // namespace marvolen
