// Every text the program prints on standard output, in one place: the tests expect these very
// bytes, so a message is changed here and nowhere else.
#pragma once

#include <string>
#include <string_view>

namespace marvolen::messages {

inline constexpr std::string_view kTitle =
    "\nMarvolen: Universele Download Counter van VORN Software \n";

inline constexpr std::string_view kOutOfMemory = "Fout bij geheugentoewijzing!.\n";
inline constexpr std::string_view kSettingsNotFound = "Configuratiefile niet gevonden";
inline constexpr std::string_view kSettingsUnreadable = "Kan configuratiefile niet lezen";
inline constexpr std::string_view kSettingsInvalid = "Ongeldige waarde in configuratiefile op regel ";

inline constexpr std::string_view kAllHeader = "Invoegen counters voor: \n";
inline constexpr std::string_view kStripHeader = "Verwijderen counters voor: \n";
inline constexpr std::string_view kListNotFound = " >> Niet gevonden!";

inline constexpr std::string_view kTellFailed = " >> Kan filepointer niet saven!\n";
inline constexpr std::string_view kSeekFailed = " >> Kan filenaam niet vinden!\n";
inline constexpr std::string_view kRewriteFailed = " >> Kan regel niet herschrijven!\n";
inline constexpr std::string_view kRenameFailed =
    " >> Kan FILES.BAK niet naar FILES.BBS hernoemen\n";

// "\n >> Kan NAME niet vinden \n": a log, the area list or the request-path list is missing.
inline std::string missing_file(std::string_view name) {
    return "\n >> Kan " + std::string(name) + " niet vinden \n";
}

// " >> Kan PATH niet openen!": the list cannot be reopened (no line end), or, with one,
// FILES.BAK cannot be created.
inline std::string cannot_open(std::string_view path, bool line_end) {
    return " >> Kan " + std::string(path) + " niet openen!" + (line_end ? "\n" : "");
}

// "1.00" for release 100 (major * 100 + minor).
inline std::string version_number(unsigned version) {
    const unsigned minor = version % 100;
    return std::to_string(version / 100) + (minor < 10 ? ".0" : ".") + std::to_string(minor);
}

// "Versienummer V1.00" and an empty line.
inline std::string version_line(unsigned version) {
    return "Versienummer V" + version_number(version) + "\n\n";
}

// "Lezen van : NAME" and an empty line, before a log is scanned.
inline std::string reading_log(std::string_view name) {
    return "Lezen van : " + std::string(name) + "\n\n";
}

// On standard error: a list that another run held for too long.
inline std::string list_locked(std::string_view path, int seconds) {
    return "marvolen: " + std::string(path) + " is bezet door een andere run; na " +
           std::to_string(seconds) + " seconden overgeslagen\n";
}

// On standard error, at the end of a run whose standard output could not be written.
inline constexpr std::string_view kOutputLost =
    "marvolen: de uitvoer kon niet geschreven worden; het werk is wel gedaan\n";

// On standard error, with --once.
inline constexpr std::string_view kPositionsUnreadable =
    "marvolen: marvolen.pos is onleesbaar; elke log wordt van het begin af gelezen\n";
inline constexpr std::string_view kPositionsLocked =
    "marvolen: marvolen.pos is bezet door een andere run; na 60 seconden gestopt\n";
inline constexpr std::string_view kPositionsFailed =
    "marvolen: marvolen.pos kan niet geopend of vergrendeld worden\n";

// On standard error, with --journal FILE.
inline std::string journal_not_opened(std::string_view path) {
    return "marvolen: kan het journaal " + std::string(path) + " niet openen of maken\n";
}
inline std::string journal_not_written(std::string_view path) {
    return "marvolen: kan niet in het journaal " + std::string(path) +
           " schrijven; gestopt, de tellingen tot hier blijven staan\n";
}
inline std::string journal_not_synced(std::string_view path) {
    return "marvolen: kan het journaal " + std::string(path) + " niet op schijf zetten\n";
}

// On standard error, at the end of a dry run.
inline std::string would_change(std::string_view path, long lines) {
    return "marvolen: proef: " + std::string(path) + " zou veranderen (" + std::to_string(lines) +
           (lines == 1 ? " regel)\n" : " regels)\n");
}
inline std::string would_change_total(long lists, long lines) {
    return "marvolen: proef: " + std::to_string(lists) + (lists == 1 ? " lijst" : " lijsten") +
           " zou" + (lists == 1 ? "" : "den") + " veranderen, " + std::to_string(lines) +
           (lines == 1 ? " regel" : " regels") + " in totaal\n";
}

inline constexpr std::string_view kDryRunUnavailable =
    "marvolen: proef: geen tijdelijke map om in te werken\n";

// On standard error, before anything is read: the command line is wrong.
inline constexpr std::string_view kTryHelp = "Probeer 'marvolen --help' voor meer informatie.\n";

}  // namespace marvolen::messages
