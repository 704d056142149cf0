#include "filelist/download_count.h"

#include "filelist/entry_line.h"
#include "filelist/line_edit.h"
#include "host/console.h"
#include "text/messages.h"

namespace marvolen {

std::string next_counter_digits(std::string_view digits) {
    std::size_t i = 0;
    while (i < digits.size() && (digits[i] == ' ' || digits[i] == '\t')) ++i;
    bool negative = false;
    if (i < digits.size() && (digits[i] == '+' || digits[i] == '-')) {
        negative = digits[i] == '-';
        ++i;
    }
    int value = 0;
    for (; i < digits.size() && digits[i] >= '0' && digits[i] <= '9'; ++i)
        value = value * 10 + (digits[i] - '0');
    if (negative) value = -value;

    ++value;
    int top = digits.size() == 3 ? 999 : 99;
    if (value > top) value = 0;

    std::string text = std::to_string(value);
    if (text.size() < digits.size()) text.insert(0, digits.size() - text.size(), '0');
    return text;
}

// The field stands at the entry's field place; an entry without one gets it inserted.
CountResult bump_counter(ListLookup& lookup, const CounterFormat& format) {
    std::string& line = lookup.current_line;
    std::string_view text = split_line_end(line).text;
    const std::size_t name_length = entry_name(text).value_or(std::string_view()).size();
    const std::size_t field_at = field_place(text, name_length);
    if (!format.field_at(text, field_at)) return insert_counter(lookup, format);

    std::size_t digits_at = field_at + 1;
    std::string digits = next_counter_digits(line.substr(digits_at, format.digits));
    line.replace(digits_at, digits.size(), digits);

    if (!lookup.list_stream.seek(lookup.line_offset)) {
        say(messages::kSeekFailed);
        return CountResult::not_counted;
    }
    if (!lookup.list_stream.write_line_as_read(line, lookup.line_end)) {
        say(messages::kRewriteFailed);
        return CountResult::not_counted;
    }
    say(line);
    return CountResult::counted;
}

}  // namespace marvolen
