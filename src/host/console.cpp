#include "host/console.h"

#include <cstdio>

#include "host/host_files.h"

namespace marvolen {

void say(std::string_view text) {
    static const bool ready = (host::prepare_console(), true);
    (void)ready;
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void flush_output() { std::fflush(stdout); }

}  // namespace marvolen
