// One field of a CSV record as RFC 4180 writes it, for the journal of the counts and for
// marvolen-top's table alike.
#pragma once

#include <string>
#include <string_view>

namespace marvolen {

// Appends `field`, quoted only when it holds a comma, a quote or a line end; a quote in it is
// doubled.
void append_csv_field(std::string& record, std::string_view field);

}  // namespace marvolen
