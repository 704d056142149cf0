#include "host/console.h"

#include <cstdio>

#include "host/host_files.h"

namespace marvolen {
namespace {

bool g_output_lost = false;

std::string& name_of_program() {
    static std::string name = "marvolen";
    return name;
}

void prepare() {
    static const bool ready = (host::prepare_console(), true);
    (void)ready;
}

}  // namespace

void set_program_name(std::string_view name) { name_of_program() = std::string(name); }

const std::string& program_name() { return name_of_program(); }

void say(std::string_view text) {
    prepare();
    if (g_output_lost) return;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::ferror(stdout))
        g_output_lost = true;
}

void say_error(std::string_view text) {
    prepare();
    std::fflush(stdout);
    std::fwrite(text.data(), 1, text.size(), stderr);
}

void flush_output() {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) g_output_lost = true;
}

bool output_lost() { return g_output_lost; }

}  // namespace marvolen
