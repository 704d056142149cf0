#include "filelist/download_count.h"

#include "filelist/list_replacement.h"
#include "text/console.h"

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

// Only an entry whose 14th character opens a field and that holds every digit before its line
// end has a field; anything shorter would have the digits written over the line end.
static bool has_counter_field(std::string_view entry, const Settings& settings) {
    std::string_view text = entry;
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    return text.size() >= kNameColumn + 1 + settings.counter_digits &&
           text[kNameColumn] == settings.counter_open.front();
}

CountResult bump_counter(ListLookup& lookup, const Settings& settings) {
    std::string& line = lookup.current_line;
    std::string_view entry = std::string_view(line).substr(lookup.key_index);
    if (!has_counter_field(entry, settings)) return insert_counter(lookup, settings);

    std::size_t digits_at = lookup.key_index + kNameColumn + 1;
    std::string digits = next_counter_digits(line.substr(digits_at, settings.counter_digits));
    line.replace(digits_at, digits.size(), digits);

    if (!lookup.list_stream.seek(lookup.line_offset)) {
        say(" >> Kan filenaam niet vinden!\n");
        return CountResult::not_counted;
    }
    if (!lookup.list_stream.write_line_as_read(line, lookup.line_end)) {
        say(kRewriteFailed);
        return CountResult::not_counted;
    }
    say(line);
    return CountResult::counted;
}

void record_download(std::string_view piece, std::size_t before_name, const Settings& settings,
                     ListLookup& lookup) {
    std::string_view path = before_name < piece.size() ? piece.substr(before_name + 1) : "";
    build_list_paths(lookup, path);
    if (find_entry(lookup) == FindResult::found) bump_counter(lookup, settings);
    if (lookup.list_stream.is_open()) lookup.list_stream.close();
}

}  // namespace marvolen
