// Every text marvolen-top prints besides the report, in one place: the tests expect these very
// bytes. The report goes to standard output or its file; everything here to standard error,
// except the help and the version, which were asked for.
#pragma once

#include <string>
#include <string_view>

namespace marvolen::top_messages {

inline constexpr std::string_view kProgram = "marvolen-top";

// "marvolen-top: TEXT" and a line end: one line on standard error.
inline std::string complaint(std::string_view text) {
    return std::string(kProgram) + ": " + std::string(text) + "\n";
}

inline constexpr std::string_view kHelpHint =
    "Probeer 'marvolen-top --help' voor meer informatie.\n";

inline std::string unknown_option(std::string_view option) {
    return complaint("onbekende optie " + std::string(option));
}
inline std::string missing_value(std::string_view option) {
    return complaint("optie " + std::string(option) + " vraagt een waarde");
}
inline std::string unwanted_value(std::string_view option) {
    return complaint("optie " + std::string(option) + " heeft geen waarde");
}
inline std::string bad_value(std::string_view option, std::string_view value) {
    return complaint("ongeldige waarde voor " + std::string(option) + ": '" +
                     std::string(value) + "'");
}
inline std::string unexpected_argument(std::string_view argument) {
    return complaint("onverwacht argument '" + std::string(argument) + "'");
}

inline std::string period_without_journal(std::string_view option) {
    return complaint("optie " + std::string(option) + " hoort bij --journal");
}
inline const std::string kDaysWithDates =
    complaint("optie --days gaat niet samen met --since of --until");
inline const std::string kSinceAfterUntil =
    complaint("de datum van --since valt na die van --until");

inline std::string journal_missing(std::string_view path) {
    return complaint("kan het journaal " + std::string(path) + " niet openen");
}
inline std::string journal_unreadable(std::string_view path) {
    return complaint("fout bij het lezen van het journaal " + std::string(path));
}
// One note for all the journals read.
inline std::string journal_damaged(unsigned long long lines) {
    return complaint(std::to_string(lines) +
                     (lines == 1 ? " beschadigde regel" : " beschadigde regels") +
                     " in het journaal overgeslagen");
}

inline std::string area_list_missing(std::string_view name) {
    return complaint("kan de arealijst " + std::string(name) + " niet vinden");
}
inline std::string area_list_unreadable(std::string_view name) {
    return complaint("fout bij het lezen van de arealijst " + std::string(name));
}
inline std::string list_missing(std::string_view path) {
    return complaint("kan " + std::string(path) + " niet vinden");
}
inline std::string list_unreadable(std::string_view path) {
    return complaint("fout bij het lezen van " + std::string(path));
}
inline std::string exclusions_missing(std::string_view path) {
    return complaint("kan de uitsluitingen " + std::string(path) + " niet vinden");
}
inline std::string exclusions_unreadable(std::string_view path) {
    return complaint("fout bij het lezen van de uitsluitingen " + std::string(path));
}

inline std::string output_not_a_file(std::string_view path) {
    return complaint(std::string(path) + " is geen gewoon bestand");
}
inline std::string output_not_created(std::string_view path) {
    return complaint("kan geen nieuw bestand naast " + std::string(path) + " maken");
}
inline std::string output_not_written(std::string_view path) {
    return complaint("kan " + std::string(path) + " niet schrijven; het oude bestand blijft");
}
inline std::string output_not_renamed(std::string_view path) {
    return complaint("kan het nieuwe bestand niet op de plaats van " + std::string(path) +
                     " zetten; het oude bestand blijft");
}
inline constexpr std::string_view kStdoutFailed =
    "marvolen-top: fout bij het schrijven naar de standaarduitvoer\n";

}  // namespace marvolen::top_messages
