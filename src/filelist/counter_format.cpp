/*
 * Finds, reads and writes counter fields, and builds the styles and formats that describe them.
 * Recognition comes in two strengths: a CounterStyle wants the whole field, closer and gap
 * included, while a CounterFormat is content with the opener and the digits. Both hand the digits
 * to the same reader, which checks nothing itself, so a caller tests the position before asking
 * for the count.
 */
#include "filelist/counter_format.h"

namespace marvolen {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The count in a field's digits: blanks lead, the first character that is no digit ends it.
unsigned count_in(std::string_view digits_text) {
    std::size_t i = 0;
    while (i < digits_text.size() && digits_text[i] == ' ') ++i;
    unsigned value = 0;
    // Stops at the first other character, so "1 2" gives 1 and "7 " gives 7; digits behind a gap
    // are lost.
    for (; i < digits_text.size() && is_digit(digits_text[i]); ++i)
        value = value * 10 + static_cast<unsigned>(digits_text[i] - '0');
    return value;
}

// What may open or close a field of a `--from` style: a blank, tab or CR would be read as the
// gap behind a name, a digit as part of the count.
bool may_delimit(char c) { return c != ' ' && c != '\t' && c != '\r' && !is_digit(c); }

}  // namespace

bool CounterStyle::stands_at(std::string_view text, std::size_t at, bool goes_on) const {
    // The test of `at` comes first because the subtraction would wrap for a position past the end.
    // The length test then keeps the closer's index below within the text.
    if (at >= text.size() || text.size() - at < length() || text[at] != opener) return false;
    bool has_digit = false;
    for (char c : text.substr(at + 1, digits)) {
        if (is_digit(c)) {
            has_digit = true;
            continue;
        }
        if (c != ' ') return false;
    }
    if (!has_digit || (closes && text[at + 1 + digits] != closer)) return false;
    const std::size_t behind = at + length();
    if (behind == text.size()) return !goes_on;
    return text[behind] == ' ' || text[behind] == '\t';
}

unsigned CounterStyle::value_at(std::string_view text, std::size_t at) const {
    // substr throws when `at` + 1 lies past the end of the text, which a successful stands_at
    // rules out.
    return count_in(text.substr(at + 1, digits));
}

std::string CounterStyle::field(unsigned value) const {
    std::string text = std::to_string(value);
    std::string out(1, opener);
    // The comparison keeps the unsigned subtraction from wrapping. A value too wide is written in
    // full, not cut: 123 in two digits gives "[123]", so holds() is worth asking first.
    out.append(digits > text.size() ? digits - text.size() : 0, '0');
    out += text;
    if (closes) out += closer;
    return out;
}

std::optional<CounterStyle> parse_counter_style(std::string_view word) {
    if (word.empty() || !may_delimit(word.front())) return std::nullopt;
    CounterStyle style;
    style.opener = word.front();
    std::size_t zeros = 0;
    while (1 + zeros < word.size() && word[1 + zeros] == '0') ++zeros;
    // "[00]" counts two zeros and leaves "]" as the rest; "[0000]" counts four and is refused.
    if (zeros != 2 && zeros != 3) return std::nullopt;
    style.digits = static_cast<unsigned>(zeros);
    std::string_view rest = word.substr(1 + zeros);
    if (rest.size() > 1 || (rest.size() == 1 && !may_delimit(rest.front()))) return std::nullopt;
    style.closes = rest.size() == 1;
    style.closer = style.closes ? rest.front() : '\0';
    return style;
}

bool CounterFormat::field_at(std::string_view text, std::size_t at) const {
    // The closer is not part of the length asked for, so "[07" at the very end of a text still
    // counts as a field.
    if (at >= text.size() || text[at] != opener || text.size() - at < 1 + digits) return false;
    bool has_digit = false;
    for (char c : text.substr(at + 1, digits)) {
        if (c >= '0' && c <= '9') {
            has_digit = true;
            continue;
        }
        if (c != ' ') return false;
    }
    return has_digit;
}

unsigned CounterFormat::value_at(std::string_view text, std::size_t at) const {
    return count_in(text.substr(at + 1, digits));
}

CounterFormat make_counter_format(char opener, std::string_view closer, unsigned digits,
                                  std::string_view default_description) {
    CounterFormat format;
    format.opener = opener;
    format.closer = std::string(closer);
    format.digits = digits;
    // One zero fewer than the digits, as the last digit is added below: three digits give "00",
    // then "[001] " and "[000] ".
    const std::string zeros(digits - 1, '0');
    format.new_counter = opener + zeros + "1" + format.closer + " ";
    format.zero_counter = opener + zeros + "0" + format.closer + " ";
    format.default_description = std::string(default_description);
    format.style.opener = opener;
    format.style.closes = !closer.empty();
    format.style.closer = closer.empty() ? '\0' : closer.front();
    format.style.digits = digits;
    return format;
}

}  // namespace marvolen
