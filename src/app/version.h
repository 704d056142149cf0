#pragma once

namespace marvolen {

// Major x 100 + minor: 100 is V1.00.
inline constexpr unsigned kVersion = 100;

}  // namespace marvolen
