// Standard output, where every message of the program goes, byte for byte.
#pragma once

#include <string_view>

namespace marvolen {

void say(std::string_view text);
// Flushes standard output; the modes end with this.
void flush_output();

}  // namespace marvolen
