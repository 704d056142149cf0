// File list lines through the line rules of `all` and `strip` and through the insertion's
// composition of an entry, under settings that the configuration could give. A rewritten line
// keeps its name column and every byte of the original besides the counter field.
//
// Input: opener, flags (bit 0: three digits, bit 1: a closer), closer, length of the default
// description, the description, then the file list text, cut into pieces of at most 511
// characters as a list is read. The first character of each piece also chooses where the key
// begins in it for the composition.
#include <cstdint>
#include <string>
#include <string_view>

#include "bulk/line_rules.h"
#include "filelist/counter_insertion.h"
#include "filelist/download_count.h"
#include "filelist/list_lookup.h"
#include "support.h"

namespace {

using namespace marvolen;

// A configuration value holds neither a line end nor a Ctrl-Z.
char value_char(std::uint8_t byte) {
    char c = static_cast<char>(byte);
    return c == '\n' || c == fuzz::kCtrlZ ? 'x' : c;
}

CounterFormat format_from(std::string_view& input) {
    auto take = [&input]() -> std::uint8_t {
        if (input.empty()) return 0;
        auto byte = static_cast<std::uint8_t>(input.front());
        input.remove_prefix(1);
        return byte;
    };
    char opener = value_char(take());
    std::uint8_t flags = take();
    char closer_char = value_char(take());
    std::string closer = (flags & 2) ? std::string(1, closer_char) : std::string();
    unsigned digits = (flags & 1) ? 3 : 2;
    std::size_t description_size = take() % 40;
    std::string description;
    for (std::size_t i = 0; i < description_size && !input.empty(); ++i)
        description += value_char(take());
    return make_counter_format(opener, closer, digits, description);
}

bool is_entry(std::string_view line) { return line.front() != ' ' && line != "\n"; }

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

std::string_view without_line_end(std::string_view line) {
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    return line;
}

// An entry of at most 13 characters: its name padded to the column, with nothing behind it.
std::string padded_name(std::string_view entry) {
    std::string name(without_line_end(entry));
    name.resize(kNameColumn, ' ');
    return name;
}

void check_add_zero_counter(std::string_view line, const CounterFormat& s) {
    std::string out;
    add_zero_counter(line, s, out);
    if (!is_entry(line) || contains(line, std::string_view(&s.opener, 1))) {
        FUZZ_CHECK(out == line);
        return;
    }
    if (line.size() > kNameColumn) {
        FUZZ_CHECK(std::string_view(out).substr(0, kNameColumn) == line.substr(0, kNameColumn));
        FUZZ_CHECK(out.substr(kNameColumn, s.zero_counter.size()) == s.zero_counter);
        FUZZ_CHECK(std::string(out).erase(kNameColumn, s.zero_counter.size()) == line);
    } else {
        FUZZ_CHECK(out == padded_name(line) + s.zero_counter + s.default_description + "\n");
    }

    // Once counted, an entry is left alone by a second `all`; `strip` gives back the line, or
    // for a short entry the padded name with its new description.
    std::string twice;
    add_zero_counter(out, s, twice);
    FUZZ_CHECK(twice == out);
    std::string stripped;
    strip_counter_field(out, s, stripped);
    if (line.size() > kNameColumn)
        FUZZ_CHECK(stripped == line);
    else
        FUZZ_CHECK(stripped == padded_name(line) + s.default_description + "\n");
}

void check_strip_counter_field(std::string_view line, const CounterFormat& s) {
    std::string out;
    strip_counter_field(line, s, out);
    if (out == line) return;
    // Only a whole field right behind the name column goes, and nothing else.
    std::size_t width = s.zero_counter.size();
    FUZZ_CHECK(is_entry(line));
    FUZZ_CHECK(without_line_end(line).size() >= kNameColumn + width);
    FUZZ_CHECK(line[kNameColumn] == s.opener);
    FUZZ_CHECK(out == std::string(line.substr(0, kNameColumn)) +
                          std::string(line.substr(kNameColumn + width)));
}

void check_compose_entry(std::string_view line, std::size_t key_index, const CounterFormat& s) {
    std::string composed =
        compose_entry(line, key_index, s.new_counter, s.default_description);
    std::string_view prefix = line.substr(0, key_index);
    std::string_view entry = line.substr(key_index);
    FUZZ_CHECK(std::string_view(composed).substr(0, key_index) == prefix);
    std::size_t field_at = key_index + kNameColumn;
    if (entry.size() > kNameColumn) {
        FUZZ_CHECK(composed.substr(field_at, s.new_counter.size()) == s.new_counter);
        FUZZ_CHECK(std::string(composed).erase(field_at, s.new_counter.size()) == line);
    } else {
        FUZZ_CHECK(composed == std::string(prefix) + padded_name(entry) + s.new_counter +
                                   s.default_description + "\n");
    }

    // The next download of the entry is counted in place: the field stands whole before the
    // line end, opened where the increment looks, and its digits go from 1 to 2.
    std::string_view counted = without_line_end(composed);
    FUZZ_CHECK(counted.size() >= field_at + 1 + s.digits);
    FUZZ_CHECK(counted[field_at] == s.opener);
    std::string next = next_counter_digits(counted.substr(field_at + 1, s.digits));
    FUZZ_CHECK(next == (s.digits == 3 ? "002" : "02"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    CounterFormat format = format_from(input);
    for (const std::string& line : fuzz::pieces_of(input, kListCapacity)) {
        check_add_zero_counter(line, format);
        check_strip_counter_field(line, format);
        // The key is never empty, so it begins ahead of the line end.
        std::size_t text_size = without_line_end(line).size();
        std::size_t key_index = static_cast<std::uint8_t>(line.front()) % (text_size + 1);
        check_compose_entry(line, key_index, format);
    }
    return 0;
}
