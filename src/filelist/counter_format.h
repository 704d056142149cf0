// The counter field of a file list entry: one opening character, the digits, an optional
// closing character and a space. Made once from the configuration; every rule that reads,
// writes or removes a field asks it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace marvolen {

// The style of a counter field, as `--from` names the one a list holds now: its zero counter
// without the blank behind it, "[00]", "(000)", or "[00" without a closer.
struct CounterStyle {
    char opener = '[';
    char closer = ']';
    bool closes = true;  // the style has a closer
    unsigned digits = 2;

    // Opener, digits and closer.
    std::size_t length() const { return 1 + digits + (closes ? 1u : 0u); }

    // Whether a field of this style stands whole at `at` of `text` (a piece without its "\n"):
    // the opener, `digits` digits or blanks with a digit among them, the closer, and behind
    // them a blank, a tab or the end of the line. The end of a piece that its line goes on
    // behind (`goes_on`) is not the end of the line.
    bool stands_at(std::string_view text, std::size_t at, bool goes_on) const;

    // The count of the field at `at`, as a download reads it: the digits behind the blanks that
    // lead them, up to the first character that is no digit.
    unsigned value_at(std::string_view text, std::size_t at) const;

    // Whether `value` fits the digits, and the field holding it, zero-padded.
    bool holds(unsigned value) const { return value < (digits == 3 ? 1000u : 100u); }
    std::string field(unsigned value) const;
};

// The style a `--from` word names: an opener that is no blank, tab, CR or digit, then two or
// three zeros, then at most one closer of the same kind. Nothing for any other word.
std::optional<CounterStyle> parse_counter_style(std::string_view word);

struct CounterFormat {
    char opener = '[';
    std::string closer;               // one character, or none
    unsigned digits = 2;              // 2 or 3
    std::string new_counter;          // the field with the value 1: "[01] "
    std::string zero_counter;         // the field with the value 0: "[00] "
    std::string default_description;  // for an entry that has none
    CounterStyle style;               // opener, closer and digits as a style
    // The style the lists hold now, for `all --from` and `strip --from`; nothing otherwise.
    std::optional<CounterStyle> from;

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
