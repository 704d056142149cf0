// Every text the program prints on standard output, in one place: the tests expect these very
// bytes, so a message is changed here and nowhere else.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/host_messages.h"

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

// On standard error: a line of the area list or the request-path list longer than any path,
// which is passed over.
inline std::string long_line_passed_over(std::string_view program, std::string_view list_name,
                                         long number, std::size_t limit) {
    return std::string(program) + ": regel " + std::to_string(number) + " van " +
           std::string(list_name) + " is langer dan " + std::to_string(limit) +
           " tekens en wordt overgeslagen\n";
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
// Before the first download of the run: nothing has been counted.
inline constexpr std::string_view kPositionsNotWritten =
    "marvolen: marvolen.pos kan niet geschreven worden; er is niets geteld\n";
// Behind a download: the run stops there; the next one counts at most that download again.
inline constexpr std::string_view kPositionsUpdateFailed =
    "marvolen: marvolen.pos kan niet bijgewerkt worden; de run is gestopt\n";
// At the end of the run, every count noted: the next run may count the last ones again.
inline constexpr std::string_view kPositionsNotFinished =
    "marvolen: marvolen.pos kan niet vastgelegd worden; de laatste tellingen kunnen terugkomen\n";
// A download that a later run can count (a write that failed, a list locked or not
// writable), or a log that could not be read on: the rest of the log waits from that line.
inline std::string log_waits(std::string_view log, std::int64_t offset, std::string_view why) {
    return "marvolen: " + std::string(log) + " wacht vanaf byte " + std::to_string(offset) +
           " op een volgende run: " + std::string(why) + "\n";
}
inline constexpr std::string_view kLogUnreadable = "log niet te lezen";
// The second log of the configuration is the first one under another name.
inline std::string same_log(std::string_view log, std::string_view first) {
    return "marvolen: " + std::string(log) + " is hetzelfde bestand als " + std::string(first) +
           " en wordt niet nog eens gelezen\n";
}
// The log was moved aside, and its old file is not in the log's directory any more.
inline std::string old_log_lost(std::string_view log, std::int64_t offset) {
    return "marvolen: het vorige bestand van " + std::string(log) +
           " is niet meer te vinden; wat er na byte " + std::to_string(offset) +
           " in stond, is niet geteld\n";
}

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
// The temporary directory took the dry run's first copies but cannot hold the next one (full,
// a quota): the run stops there, and what it printed is what the real run prints up to there.
inline constexpr std::string_view kDryRunCopyFailed =
    "marvolen: proef: de tijdelijke map kan geen kopie meer houden; de proef is gestopt\n";

// On standard error, with --verbose: a download not counted, with the reason, and at the end
// the summary of the run.
inline constexpr std::string_view kMissNoList = "geen lijst";
inline constexpr std::string_view kMissDriveUnmapped = "schijf niet gekoppeld";
inline constexpr std::string_view kMissNotWritable = "lijst niet schrijfbaar";
inline constexpr std::string_view kMissLocked = "lijst bezet door een andere run";
inline constexpr std::string_view kMissNotInList = "niet in de lijst";
inline constexpr std::string_view kMissPathTooLong = "pad te lang voor dit systeem";
inline constexpr std::string_view kMissFailed = "lijst niet bij te werken";
inline std::string not_counted(std::string_view path, std::string_view reason) {
    return "marvolen: niet geteld: " + std::string(path) + ": " + std::string(reason) + "\n";
}
inline std::string not_counted_anywhere(std::string_view name, std::string_view request_list) {
    return "marvolen: niet geteld: " + std::string(name) + ": in geen map van " +
           std::string(request_list) + "\n";
}
inline std::string scan_summary(long recognised, long in_place, long inserted, long missed) {
    return "marvolen: herkend " + std::to_string(recognised) + ", ter plekke geteld " +
           std::to_string(in_place) + ", geteld door invoegen " + std::to_string(inserted) +
           ", niet geteld " + std::to_string(missed) + "\n";
}

// On standard error, before anything is read: the command line is wrong.
inline constexpr std::string_view kTryHelp = "Probeer 'marvolen --help' voor meer informatie.\n";
// A command line that cannot be followed: what is wrong with it, and where help is.
inline std::string usage_error(std::string_view text) {
    return "marvolen: " + std::string(text) + "\n" + std::string(kTryHelp);
}

inline constexpr std::string_view kHelp =
    "Gebruik: marvolen [OPTIE]... [all | strip]\n"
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

inline std::string version_text(unsigned version) {
    return "marvolen " + messages::version_number(version) +
           "\nUniversele download counter voor de bestandslijsten van een BBS\n";
}

// The usage errors of --from, behind "marvolen: ".
inline constexpr std::string_view kFromWithoutStyle =
    "--from zonder stijl: geef de stijl die de lijsten nu hebben, zoals --from [00]";
inline std::string bad_from_style(std::string_view word) {
    return "ongeldige stijl voor --from: " + std::string(word) +
           " (een openingsteken, 00 of 000, hooguit een sluitteken)";
}
inline constexpr std::string_view kFromTwice = "--from mag maar een keer gegeven worden";
inline constexpr std::string_view kFromNotWithLogMode =
    "--from hoort bij all of strip, niet bij het tellen uit de logs";

// The other usage errors, behind "marvolen: ".
inline std::string unknown_option(std::string_view option) {
    return "onbekende optie " + std::string(option);
}
inline constexpr std::string_view kOnceNotWithBulk =
    "--once hoort bij het tellen uit de logs, niet bij all of strip";
inline constexpr std::string_view kJournalWithoutFile = "optie --journal vraagt een bestand";
inline constexpr std::string_view kJournalNotWithBulk =
    "--journal hoort bij het tellen uit de logs, niet bij all of strip";

// On standard error, from `all --from`: a count too large for the configured digits keeps the
// field it had.
inline std::string count_kept(std::string_view list, std::string_view entry, unsigned count,
                              unsigned digits) {
    return "marvolen: " + std::string(list) + ": de teller van " + std::string(entry) + " (" +
           std::to_string(count) + ") past niet in " + std::to_string(digits) +
           " cijfers; het oude veld blijft staan\n";
}

// On standard error, in the log mode: a counter went past its largest value and starts again
// at 0. With two digits the way out is named: three digits, and the counters converted with
// `from_style`, the configured field of two digits.
inline std::string counter_wrapped(std::string_view list, std::string_view entry,
                                   unsigned digits, std::string_view from_style) {
    const std::string top(digits, '9');
    const std::string zero(digits, '0');
    std::string text = "marvolen: " + std::string(list) + ": de teller van " +
                       std::string(entry) + " is over " + top + " heen en begint weer bij " +
                       zero;
    if (digits == 2)
        text += "; zet regel 5 van marvolen.ctl op 3 en draai marvolen --from " +
                std::string(from_style) + " all om tot 999 te tellen";
    return text + "\n";
}

}  // namespace marvolen::messages
