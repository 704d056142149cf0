// The line rules of the bulk modes: what each file list line becomes in the copy.
#pragma once

#include <string>
#include <string_view>

#include "app/settings.h"

namespace marvolen {

// Writes into `out` the text that takes the place of `line` (which keeps its "\n" when it has
// one).
using LineRule = void (*)(std::string_view line, const Settings& settings, std::string& out);

// `all`: a zero counter into every entry that carries no counter field yet.
void add_zero_counter(std::string_view line, const Settings& settings, std::string& out);

// `strip`: the counter field out of every entry that carries one.
void strip_counter_field(std::string_view line, const Settings& settings, std::string& out);

}  // namespace marvolen
