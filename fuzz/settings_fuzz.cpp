// Any bytes as marvolen.ctl. The eight values must be the first eight pieces of the file as a
// DOS text file reads with a capacity of 40, each without its line end; a file of fewer pieces
// is unreadable, and a file that is accepted has counter templates the counter field can hold.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings.h"
#include "support.h"

namespace {

using namespace marvolen;

std::string value_of(std::string piece) {
    if (!piece.empty() && piece.back() == '\n') piece.pop_back();
    return piece;
}

void check_accepted(const Settings& s) {
    FUZZ_CHECK(s.counter_open.size() == 1);
    FUZZ_CHECK(s.counter_close.size() <= 1);
    FUZZ_CHECK(s.counter_digits == 2 || s.counter_digits == 3);
    std::string digits = s.counter_digits == 3 ? "00" : "0";
    FUZZ_CHECK(s.new_counter == s.counter_open + digits + "1" + s.counter_close + " ");
    FUZZ_CHECK(s.zero_counter == s.counter_open + digits + "0" + s.counter_close + " ");
    // Five or six characters, one fewer without a closer.
    std::size_t width = s.counter_digits + 2 + s.counter_close.size();
    FUZZ_CHECK(s.new_counter.size() == width && s.zero_counter.size() == width);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    fuzz::InScratch scratch;
    fuzz::write_file(kSettingsFile, input);

    Settings settings;
    SettingsResult result = read_settings(settings);
    fuzz::remove_scratch_files();

    std::vector<std::string> pieces = fuzz::pieces_of(fuzz::as_read(input), kSettingsCapacity);
    FUZZ_CHECK(result.status != SettingsStatus::not_found);
    FUZZ_CHECK((result.status == SettingsStatus::unreadable) == (pieces.size() < 8));
    if (result.status == SettingsStatus::unreadable) return 0;

    const std::string* values[] = {
        &settings.log_name,          &settings.second_log_name, &settings.counter_open,
        &settings.counter_close,     nullptr,                   &settings.request_list_name,
        &settings.default_description, &settings.area_list_name,
    };
    for (std::size_t line = 0; line < 8; ++line) {
        if (values[line] != nullptr) FUZZ_CHECK(*values[line] == value_of(pieces[line]));
    }
    std::string digits = value_of(pieces[4]);
    unsigned expected_digits = digits == "2" ? 2 : digits == "3" ? 3 : 0;
    FUZZ_CHECK(settings.counter_digits == expected_digits);

    if (result.status == SettingsStatus::ok) {
        check_accepted(settings);
        return 0;
    }
    // Refused: the first of lines 3 to 5 that no counter field could be made of.
    FUZZ_CHECK(result.status == SettingsStatus::invalid);
    unsigned bad = settings.counter_open.size() != 1   ? 3
                   : settings.counter_close.size() > 1 ? 4
                   : settings.counter_digits == 0      ? 5
                                                       : 0;
    FUZZ_CHECK(bad != 0 && result.bad_line == bad);
    return 0;
}
