// The counter field of a file list entry: one opening character, the digits, an optional
// closing character and a space. Made once from the configuration; every rule that reads,
// writes or removes a field asks it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace marvolen {

struct CounterFormat {
    char opener = '[';
    std::string closer;               // one character, or none
    unsigned digits = 2;              // 2 or 3
    std::string new_counter;          // the field with the value 1: "[01] "
    std::string zero_counter;         // the field with the value 0: "[00] "
    std::string default_description;  // for an entry that has none

    // The whole field: opener, digits, closer and the space behind.
    std::size_t width() const { return zero_counter.size(); }

    // Whether a counter field stands at `at` of `text` (a line without its "\n"): the opener
    // there, then `digits` characters that are digits or blanks, one of them at least a digit.
    // "[Nieuw]" or "[-5]" is text; "[ 7]" is the count 7. The closer is not looked at.
    bool field_at(std::string_view text, std::size_t at) const;

    // The count of the field at `at`, where field_at holds: the digits after the blanks that
    // lead them, up to the first character that is no digit, as a download reads them before
    // it raises them ("[ 7]" is 7, "[7 ]" too).
    unsigned value_at(std::string_view text, std::size_t at) const;
};

// `closer` holds at most one character and `digits` is 2 or 3.
CounterFormat make_counter_format(char opener, std::string_view closer, unsigned digits,
                                  std::string_view default_description);

}  // namespace marvolen
