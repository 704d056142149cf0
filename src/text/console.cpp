/*
 * Writes by length through stdio's buffer, which flush_output() empties on demand.
 */
#include "text/console.h"

#include <cstdio>

namespace marvolen {

void say(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

void flush_output() { std::fflush(stdout); }

}  // namespace marvolen
