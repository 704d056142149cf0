// Any bytes as marvolen.ctl, its runs expanded so that lines of thousands of characters come up.
// The eight values must be the first eight lines of the file as a DOS text file reads, each
// without its line end; a line of more than 4095 characters is refused, a file of fewer lines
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

// The templates written out from the values, not derived as the program does.
void check_accepted(const CounterFormat& f, const std::string& open, const std::string& close,
                    unsigned digits_wanted) {
    FUZZ_CHECK(open.size() == 1 && std::string(1, f.opener) == open);
    FUZZ_CHECK(f.opener != ' ' && f.opener != '\t' && f.opener != '\r');
    FUZZ_CHECK(close.size() <= 1 && f.closer == close);
    FUZZ_CHECK(f.digits == digits_wanted);
    std::string digits = f.digits == 3 ? "00" : "0";
    FUZZ_CHECK(f.new_counter == open + digits + "1" + close + " ");
    FUZZ_CHECK(f.zero_counter == open + digits + "0" + close + " ");
    // Five or six characters, one fewer without a closer.
    std::size_t width = f.digits + 2 + close.size();
    FUZZ_CHECK(f.new_counter.size() == width && f.zero_counter.size() == width);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input =
        fuzz::expanded(std::string_view(reinterpret_cast<const char*>(data), size));
    fuzz::InScratch scratch;
    fuzz::write_file(kSettingsFile, input);

    Settings settings;
    SettingsResult result = read_settings(settings);
    fuzz::remove_scratch_files();

    // A line is everything up to its line end, or to the end of the text; one of more than
    // 4095 characters is refused.
    const std::string text = fuzz::as_read(input);
    std::vector<std::string> values;
    unsigned too_long = 0;
    for (std::size_t at = 0; at < text.size() && values.size() < 8;) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        values.push_back(value_of(text.substr(at, end - at)));
        if (values.back().size() > kLongestSetting && too_long == 0)
            too_long = static_cast<unsigned>(values.size());
        at = end + 1;
    }
    FUZZ_CHECK(result.status != SettingsStatus::not_found);
    FUZZ_CHECK((result.status == SettingsStatus::unreadable) == (values.size() < 8));
    if (result.status == SettingsStatus::unreadable) return 0;
    const std::string& open = values[2];
    const std::string& close = values[3];
    unsigned expected_digits = values[4] == "2" ? 2 : values[4] == "3" ? 3 : 0;

    if (result.status == SettingsStatus::ok) {
        FUZZ_CHECK(settings.log_name == values[0]);
        FUZZ_CHECK(settings.second_log_name == values[1]);
        FUZZ_CHECK(settings.request_list_name == values[5]);
        FUZZ_CHECK(settings.format.default_description == values[6]);
        FUZZ_CHECK(settings.area_list_name == values[7]);
        check_accepted(settings.format, open, close, expected_digits);
        return 0;
    }
    // Refused: the first line too long, or of lines 3 to 5 the first that no counter field
    // could be made of, whichever comes first.
    FUZZ_CHECK(result.status == SettingsStatus::invalid);
    const bool opener_works = open.size() == 1 && open[0] != ' ' && open[0] != '\t' &&
                              open[0] != '\r';
    unsigned bad = !opener_works ? 3 : close.size() > 1 ? 4 : expected_digits == 0 ? 5 : 0;
    if (too_long != 0 && (bad == 0 || too_long < bad)) bad = too_long;
    FUZZ_CHECK(bad != 0 && result.bad_line == bad);
    return 0;
}
