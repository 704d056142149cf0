/*
 * Turns the command line into TopOptions or into one complaint, where an empty string means
 * success throughout. Parser walks the arguments once and stops at the first fault; its long and
 * short readers both pass values to take_value under a one-letter code, so the two spellings share
 * their checks and messages. Rules between options wait until the whole line is read, because
 * options may come in any order. Afterwards report_period turns the accepted options into the
 * dates of a ranking.
 */
#include "top/top_options.h"

#include <string_view>

#include "text/messages.h"
#include "text/utc_time.h"
#include "top/top_messages.h"

namespace marvolen {
namespace {

using top_messages::bad_value;

// A period of --days reaches back no further than a few centuries.
constexpr std::size_t kMostDays = 100000;

// A count is written in decimal digits only, at least 1.
std::optional<std::size_t> count_of(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::size_t value = 0;
    for (char c : text) {
        // Signs and blanks fail here too: "+5" and "5 " are no counts.
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::size_t>(c - '0');
        // Tested before multiplying, since an unsigned overflow would wrap unnoticed. With a
        // 64-bit size_t and 1844674407370955161 read so far, a next digit 5 still fits, exactly
        // the maximum, and a 6 is refused.
        if (value > (static_cast<std::size_t>(-1) - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    // "0" and "000" are refused while "007" is 7. For --days this matters doubly, as 0 in
    // TopOptions means that the option was not given.
    if (value == 0) return std::nullopt;
    return value;
}

// Takes the value of the option `shown` (as the user wrote its name); the complaint when it
// cannot be one.
std::string take_value(char option, std::string_view shown, std::string_view value,
                       TopOptions& options) {
    switch (option) {
    case 'c':
        if (auto count = count_of(value)) {
            options.count = *count;
            return {};
        }
        return bad_value(shown, value);
    case 'x':
        if (value.empty()) return bad_value(shown, value);
        options.exclusion_files.emplace_back(value);
        return {};
    case 'f':
        if (auto format = report_format_named(value)) {
            options.format = *format;
            return {};
        }
        return bad_value(shown, value);
    case 'o':
        if (value.empty()) return bad_value(shown, value);
        options.output_file = std::string(value);
        // "-" clears any earlier file, so `-o list -o -` ends at standard output.
        if (value == "-") options.output_file.reset();
        return {};
    case 'p':
        if (auto code_page = code_page_named(value)) {
            options.code_page = *code_page;
            return {};
        }
        return bad_value(shown, value);
    case 'J':
        if (value.empty()) return bad_value(shown, value);
        // Journals add up in the order given, and "-" is stored as it is, unlike for -o.
        options.journals.emplace_back(value);
        return {};
    case 'S':
    case 'U':
        // Only the validity of the day is used; the text itself is kept, and period_complaint
        // compares it later.
        if (!parse_day(value)) return bad_value(shown, value);
        (option == 'S' ? options.since : options.until) = std::string(value);
        return {};
    case 'D':
        if (auto days = count_of(value); days && *days <= kMostDays) {
            options.days = *days;
            return {};
        }
        return bad_value(shown, value);
    }
    // Reached by a letter without a case above, so a new entry with a value in kLongOptions needs
    // its case here as well.
    return top_messages::unknown_option(shown);
}

struct LongOption {
    std::string_view name;
    char option;  // the short letter it stands for; 'p' for --codepage, which has none
    bool takes_value;
};

constexpr LongOption kLongOptions[] = {
    {"count", 'c', true},   {"exclude", 'x', true}, {"format", 'f', true},
    {"output", 'o', true},  {"codepage", 'p', true}, {"help", 'h', false},
    {"version", 'V', false},
    // Long only, as --codepage.
    {"journal", 'J', true},  {"since", 'S', true},   {"until", 'U', true},
    {"days", 'D', true},
};

// Of the short options; the long-only ones take theirs as the table says.
bool takes_value(char option) {
    // This keeps the letters of the long-only options internal: `-p 850` is an unknown option
    // although take_value has a case for 'p'.
    return option == 'c' || option == 'x' || option == 'f' || option == 'o';
}

void set_flag(char option, TopOptions& options) {
    if (option == 'h') options.help = true;
    if (option == 'V') options.version = true;
}

// The views handed around point into argv, which must stay alive during run. The position at_ is
// shared: whoever takes a value from the next argument moves it on, and run then continues behind
// that value.
class Parser {
public:
    Parser(int argc, const char* const* argv) : argc_(argc), argv_(argv) {}

    TopParsedOptions run() {
        TopParsedOptions parsed;
        for (at_ = 1; at_ < argc_ && parsed.complaint.empty(); ++at_) {
            std::string_view arg = argv_[at_];
            if (arg == "--") {
                // A "--" at the very end is fine; of several arguments behind it only the first is
                // reported.
                if (at_ + 1 < argc_)
                    parsed.complaint = top_messages::unexpected_argument(argv_[at_ + 1]);
                break;
            }
            if (arg.size() > 2 && arg.substr(0, 2) == "--")
                parsed.complaint = long_option(arg.substr(2), parsed.options);
            else if (arg.size() > 1 && arg[0] == '-')
                parsed.complaint = short_options(arg.substr(1), parsed.options);
            else
                parsed.complaint = top_messages::unexpected_argument(arg);
        }
        return parsed;
    }

private:
    // The next argument as the value of `shown`, or nothing when the line ends.
    std::optional<std::string_view> next_argument() {
        if (at_ + 1 >= argc_) return std::nullopt;
        // The argument is taken whatever it looks like: `-o -h` names a file "-h" and does not ask
        // for help.
        return std::string_view(argv_[++at_]);
    }

    std::string long_option(std::string_view text, TopOptions& options) {
        // The first '=' divides, so `--output=a=b` has the value "a=b". Without one, substr(0,
        // npos) yields the whole text as the name.
        const std::size_t equals = text.find('=');
        std::string_view name = text.substr(0, equals);
        const std::string shown = "--" + std::string(name);
        for (const LongOption& option : kLongOptions) {
            if (option.name != name) continue;
            if (!option.takes_value) {
                if (equals != std::string_view::npos) return top_messages::unwanted_value(shown);
                set_flag(option.option, options);
                return {};
            }
            if (equals != std::string_view::npos)
                return take_value(option.option, shown, text.substr(equals + 1), options);
            auto value = next_argument();
            if (!value) return top_messages::missing_value(shown);
            return take_value(option.option, shown, *value, options);
        }
        return top_messages::unknown_option(shown);
    }

    std::string short_options(std::string_view letters, TopOptions& options) {
        for (std::size_t i = 0; i < letters.size(); ++i) {
            const char option = letters[i];
            const std::string shown = std::string("-") + option;
            if (option == 'h' || option == 'V') {
                set_flag(option, options);
                continue;
            }
            if (!takes_value(option)) return top_messages::unknown_option(shown);
            // A letter with a value ends the group, and the rest is its value: `-hc5` is help and
            // count 5. An '=' is not skipped here, so `-c=5` is refused for the value "=5".
            if (i + 1 < letters.size())
                return take_value(option, shown, letters.substr(i + 1), options);
            auto value = next_argument();
            if (!value) return top_messages::missing_value(shown);
            return take_value(option, shown, *value, options);
        }
        return {};
    }

    int argc_;
    const char* const* argv_;
    int at_ = 1;
};

// The period's options go with --journal, and --days with neither date.
std::string period_complaint(const TopOptions& options) {
    const bool dated = !options.since.empty() || !options.until.empty();
    // A missing journal is reported before the other conflicts, naming the first option present in
    // the order since, until, days: `--days 3 --until 2024-01-31` blames --until.
    if (options.journals.empty() && (dated || options.days != 0))
        return top_messages::period_without_journal(
            !options.since.empty() ? "--since" : !options.until.empty() ? "--until" : "--days");
    if (dated && options.days != 0) return top_messages::kDaysWithDates;
    // Comparing the texts compares the dates, because YYYY-MM-DD has fixed widths with the year
    // first: "2024-02-01" sorts before "2024-10-01".
    if (dated && !options.since.empty() && !options.until.empty() &&
        options.since > options.until)
        return top_messages::kSinceAfterUntil;
    return {};
}

}  // namespace

TopParsedOptions parse_top_options(int argc, const char* const* argv) {
    TopParsedOptions parsed = Parser(argc, argv).run();
    // Help and version pass over the period's rules, so `--help --days 3` is accepted without a
    // journal. A fault found by the parser still counts, even beside --help.
    if (parsed.complaint.empty() && !parsed.options.help && !parsed.options.version)
        parsed.complaint = period_complaint(parsed.options);
    return parsed;
}

ReportPeriod report_period(const TopOptions& options, std::int64_t today) {
    if (options.days == 0) return {options.since, options.until};
    // One less than `days`, because today is one of them: 7 days with today 20000 run from 19994
    // to 20000.
    const auto back = static_cast<std::int64_t>(options.days) - 1;
    return {day_text(today - back), day_text(today)};
}


}  // namespace marvolen
