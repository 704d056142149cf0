#include "app/options.h"

#include <string_view>

#include "text/messages.h"
#include "text/string_ops.h"

namespace marvolen {
namespace {

ParsedOptions usage_error(std::string text) {
    ParsedOptions parsed;
    parsed.ok = false;
    parsed.error = "marvolen: " + text + "\n" + std::string(messages::kTryHelp);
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
        for (char letter : std::string_view(argument).substr(1)) {
            const std::string short_option = {'-', letter};
            if (!set_option(short_option, options))
                return usage_error(messages::unknown_option(short_option));
        }
    }
    if (options.once && options.mode != RunMode::log && !options.help && !options.version)
        return usage_error(std::string(messages::kOnceNotWithBulk));
    if (options.from && options.mode == RunMode::log && !options.help && !options.version)
        return usage_error(std::string(messages::kFromNotWithLogMode));
    if (!options.journal.empty() && options.mode != RunMode::log && !options.help &&
        !options.version)
        return usage_error(std::string(messages::kJournalNotWithBulk));
    return parsed;
}

std::string help_text() {
    return "Gebruik: marvolen [OPTIE]... [all | strip]\n"
           "Houdt een downloadteller bij in elke regel van de FILES.BBS-lijsten van een BBS.\n"
           "\n"
           "Zonder woord telt marvolen de downloads uit de twee transferlogs van\n"
           "marvolen.ctl; 'all' geeft elke regel zonder teller de teller 0, 'strip' haalt\n"
           "de tellers weer weg. Het woord mag in hoofd- of kleine letters.\n"
           "\n"
           "  -n, --dry-run  alles doen en afdrukken, maar geen bestand veranderen; op\n"
           "                 standaardfout staat wat er zou veranderen\n"
           "      --once     elke downloadregel van een log maar een keer tellen: hoe ver\n"
           "                 elke log geteld is, staat in marvolen.pos (alleen zonder woord)\n"
           "      --journal BESTAND\n"
           "                 elke getelde download als regel achteraan BESTAND (CSV)\n"
           "                 zetten, voor marvolen-top --journal (alleen zonder woord)\n"
           "  -v, --verbose  op standaardfout elke download die niet geteld is, met de\n"
           "                 reden, en aan het eind een samenvatting\n"
           "      --from STIJL\n"
           "                 (met all of strip) de stijl die de tellers in de lijsten nu\n"
           "                 hebben, als nulteller geschreven: [00], (000) of [00 zonder\n"
           "                 sluitteken; all zet ze om naar de stijl van marvolen.ctl met\n"
           "                 dezelfde telling, strip haalt ze weg\n"
           "  -h, --help     deze hulp tonen en stoppen\n"
           "  -V, --version  de versie tonen en stoppen\n"
           "\n"
           "De instellingen staan in marvolen.ctl in de huidige map. DOS-schijven worden\n"
           "gekoppeld met MARVOLEN_DRIVE_C=/map (en zo voor elke letter).\n"
           "Afsluitcode: 0 klaar, 1 fout, 2 verkeerde aanroep, 128+n gestopt door signaal n.\n"
           "Meer in de handleiding: man marvolen\n";
}

std::string version_text(unsigned version) {
    return "marvolen " + messages::version_number(version) +
           "\nUniversele download counter voor de bestandslijsten van een BBS\n";
}

}  // namespace marvolen
