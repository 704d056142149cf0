/*
 * Turns the command line into the options that the run obeys, or into an error text at the first
 * thing it cannot accept. The arguments are walked once, left to right, and an option that needs a
 * value takes the next argument along with it. Which options go with which mode is judged only
 * after the walk, when the mode is certain. Nothing is printed here: the caller looks at ok first,
 * then at the error or the options.
 */
#include "app/options.h"

#include <string_view>

#include "text/messages.h"
#include "text/string_ops.h"

namespace marvolen {
namespace {

// The result starts afresh, so options read before the mistake are not in it.
ParsedOptions usage_error(std::string text) {
    ParsedOptions parsed;
    parsed.ok = false;
    parsed.error = messages::usage_error(text);
    return parsed;
}

// Sets the option a long name or a short letter names; false when there is none.
bool set_option(std::string_view name, Options& options) {
    if (name == "-h" || name == "--help" || name == "-?") return options.help = true;
    if (name == "-V" || name == "--version") return options.version = true;
    if (name == "-n" || name == "--dry-run") return options.dry_run = true;
    if (name == "--once") return options.once = true;
    if (name == "-v" || name == "--verbose") return options.verbose = true;
    return false;
}

// Case is ignored, and a word that is neither of the two gives log mode: "ALL" is all, "foo" is
// log.
RunMode mode_of(std::string_view word) {
    if (equals_ignoring_case(word, "all")) return RunMode::all;
    if (equals_ignoring_case(word, "strip")) return RunMode::strip;
    return RunMode::log;
}

}  // namespace

ParsedOptions parse_options(const std::vector<std::string>& arguments) {
    ParsedOptions parsed;
    Options& options = parsed.options;
    bool have_mode = false;
    bool options_ended = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" and an empty argument count as words, and so does everything behind "--".
        const bool is_option = !options_ended && argument.size() > 1 && argument.front() == '-';
        if (!is_option) {
            // The first word chooses the mode; later words are ignored, as they always were.
            if (!have_mode) options.mode = mode_of(argument);
            have_mode = true;
            continue;
        }
        if (argument == "--") {
            options_ended = true;
            continue;
        }
        // The word after --from is its style, whatever it looks like.
        if (argument == "--from" || argument.starts_with("--from=")) {
            if (options.from) return usage_error(std::string(messages::kFromTwice));
            if (argument == "--from" && i + 1 == arguments.size())
                return usage_error(std::string(messages::kFromWithoutStyle));
            // The ++i consumes the style, so that the loop does not take it for the mode word.
            // "--from=" is 7 characters long, hence substr(7).
            const std::string_view word = argument == "--from"
                                              ? std::string_view(arguments[++i])
                                              : std::string_view(argument).substr(7);
            options.from = parse_counter_style(word);
            if (!options.from) return usage_error(messages::bad_from_style(word));
            continue;
        }
        // The one option with a value: "--journal FILE" or "--journal=FILE".
        if (argument == "--journal" || argument.starts_with("--journal=")) {
            const std::string no_file(messages::kJournalWithoutFile);
            // "--journal=" is 10 characters: with nothing behind it, substr(10) is empty and
            // refused below. A later --journal replaces an earlier one.
            std::string value = argument.size() > 9 ? argument.substr(10) : "";
            if (argument.size() == 9) {
                if (i + 1 == arguments.size()) return usage_error(no_file);
                value = arguments[++i];
            }
            if (value.empty()) return usage_error(no_file);
            options.journal = value;
            continue;
        }
        if (argument.starts_with("--") || argument == "-?") {
            if (!set_option(argument, options))
                return usage_error(messages::unknown_option(argument));
            continue;
        }
        // Short options may be joined: "-nv" is tried as "-n", then "-v".
        for (char letter : std::string_view(argument).substr(1)) {
            const std::string short_option = {'-', letter};
            if (!set_option(short_option, options))
                return usage_error(messages::unknown_option(short_option));
        }
    }
    // Checked here because the mode word may follow the option, as in "--once all". Help and
    // version are let through, since they end the run before any mode starts.
    if (options.once && options.mode != RunMode::log && !options.help && !options.version)
        return usage_error(std::string(messages::kOnceNotWithBulk));
    if (options.from && options.mode == RunMode::log && !options.help && !options.version)
        return usage_error(std::string(messages::kFromNotWithLogMode));
    // An empty journal means that none was given, as the loop refuses an empty value.
    if (!options.journal.empty() && options.mode != RunMode::log && !options.help &&
        !options.version)
        return usage_error(std::string(messages::kJournalNotWithBulk));
    return parsed;
}

}  // namespace marvolen
