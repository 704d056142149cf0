#include "host/console.h"

#include <cstdio>

#include "host/host_files.h"

namespace marvolen {
namespace {

bool g_output_lost = false;

// What waits while output is held: the texts in order, each for standard output or error, one
// after the other in one string that keeps its room from one download to the next.
struct HeldText {
    bool error;
    std::size_t end;  // where it ends in g_held_text
};
bool g_holding = false;
std::vector<HeldText> g_held;
std::string g_held_text;
std::size_t g_held_bytes = 0;

std::string& name_of_program() {
    static std::string name = "marvolen";
    return name;
}

void prepare() {
    // The initialiser of a static runs once, so the console is prepared before the first text and
    // not again.
    static const bool ready = (host::prepare_console(), true);
    (void)ready;
}

}  // namespace

void set_program_name(std::string_view name) { name_of_program() = std::string(name); }

const std::string& program_name() { return name_of_program(); }

namespace {

// Texts for the same stream in a row are one text: written in one go when output is released.
void hold(bool error, std::string_view text) {
    g_held_text.append(text);
    g_held_bytes += text.size();
    if (!g_held.empty() && g_held.back().error == error) g_held.back().end = g_held_text.size();
    else g_held.push_back({error, g_held_text.size()});
}

void write_output(std::string_view text) {
    // After a loss nothing more is written, so the output does not go on beyond a gap.
    if (g_output_lost) return;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::ferror(stdout))
        g_output_lost = true;
}

void write_error(std::string_view text) {
    // Pushes out buffered standard output first, so that a note follows the text said before it.
    std::fflush(stdout);
    std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace

void say(std::string_view text) {
    prepare();
    if (g_holding) return hold(false, text);
    write_output(text);
}

void say_error(std::string_view text) {
    prepare();
    if (g_holding) return hold(true, text);
    write_error(text);
}

void flush_output() {
    // Held text must reach the stream before the flush, or it would stay behind.
    release_output();
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) g_output_lost = true;
}

void hold_output() { g_holding = true; }

void release_output() {
    g_holding = false;
    const std::string_view all = g_held_text;
    std::size_t begin = 0;
    for (const HeldText& held : g_held) {
        const std::string_view text = all.substr(begin, held.end - begin);
        begin = held.end;
        if (held.error) write_error(text);
        else write_output(text);
    }
    g_held.clear();
    g_held_text.clear();
    g_held_bytes = 0;
}

std::size_t held_output() { return g_held_bytes; }

bool output_lost() { return g_output_lost; }

}  // namespace marvolen
