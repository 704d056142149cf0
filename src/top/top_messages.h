// Every text marvolen-top prints besides the report, in one place: the tests expect these very
// bytes. The report goes to standard output or its file; everything here to standard error,
// except the help and the version, which were asked for.
#pragma once

#include <string>
#include <string_view>

#include "text/messages.h"

namespace marvolen::top_messages {

// Only complaint puts this in front of a text. The constants below that are whole lines, such as
// kHelpHint and kStdoutFailed, spell the name out, so a change here has to be made there too.
inline constexpr std::string_view kProgram = "marvolen-top";

// "marvolen-top: TEXT" and a line end: one line on standard error.
inline std::string complaint(std::string_view text) {
    // The views are copied into strings first because operator+ does not join a std::string and a
    // std::string_view.
    return std::string(kProgram) + ": " + std::string(text) + "\n";
}

// A finished line with its own line end. Passing it through complaint would put the program's name
// in front and add an empty line.
inline constexpr std::string_view kHelpHint =
    "Probeer 'marvolen-top --help' voor meer informatie.\n";

// The defaults named here (10, text, 437, standard output) are set by the initializers of
// TopOptions. Nothing ties the two together, so they have to change as a pair.
inline constexpr std::string_view kHelp =
    "Gebruik: marvolen-top [OPTIE]...\n"
    "Maakt de lijst van de meest gedownloade bestanden van het board: een bulletin\n"
    "(tekst of ANSI), een CSV-tabel of een webpagina. Leest marvolen.ctl in de\n"
    "huidige map, de arealijst en de FILES.BBS van elke area; verandert niets.\n"
    "\n"
    "  -c, --count AANTAL      zoveel bestanden (standaard 10, minstens 1)\n"
    "  -x, --exclude BESTAND   laat de namen weg die een patroon uit BESTAND\n"
    "                          dekken: een patroon per regel, * en ?, hoofdletters\n"
    "                          gelijk aan kleine; regels met ; vooraan tellen niet\n"
    "  -f, --format FORMAAT    text (standaard), ansi, avatar, csv of html\n"
    "  -o, --output BESTAND    schrijf naar BESTAND (heel, of het oude blijft);\n"
    "                          zonder, of met -, naar de standaarduitvoer\n"
    "      --codepage NUMMER   codetabel van de lijsten voor csv en html: 437\n"
    "                          (standaard), 850, 858, 866 of 1252\n"
    "      --journal BESTAND   tel de regels van het journaal van marvolen\n"
    "                          --journal in plaats van de tellers in de lijsten;\n"
    "                          vaker te geven, - is de standaardinvoer\n"
    "      --since DATUM       alleen regels vanaf DATUM (JJJJ-MM-DD, UTC)\n"
    "      --until DATUM       alleen regels tot en met DATUM\n"
    "      --days AANTAL       alleen de laatste AANTAL dagen, vandaag meegeteld\n"
    "  -h, --help              deze hulp\n"
    "  -V, --version           de versie\n"
    "\n"
    "Afsluitcode: 0 als het gelukt is, 1 bij een fout, 2 bij een verkeerde optie.\n"
    "Meer in de handleiding: man marvolen-top\n";

inline std::string version_text(unsigned version) {
    return "marvolen-top " + marvolen::messages::version_number(version) +
           "\nDe meest gedownloade bestanden van een BBS als bulletin, tabel of webpagina.\n";
}

// `option` comes with its dashes, as the parser rebuilt it: in `-hz` the letter at fault is
// reported as "-z".
inline std::string unknown_option(std::string_view option) {
    return complaint("onbekende optie " + std::string(option));
}
// For an option that ends the command line. An empty value that was written out, as in
// `--output=`, goes to bad_value instead.
inline std::string missing_value(std::string_view option) {
    return complaint("optie " + std::string(option) + " vraagt een waarde");
}
// Only a long flag can get here, by `--help=x` or even `--help=`. In `-hx` the x is read as one
// more short option.
inline std::string unwanted_value(std::string_view option) {
    return complaint("optie " + std::string(option) + " heeft geen waarde");
}
// The quotes keep an empty value visible: `--count=` ends in "voor --count: ''".
inline std::string bad_value(std::string_view option, std::string_view value) {
    return complaint("ongeldige waarde voor " + std::string(option) + ": '" +
                     std::string(value) + "'");
}
// Also the answer to an empty argument and to a lone "-", neither of which is read as an option.
inline std::string unexpected_argument(std::string_view argument) {
    return complaint("onverwacht argument '" + std::string(argument) + "'");
}

inline std::string period_without_journal(std::string_view option) {
    return complaint("optie " + std::string(option) + " hoort bij --journal");
}
// A string built at program start, since complaint is not constexpr; `inline` keeps it one object
// however many sources include the header.
inline const std::string kDaysWithDates =
    complaint("optie --days gaat niet samen met --since of --until");
// Equal dates do not lead here: they make a period of one day.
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
    // Dutch needs the singular for 1 alone; 0 would read "0 beschadigde regels", so whether a note
    // is due at all is for the caller to decide.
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
// This text and that of output_not_renamed promise that the old file is still there. They hold
// only where the target itself has not been touched, so a change in how the output is written must
// keep that true.
inline std::string output_not_written(std::string_view path) {
    return complaint("kan " + std::string(path) + " niet schrijven; het oude bestand blijft");
}
inline std::string output_not_renamed(std::string_view path) {
    return complaint("kan het nieuwe bestand niet op de plaats van " + std::string(path) +
                     " zetten; het oude bestand blijft");
}
// Already a whole line, prefix and line end included, so it is printed as it stands and needs no
// string built after the failure.
inline constexpr std::string_view kStdoutFailed =
    "marvolen-top: fout bij het schrijven naar de standaarduitvoer\n";

// The title of a ranking of `rows` files, and of one from the journals over a period (either
// end may be open).
inline std::string report_title(std::size_t rows) {
    // None and one get sentences of their own, because the plural with a number fits neither; from
    // 2 on the number is written: "De 2 meest gedownloade bestanden".
    if (rows == 0) return "Nog geen gedownloade bestanden";
    if (rows == 1) return "Het meest gedownloade bestand";
    return "De " + std::to_string(rows) + " meest gedownloade bestanden";
}
inline std::string title_of_period(std::size_t rows, std::string_view since,
                                   std::string_view until) {
    // With no rows the title drops the "Nog" (yet) of report_title, which would not suit a period
    // that may be over. Other counts share its wording.
    std::string title = rows == 0 ? "Geen gedownloade bestanden" : report_title(rows);
    // Both ends are tested first, or a closed period would be caught by the test for `since` and
    // lose its end. Three rows from 2024-01-01 to 2024-01-31 give "De 3 meest gedownloade
    // bestanden van 2024-01-01 t/m 2024-01-31".
    if (!since.empty() && !until.empty())
        return title + " van " + std::string(since) + " t/m " + std::string(until);
    if (!since.empty()) return title + " sinds " + std::string(since);
    if (!until.empty()) return title + " t/m " + std::string(until);
    // Open at both ends: no period is named, yet an empty ranking keeps its wording from above.
    return title;
}

}  // namespace marvolen::top_messages
