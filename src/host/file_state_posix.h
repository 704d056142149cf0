// A file's state as a POSIX host's stat gives it, for the POSIX sides of host only.
#pragma once

#include <sys/stat.h>

#include <cstdint>

#include "host/host_files.h"

namespace marvolen::host {

inline FileState state_of(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::int64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

}  // namespace marvolen::host
