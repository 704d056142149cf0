// Small byte-wise text operations used to clean configuration and list lines, cut names out
// of log lines and lay out the columns of a file list entry. Texts are byte strings: a NUL or a
// byte from 128 up is an ordinary character.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "host/ascii_case.h"

namespace marvolen {

// Space, tab, line feed, vertical tab, form feed and carriage return; nothing else.
bool is_white(char c);

// Position of the first occurrence of `pattern` in `text` at or after `from`. Nothing is found
// in an empty text (or at its end), not even an empty pattern.
std::optional<std::size_t> find_text(std::string_view pattern, std::string_view text,
                                     std::size_t from = 0);

// Deletes occurrences of `pattern`, resuming each search where the deleted one began, so an
// occurrence formed further left by a deletion stays. False when nothing was deleted.
bool remove_all(std::string_view pattern, std::string& text);

std::string& trim_left(std::string& text);
std::string& trim_right(std::string& text);

// Deletes the first `count` characters and appends as many blanks: the length never changes.
std::string& drop_front(std::string& text, long count);

// Equal ignoring the case of the letters A to Z only.
using host::equals_ignoring_case;

}  // namespace marvolen
