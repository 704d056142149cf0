/*
 * Recognises and reads the counter field in a list line, and prepares the ready-made fields for
 * one and zero; field_at has to accept a place before value_at reads there, since value_at checks
 * neither opener nor length.
 */
#include "filelist/counter_format.h"

namespace marvolen {

bool CounterFormat::field_at(std::string_view text, std::size_t at) const {
    // The tests run in this order so that text[at] is never read past the end; with 2 digits, at
    // least 3 characters must remain, the opener included.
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
    std::string_view digits_text = text.substr(at + 1, digits);
    std::size_t i = 0;
    while (i < digits_text.size() && digits_text[i] == ' ') ++i;
    unsigned value = 0;
    for (; i < digits_text.size() && digits_text[i] >= '0' && digits_text[i] <= '9'; ++i)
        value = value * 10 + static_cast<unsigned>(digits_text[i] - '0');
    return value;
}

CounterFormat make_counter_format(char opener, std::string_view closer, unsigned digits,
                                  std::string_view default_description) {
    CounterFormat format;
    format.opener = opener;
    format.closer = std::string(closer);
    format.digits = digits;
    // `digits` is unsigned, so 0 would wrap to a huge length; 3 gives "00", hence "[001] " and
    // "[000] ".
    const std::string zeros(digits - 1, '0');
    format.new_counter = opener + zeros + "1" + format.closer + " ";
    format.zero_counter = opener + zeros + "0" + format.closer + " ";
    format.default_description = std::string(default_description);
    return format;
}

}  // namespace marvolen
