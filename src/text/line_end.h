// How a line ended on disk: what a line written back over itself, or copied, must end with.
#pragma once

#include <cstdint>

namespace marvolen {

enum class LineEnd : std::uint8_t { none, lf, crlf };

}  // namespace marvolen
