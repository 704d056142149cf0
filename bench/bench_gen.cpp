// bench_gen: makes the boards the benchmark runs on, and what each run must leave behind.
//
//   bench_gen log  --seed S --out DIR [--areas 20] [--entries 5000] [--downloads 50000]
//                  [--inserts 200] [--names plain|lookalike|real] [--lf 1] [--name inplace]
//                  [--alternate 1]
//   bench_gen missing  --seed S --out DIR [--files 20000] [--downloads 20000]
//   bench_gen requests --seed S --out DIR [--paths 2000] [--downloads 5000]
//   bench_gen bulk --seed S --out DIR [--areas 20] [--entries 50000]   (all, strip, convert)
//   bench_gen big  --seed S --out DIR --bytes N [--name big]
//
// Every board is a directory with marvolen.ctl, AREAS.LST, PATHS.LST, LOGS/ and FILES/<area>/
// (drive C: is the board itself). Beside a board named B it writes, for each mode M that is run
// on it:
//   B.M.expect/FILES/<area>/FILES.BBS  the lists as they must stand afterwards
//   B.M.stdout                         the console from the first "Lezen van" or header line on
//   B.M.plan                           what the baseline does for the same work (bench_baseline)
// The expectations come from the generator's own model of the board (which entries, which
// counters, which downloads), never from running the program. The same seed gives the same
// bytes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kNameColumn = 13;
constexpr long kLineLimit = 200000;  // lines of one list that the program examines
constexpr std::string_view kDefaultDescription = "Geen beschrijving";
constexpr std::string_view kRequestList = "PATHS.LST";

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "bench_gen: %s\n", message.c_str());
    std::exit(1);
}

// splitmix64: small, fast, and the same sequence on every host.
struct Rng {
    std::uint64_t state;
    explicit Rng(std::uint64_t seed) : state(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::uint32_t below(std::uint32_t n) {
        return static_cast<std::uint32_t>(((next() >> 32) * n) >> 32);
    }
    bool percent(unsigned p) { return below(100) < p; }
};

std::uint64_t mix(std::uint64_t a, std::uint64_t b) {
    Rng r(a * 0x9E3779B97F4A7C15ull + b);
    return r.next();
}

// ---------------------------------------------------------------------------------------------
// Entries

constexpr const char* kWords[] = {
    "spel",      "voor",     "met",        "en",        "de",         "het",      "een",
    "versie",    "nieuwe",   "snelle",     "kleine",    "grote",      "editor",   "tekst",
    "bestanden", "inpakker", "uitpakker",  "schijf",    "geheugen",   "muis",     "toetsenbord",
    "printer",   "modem",    "terminal",   "programma", "hulpmiddel", "lijst",    "kleuren",
    "geluid",    "muziek",   "plaatjes",   "tekenen",   "rekenen",    "boekhouding", "adressen",
    "agenda",    "klok",     "virus",      "scanner",   "menu",       "shell",    "batch",
    "bestuurder", "386",     "286",        "VGA",       "EGA",        "SoundBlaster", "Fido",
    "netmail",   "echomail", "nodelist",   "compiler",  "bibliotheek", "bronnen", "handleiding",
    "shareware", "freeware", "registratie", "demo",     "puzzel",     "avontuur", "schaak",
    "dammen",    "kaarten",  "race",       "vlucht",    "simulator",  "Nederlands", "Engels",
    "uitbreiding", "werkt",  "onder",      "DOS",       "Windows",    "OS/2",     "zonder",
    "installatie", "snel",   "eenvoudig",  "compleet",  "pakket",     "nieuw",    "oud",
};
constexpr const char* kExtensions[] = {"ZIP", "ARJ", "LZH", "EXE", "COM", "TXT",
                                       "RAR", "GIF", "ARC", "DOC", "ZOO", "PAK"};
constexpr const char* kAreaNames[] = {
    "GAMES",   "TOOLS",   "UTILS",    "DOS",     "WINDOWS", "OS2",     "PROGRAM",
    "GRAPHICS", "SOUND",  "TEXT",     "COMMS",   "BBS",     "MAIL",    "NEWS",
    "UPLOAD",  "ARCHIVE", "EDUCATE",  "SCIENCE", "BUSINESS", "MISC",   "FONTS",
    "VIRUS",   "PASCAL",  "CLANG",    "ASM",     "BASIC",   "DATABASE", "HAMRADIO",
    "MEDIA",   "PRINT",   "SHELLS",   "DISK",
};

std::string words(Rng& r, unsigned count, bool capital) {
    std::string text;
    for (unsigned i = 0; i < count; ++i) {
        if (i > 0) text += r.percent(8) ? ", " : " ";
        text += kWords[r.below(std::size(kWords))];
    }
    if (capital && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 32);
    return text;
}

// Five characters unique per serial number (a bijection on 36^5): every entry has a name of its
// own, whatever the case of its letters.
std::string unique_code(std::uint64_t serial) {
    constexpr std::uint64_t kSpace = 36ull * 36 * 36 * 36 * 36;
    if (serial >= kSpace) fail("too many entries for unique names");
    std::uint64_t v = (serial * 2654435761ull + 12345) % kSpace;
    std::string code(5, '0');
    for (int i = 4; i >= 0; --i) {
        unsigned d = static_cast<unsigned>(v % 36);
        code[static_cast<std::size_t>(i)] = static_cast<char>(d < 10 ? '0' + d : 'A' + d - 10);
        v /= 36;
    }
    return code;
}

struct Entry {
    std::string name;               // name and extension, as in the name column
    std::string gap;                // behind the name; empty: the name padded to the column
    int counter = -1;               // -1: the line has no counter field
    std::string description;        // empty: the line is the name alone
    std::vector<std::string> more;  // continuation lines
    bool blank_after = false;
};

// How the entries of a board look: names of their own padded to the name column; look-alike
// names (one prefix, one extension, numbers that differ in a digit or two); or a list as a DOS
// software collection has it, with names of every length and case, some without extension,
// set off by two blanks or a tab, long descriptions over many lines and bytes of a DOS code
// page.
enum class Style { plain, lookalike, real };

struct Profile {
    unsigned counted_percent;  // entries that carry a counter field
    unsigned bare_percent;     // uncounted entries without any description
    Style style = Style::plain;
};

constexpr const char* kRealExtensions[] = {".zip", ".ZIP", ".arj", ".lzh", ".txt", ".doc",
                                           ".exe", ".EXE", ".gif", ".lst", ""};

// The gap that keeps a name's counter field at its place: a name padded to the column, or one
// of up to 12 characters set off by as many blanks as reach the column at most, or a tab.
std::string real_gap(Rng& r, std::size_t name_length) {
    unsigned pick = r.below(10);
    if (pick < 4) return "";
    if (pick < 5) return "\t";
    return std::string(name_length + 2 <= kNameColumn ? 2 : 1, ' ');
}

std::string real_description(Rng& r) {
    std::string text = words(r, 4 + r.below(9), true);
    if (r.percent(10)) text += " \x82\x8a\x85n versie";  // DOS code page letters
    if (r.percent(30)) text = "(" + std::to_string(10 + r.below(900)) + "k) " + text;
    return text;
}

Entry make_entry(std::uint64_t seed, std::uint64_t serial, Profile profile) {
    Rng r(mix(seed, serial));
    Entry e;
    unsigned prefix = r.below(4);
    if (profile.style == Style::lookalike) {
        char name[32];
        std::snprintf(name, sizeof name, "F%07llu.ZIP", static_cast<unsigned long long>(serial));
        e.name = name;
    } else if (profile.style == Style::real) {
        for (unsigned i = 0; i < prefix; ++i) e.name += static_cast<char>('A' + r.below(26));
        e.name += unique_code(serial);
        if (r.percent(50))
            for (char& c : e.name)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        e.name += r.percent(5) ? "" : kRealExtensions[r.below(std::size(kRealExtensions) - 1)];
        e.gap = real_gap(r, e.name.size());
    } else {
        for (unsigned i = 0; i < prefix; ++i) e.name += static_cast<char>('A' + r.below(26));
        e.name += unique_code(serial);
        e.name += '.';
        e.name += kExtensions[r.below(std::size(kExtensions))];
    }
    e.counter = r.percent(profile.counted_percent) ? static_cast<int>(r.below(4) == 0 ? r.below(100)
                                                                                      : r.below(20))
                                                   : -1;
    bool bare = e.counter < 0 && r.percent(profile.bare_percent);
    const bool real = profile.style == Style::real;
    if (!bare) e.description = real ? real_description(r) : words(r, 3 + r.below(6), true);
    unsigned more = real ? (r.percent(45) ? 1 + r.below(8) : 0) : (r.percent(25) ? 1 + r.below(3) : 0);
    for (unsigned i = 0; i < more; ++i) {
        std::string line(r.percent(50) ? kNameColumn : 31, ' ');
        if (r.percent(30)) line += "| ";
        line += words(r, real ? 5 + r.below(8) : 2 + r.below(7), false);
        e.more.push_back(line);
    }
    e.blank_after = r.percent(2);
    return e;
}

std::string two_digits(int value) {
    std::string text = std::to_string(value % 100);
    return text.size() < 2 ? "0" + text : text;
}

// The counter as three digits, for the board whose fields are converted to them.
std::string three_digits(int value) { return "0" + two_digits(value); }

std::string entry_line(const Entry& e, unsigned digits = 2) {
    if (e.counter < 0 && e.description.empty()) return e.name;
    std::string line = e.name;
    if (e.gap.empty()) line.resize(std::max(kNameColumn, line.size() + 1), ' ');
    else line += e.gap;
    if (e.counter >= 0)
        line += "[" + (digits == 3 ? three_digits(e.counter) : two_digits(e.counter)) + "] ";
    line += e.description;
    return line;
}

// The lines of one list, ahead of its entries.
std::vector<std::string> list_header(std::string_view area) {
    return {" Bestanden in het gebied " + std::string(area) +
                " ---------------------------------------",
            ""};
}

// What `all` makes of an entry: a zero counter, and a description when it had none.
Entry with_zero_counter(Entry e) {
    if (e.counter >= 0) return e;
    e.counter = 0;
    if (e.description.empty()) e.description = kDefaultDescription;
    return e;
}

// ---------------------------------------------------------------------------------------------
// Output

class Out {
public:
    explicit Out(const fs::path& path) : path_(path) {
        fs::create_directories(path.parent_path());
        file_ = std::fopen(path.c_str(), "wb");
        if (file_ == nullptr) fail("cannot write " + path.string());
        std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
    }
    ~Out() {
        if (file_ != nullptr && std::fclose(file_) != 0) fail("cannot write " + path_.string());
    }
    Out(const Out&) = delete;
    Out& operator=(const Out&) = delete;

    // A DOS line: the text and CR LF, or the line end given.
    void line(std::string_view text, std::string_view end = "\r\n") {
        raw(text);
        raw(end);
    }
    void raw(std::string_view text) {
        if (std::fwrite(text.data(), 1, text.size(), file_) != text.size())
            fail("cannot write " + path_.string());
        offset_ += text.size();
    }
    std::uint64_t offset() const { return offset_; }

private:
    fs::path path_;
    std::FILE* file_ = nullptr;
    std::uint64_t offset_ = 0;
};

void write_settings(const fs::path& board, std::string_view digits = "2") {
    Out ctl(board / "marvolen.ctl");
    const std::string_view values[] = {"LOGS\\MAILER.LOG", "LOGS\\BOARD.LOG", "[", "]", digits,
                                       "PATHS.LST", "Geen beschrijving", "AREAS.LST"};
    for (std::string_view value : values) ctl.line(value);
}

void write_area_list(const fs::path& board, const std::vector<std::string>& areas) {
    Out list(board / "AREAS.LST");
    for (const std::string& area : areas) list.line("C:\\FILES\\" + area + "\\ Gebied " + area);
    list.line("");
    list.line("; alles hieronder wordt niet gelezen");
    list.line("C:\\FILES\\NIETMEER\\");
}

void write_request_list(const fs::path& board, const std::vector<std::string>& directories) {
    Out list(board / std::string(kRequestList));
    list.line("; Mappen waarin aangevraagde bestanden staan");
    for (const std::string& directory : directories) list.line("Request path      : " + directory);
}

std::string list_file(std::string_view area) { return "FILES/" + std::string(area) + "/FILES.BBS"; }
std::string list_dos_path(std::string_view area) {
    return "C:\\FILES\\" + std::string(area) + "\\FILES.BBS";
}

void write_list(const fs::path& path, std::string_view area, const std::vector<Entry>& entries,
                std::string_view eol = "\r\n", unsigned digits = 2) {
    Out list(path);
    for (const std::string& line : list_header(area)) list.line(line, eol);
    for (const Entry& e : entries) {
        list.line(entry_line(e, digits), eol);
        for (const std::string& more : e.more) list.line(more, eol);
        if (e.blank_after) list.line("", eol);
    }
}

// ---------------------------------------------------------------------------------------------
// Log lines

class Clock {
public:
    explicit Clock(std::uint64_t seed) : r_(seed) {}
    // Mailer style, "22 Dec 01:00:05". A "32 " anywhere in front of the marker would be taken
    // for the J/32 marker's, so the seconds never read 32.
    std::string mailer() {
        step();
        char text[32];
        unsigned s = static_cast<unsigned>(t_ % 60);
        if (s == 32) s = 33;
        std::snprintf(text, sizeof text, "%02u Dec %02u:%02u:%02u", day(), hour(), minute(), s);
        return text;
    }
    // Board style, "22-12-26 20:03".
    std::string board() {
        step();
        char text[32];
        std::snprintf(text, sizeof text, "%02u-12-26 %02u:%02u", day(), hour(), minute());
        return text;
    }

private:
    void step() { t_ += 1 + r_.below(20); }
    unsigned day() const { return static_cast<unsigned>(22 + (t_ / 86400) % 6); }
    unsigned hour() const { return static_cast<unsigned>((t_ / 3600) % 24); }
    unsigned minute() const { return static_cast<unsigned>((t_ / 60) % 60); }
    Rng r_;
    std::uint64_t t_ = 3600;
};

enum class Format { bracket, dash, lower_sent, upper_sent, j32, dl, zsend };

bool in_mailer_log(Format f) {
    return f == Format::lower_sent || f == Format::upper_sent || f == Format::j32 ||
           f == Format::zsend;
}

// `name` is the full DOS path, or the bare name for Z-SEND.
std::string download_line(Format f, std::string_view name, Clock& clock, Rng& r) {
    std::string n(name);
    switch (f) {
    case Format::bracket:
        return clock.board() + " Download [" + (r.percent(70) ? "Zmodem" : "Ymodem-G") + "] " + n +
               "  (" + std::to_string(1 + r.below(2000)) + " KB)";
    case Format::dash:
        return clock.board() + " Download-" + "ZYX"[r.below(3)] + " " + n;
    case Format::dl:
        return clock.board() + " = DL-" + "ZYX"[r.below(3)] + " " + n;
    case Format::lower_sent:
        return "  " + clock.mailer() + " File sent " + n;
    case Format::upper_sent:
        return "  " + clock.mailer() + " Sent " + n;
    case Format::j32:
        return "  " + clock.mailer() + " Sent-J/32 " + n;
    case Format::zsend:
        return "  " + clock.mailer() + " Z-SEND/32: " + n + " " +
               std::to_string(2400 + r.below(30000)) + " bps";
    }
    return {};
}

// Lines that hold no download: what a mailer and a board write besides.
std::string mailer_noise(Clock& clock, Rng& r) {
    char packet[16];
    std::snprintf(packet, sizeof packet, "%08X", static_cast<unsigned>(r.next()));
    switch (r.below(7)) {
    case 0: return "+ " + clock.mailer() + " mailer gestart, wacht op oproep";
    case 1: return "  " + clock.mailer() + " Verbinding 14400/ARQ/V42bis met 2:280/" +
                   std::to_string(r.below(9999));
    case 2: return "  " + clock.mailer() + " Z-SEND/32: " + packet + ".PKT 9600 bps";
    case 3: return "  " + clock.mailer() + " Z-SEND/32: " + packet + ".MO1";
    case 4: return "  " + clock.mailer() + " Ontvangen " + packet + ".PKT";
    case 5: return "  " + clock.mailer() + " Systeem: De Vrije Haven, Amsterdam Noord, sysop "
                   "J. de Vries, 2:280/1234.5, op sinds 1991, 24 uur per dag bereikbaar";
    default: return "+ " + clock.mailer() + " sessie beeindigd, " +
                    std::to_string(r.below(90)) + " seconden";
    }
}

std::string board_noise(Clock& clock, Rng& r) {
    constexpr const char* kCallers[] = {"Jan de Vries", "Piet Jansen", "Marieke Bos",
                                        "Kees van Dam", "Anneke Smit"};
    std::string caller = kCallers[r.below(std::size(kCallers))];
    switch (r.below(5)) {
    case 0: return clock.board() + " " + caller + " aangemeld";
    case 1: return clock.board() + " " + caller + " afgemeld";
    case 2: return clock.board() + " Bulletin " + std::to_string(r.below(9)) + " gelezen";
    case 3: return clock.board() + " Upload [Zmodem] C:\\FILES\\UPLOAD\\NIEUW.ZIP";
    default: return clock.board() + " Bericht geschreven in gebied " + std::to_string(r.below(40));
    }
}

struct Logs {
    std::vector<std::string> mailer, board;
};

void write_logs(const fs::path& board, const Logs& logs) {
    Out mailer(board / "LOGS" / "MAILER.LOG");
    for (const std::string& line : logs.mailer) mailer.line(line);
    Out other(board / "LOGS" / "BOARD.LOG");
    for (const std::string& line : logs.board) other.line(line);
}

// The console from the first scan header on: each log's header, the changed lines, "\n\n".
std::string log_console(const std::vector<std::string>& mailer_lines,
                        const std::vector<std::string>& board_lines) {
    std::string text = "Lezen van : LOGS\\MAILER.LOG\n\n";
    for (const std::string& line : mailer_lines) text += line + "\n";
    text += "\n\nLezen van : LOGS\\BOARD.LOG\n\n";
    for (const std::string& line : board_lines) text += line + "\n";
    text += "\n\n";
    return text;
}

void write_text(const fs::path& path, std::string_view text) {
    Out out(path);
    out.raw(text);
}

// ---------------------------------------------------------------------------------------------
// The log mode board: areas x entries, every entry counted, and downloads of them.

struct Options {
    std::uint64_t seed = 1;
    fs::path out;
    unsigned areas = 20;
    unsigned entries = 0;
    unsigned downloads = 50000;
    unsigned inserts = 200;
    std::uint64_t bytes = 0;
    std::string name;  // of the board; each kind has its own default
    Style style = Style::plain;
    bool lf = false;    // lists with LF line ends
    bool alternate = false;  // no two downloads in a row in one list
    unsigned files = 20000;
    unsigned paths = 2000;
};

struct Target {
    unsigned area;
    unsigned entry;
    bool operator<(const Target& o) const {
        return area != o.area ? area < o.area : entry < o.entry;
    }
};

struct Event {
    Format format;
    bool hit;        // false: a file the lists do not hold
    Target target;   // with hit
    std::string miss_name;
};

struct Board {
    std::vector<std::string> areas;
    std::vector<std::vector<Entry>> entries;
    std::string eol = "\r\n";  // of every list line
};

// Where each entry line of a list ends on disk, as the list stands now.
class ListOffsets {
public:
    explicit ListOffsets(const Board& board) : board_(board), ends_(board.areas.size()) {}
    void changed(unsigned area) { ends_[area].clear(); }
    std::uint64_t entry_end(unsigned area, unsigned entry) {
        std::vector<std::uint64_t>& ends = ends_[area];
        if (ends.empty()) {
            std::uint64_t at = 0;
            const std::size_t eol = board_.eol.size();
            for (const std::string& line : list_header(board_.areas[area])) at += line.size() + eol;
            for (const Entry& e : board_.entries[area]) {
                at += entry_line(e).size() + eol;
                ends.push_back(at);
                for (const std::string& more : e.more) at += more.size() + eol;
                if (e.blank_after) at += eol;
            }
        }
        return ends[entry];
    }

private:
    const Board& board_;
    std::vector<std::vector<std::uint64_t>> ends_;
};

Format pick_format(Rng& r, bool mailer) {
    unsigned roll = r.below(100);
    if (mailer) {
        if (roll < 28) return Format::j32;
        if (roll < 52) return Format::lower_sent;
        if (roll < 92) return Format::upper_sent;
        return Format::zsend;
    }
    if (roll < 40) return Format::bracket;
    if (roll < 70) return Format::dash;
    return Format::dl;
}

// Runs the downloads over one start state of the board and writes the case.
void simulate_log_case(const Options& o, const std::string& case_name, Board board,
                       const std::vector<Event>& events, unsigned mailer_events,
                       const std::vector<unsigned>& request_areas,
                       const std::vector<std::string>& request_dirs, const Logs& logs) {
    fs::path dir = o.out / case_name;
    write_settings(dir);
    write_area_list(dir, board.areas);
    write_request_list(dir, request_dirs);
    write_logs(dir, logs);
    for (unsigned a = 0; a < board.areas.size(); ++a)
        write_list(dir / list_file(board.areas[a]), board.areas[a], board.entries[a], board.eol);

    ListOffsets offsets(board);
    Out plan(o.out / (case_name + ".log.plan"));
    plan.raw("R LOGS/MAILER.LOG -1\n");
    std::vector<std::string> printed_mailer, printed_board;
    for (std::size_t k = 0; k < events.size(); ++k) {
        if (k == mailer_events) plan.raw("R LOGS/BOARD.LOG -1\n");
        const Event& ev = events[k];
        std::vector<std::string>& printed = k < mailer_events ? printed_mailer : printed_board;
        if (ev.format == Format::zsend) {
            plan.raw("R " + std::string(kRequestList) + " -1\n");
            // Every listed directory before the one that holds the file is read to its end.
            for (unsigned area : request_areas) {
                if (ev.hit && area == ev.target.area) break;
                plan.raw("R " + list_file(board.areas[area]) + " -1\n");
            }
        }
        if (!ev.hit) {
            if (ev.format != Format::zsend)
                plan.raw("R " + list_file(board.areas[ev.target.area]) + " -1\n");
            continue;
        }
        const std::string file = list_file(board.areas[ev.target.area]);
        plan.raw("R " + file + " " +
                 std::to_string(offsets.entry_end(ev.target.area, ev.target.entry)) + "\n");
        Entry& e = board.entries[ev.target.area][ev.target.entry];
        if (e.counter < 0) {
            e = with_zero_counter(e);
            e.counter = 1;
            offsets.changed(ev.target.area);
            plan.raw("C " + file + "\n");
        } else {
            e.counter = (e.counter + 1) % 100;
        }
        printed.push_back(entry_line(e));
    }
    if (mailer_events == events.size()) plan.raw("R LOGS/BOARD.LOG -1\n");

    for (unsigned a = 0; a < board.areas.size(); ++a)
        write_list(o.out / (case_name + ".log.expect") / list_file(board.areas[a]), board.areas[a],
                   board.entries[a], board.eol);
    write_text(o.out / (case_name + ".log.stdout"), log_console(printed_mailer, printed_board));
}

void make_log_boards(const Options& o) {
    Rng r(mix(o.seed, 0x106));
    Board board;
    for (unsigned a = 0; a < o.areas; ++a) {
        board.areas.push_back(kAreaNames[a % std::size(kAreaNames)] +
                              (a < std::size(kAreaNames) ? "" : std::to_string(a)));
        std::vector<Entry> list;
        for (unsigned i = 0; i < o.entries; ++i)
            list.push_back(make_entry(o.seed, std::uint64_t{a} * o.entries + i, {100, 0, o.style}));
        board.entries.push_back(std::move(list));
    }
    if (o.lf) board.eol = "\n";
    // The model counts every download; a list must not reach beyond the lines a lookup examines.
    for (unsigned a = 0; a < o.areas; ++a) {
        std::size_t lines = list_header(board.areas[a]).size();
        for (const Entry& e : board.entries[a]) lines += 1 + e.more.size() + (e.blank_after ? 1 : 0);
        if (lines >= static_cast<std::size_t>(kLineLimit)) fail("--entries makes a list too long");
    }

    // A few areas are request paths, in an order of their own; a directory without a list
    // ends the list, where only the files found nowhere get to.
    std::vector<unsigned> request_areas;
    std::vector<std::string> request_dirs;
    while (request_areas.size() < std::min(4u, o.areas)) {
        unsigned a = r.below(o.areas);
        bool have = false;
        for (unsigned x : request_areas) have = have || x == a;
        if (have) continue;
        request_areas.push_back(a);
        request_dirs.push_back("C:\\FILES\\" + board.areas[a] + "\\");
    }
    request_dirs.push_back("C:\\INKOMEND\\");

    std::vector<Target> hot;
    for (unsigned i = 0; i < 400; ++i) hot.push_back({r.below(o.areas), r.below(o.entries)});

    // Downloads in the order the program meets them: the mailer's log, then the board's.
    const unsigned mailer_events = o.downloads * 55 / 100;
    std::vector<Event> events;
    std::set<Target> first_targets;
    unsigned hits = 0;
    // With --alternate, the list of each download (or miss) is another than the one before.
    auto repeats = [&](const Target& target) {
        return o.alternate && o.areas > 1 && !events.empty() &&
               events.back().target.area == target.area;
    };
    while (hits < o.downloads) {
        bool mailer = hits < mailer_events;
        Event ev{pick_format(r, mailer), true, {0, 0}, {}};
        if (r.below(1000) < 3) {
            // A file that no list holds: no entry's name has a '_'.
            ev.hit = false;
            do ev.target = {r.below(o.areas), 0};
            while (repeats(ev.target));
            ev.miss_name = "nieuw_" + std::to_string(r.below(100)) + ".zip";
            events.push_back(ev);
            continue;
        }
        for (;;) {
            if (ev.format == Format::zsend)
                ev.target = {request_areas[r.below(static_cast<std::uint32_t>(request_areas.size()))],
                             r.below(o.entries)};
            else if (r.percent(30))
                ev.target = hot[r.below(static_cast<std::uint32_t>(hot.size()))];
            else
                ev.target = {r.below(o.areas), r.below(o.entries)};
            // A Z-SEND line names a file with an extension; the first downloads are the ones
            // that find an entry without a counter: distinct.
            const std::string& name = board.entries[ev.target.area][ev.target.entry].name;
            if (ev.format == Format::zsend && name.find('.') == std::string::npos) continue;
            if (repeats(ev.target)) continue;
            if (hits >= o.inserts || first_targets.insert(ev.target).second) break;
        }
        events.push_back(ev);
        ++hits;
    }
    // Misses before the mailer/board boundary belong to the mailer's log too.
    unsigned mailer_count = 0;
    for (unsigned k = 0, h = 0; k < events.size(); ++k) {
        if (h >= mailer_events) break;
        if (events[k].hit) ++h;
        mailer_count = k + 1;
    }
    for (unsigned k = 0; k < events.size(); ++k)
        if (in_mailer_log(events[k].format) != (k < mailer_count)) fail("download in the wrong log");

    Logs logs;
    Clock clock(mix(o.seed, 0xC10C));
    for (unsigned k = 0; k < events.size(); ++k) {
        const Event& ev = events[k];
        bool mailer = k < mailer_count;
        std::vector<std::string>& log = mailer ? logs.mailer : logs.board;
        if (r.percent(20)) log.push_back(mailer ? mailer_noise(clock, r) : board_noise(clock, r));
        std::string name;
        const std::string& area = board.areas[ev.target.area];
        const std::string file = ev.hit ? board.entries[ev.target.area][ev.target.entry].name
                                        : ev.miss_name;
        name = ev.format == Format::zsend ? file : "C:\\FILES\\" + area + "\\" + file;
        log.push_back(download_line(ev.format, name, clock, r));
    }

    simulate_log_case(o, o.name, board, events, mailer_count, request_areas, request_dirs, logs);
    if (o.inserts == 0) return;

    // The same board, where the first downloads meet entries that have no counter yet.
    unsigned made = 0;
    for (const Event& ev : events) {
        if (made == o.inserts) break;
        if (!ev.hit) continue;
        Entry& e = board.entries[ev.target.area][ev.target.entry];
        e.counter = -1;
        if (made % 8 == 7) e.description.clear();
        ++made;
    }
    simulate_log_case(o, "insert", board, events, mailer_count, request_areas, request_dirs, logs);
}

// ---------------------------------------------------------------------------------------------
// A download whose list is missing, in a directory of many files: every line of the mailer's
// log names a file of C:\UPLOAD\, which has no FILES.BBS. Nothing is counted.

void make_missing_board(const Options& o) {
    const fs::path dir = o.out / o.name;
    write_settings(dir);
    write_area_list(dir, {});
    write_request_list(dir, {});
    fs::create_directories(dir / "FILES");
    fs::create_directories(o.out / (o.name + ".log.expect") / "FILES");
    for (unsigned i = 0; i < o.files; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "F%05u.ZIP", i);
        Out(dir / "UPLOAD" / name);
    }
    Rng r(mix(o.seed, 0x3155));
    Clock clock(mix(o.seed, 0xC10C));
    Logs logs;
    for (unsigned k = 0; k < o.downloads; ++k) {
        if (r.percent(20)) logs.mailer.push_back(mailer_noise(clock, r));
        char name[64];
        std::snprintf(name, sizeof name, "C:\\UPLOAD\\F%05u.ZIP", r.below(o.files));
        logs.mailer.push_back(download_line(r.percent(50) ? Format::upper_sent : Format::j32, name,
                                            clock, r));
    }
    logs.board.push_back(board_noise(clock, r));
    write_logs(dir, logs);
    write_text(o.out / (o.name + ".log.stdout"), log_console({}, {}));
}

// ---------------------------------------------------------------------------------------------
// Many Z-SEND lines against a long request-path list: the directories C:\FILES\Dnnnn\, half of
// them with a list of a few entries, the rest without; each file sent is in one of the lists,
// anywhere in the order, and a few are in none.

void make_request_board(const Options& o) {
    constexpr unsigned kEntries = 20;
    Rng r(mix(o.seed, 0x4E9));
    Board board;
    std::vector<std::string> empty_dirs;
    std::vector<unsigned> request_areas;
    std::vector<std::string> request_dirs;
    for (unsigned d = 0; d < o.paths; ++d) {
        char area[16];
        std::snprintf(area, sizeof area, "D%04u", d);
        request_dirs.push_back("C:\\FILES\\" + std::string(area) + "\\");
        if (!r.percent(50)) {
            empty_dirs.push_back(area);
            continue;
        }
        request_areas.push_back(static_cast<unsigned>(board.areas.size()));
        board.areas.push_back(area);
        std::vector<Entry> list;
        for (unsigned i = 0; i < kEntries; ++i)
            list.push_back(make_entry(o.seed, std::uint64_t{d} * kEntries + i, {100, 0}));
        board.entries.push_back(std::move(list));
    }
    if (board.areas.empty()) fail("--paths too small for a board");
    request_dirs.push_back("C:\\INKOMEND\\");

    std::vector<Event> events;
    for (unsigned k = 0; k < o.downloads; ++k) {
        Event ev{Format::zsend, true, {0, 0}, {}};
        if (r.below(100) == 0) {
            ev.hit = false;
            ev.miss_name = "nieuw_" + std::to_string(r.below(100)) + ".zip";
        } else {
            ev.target = {r.below(static_cast<std::uint32_t>(board.areas.size())), r.below(kEntries)};
        }
        events.push_back(ev);
    }
    Logs logs;
    Clock clock(mix(o.seed, 0xC10C));
    for (const Event& ev : events) {
        if (r.percent(20)) logs.mailer.push_back(mailer_noise(clock, r));
        const std::string& file =
            ev.hit ? board.entries[ev.target.area][ev.target.entry].name : ev.miss_name;
        logs.mailer.push_back(download_line(Format::zsend, file, clock, r));
    }
    simulate_log_case(o, o.name, board, events, static_cast<unsigned>(events.size()), request_areas,
                      request_dirs, logs);
    for (const std::string& area : empty_dirs) {
        fs::create_directories(o.out / o.name / "FILES" / area);
        fs::create_directories(o.out / (o.name + ".log.expect") / "FILES" / area);
    }
}

// ---------------------------------------------------------------------------------------------
// The bulk board: `all` gives the uncounted entries a zero counter, `strip` removes them all.

std::vector<std::string> area_names(unsigned count) {
    std::vector<std::string> names;
    for (unsigned a = 0; a < count; ++a)
        names.push_back(kAreaNames[a % std::size(kAreaNames)] +
                        (a < std::size(kAreaNames) ? "" : std::to_string(a)));
    return names;
}

void write_bulk_case(const fs::path& dir, const std::vector<std::string>& areas,
                     std::string_view digits = "2") {
    write_settings(dir, digits);
    write_area_list(dir, areas);
    write_request_list(dir, {});
    write_logs(dir, {});
}

std::string bulk_console(std::string_view header, const std::vector<std::string>& areas) {
    std::string text(header);
    for (const std::string& area : areas) text += "\n" + list_dos_path(area);
    text += "\n";
    return text;
}

void make_bulk_boards(const Options& o) {
    std::vector<std::string> areas = area_names(o.areas);
    write_bulk_case(o.out / "all", areas);
    write_bulk_case(o.out / "strip", areas);
    // The counted lists again, under three digits: `all --from [00]` converts every field.
    write_bulk_case(o.out / "convert", areas, "3");
    Out all_plan(o.out / "all.all.plan");
    Out strip_plan(o.out / "strip.strip.plan");
    Out convert_plan(o.out / "convert.convert.plan");
    Out convert_all_plan(o.out / "convert.all.plan");
    for (unsigned a = 0; a < areas.size(); ++a) {
        std::vector<Entry> before, counted, stripped;
        for (unsigned i = 0; i < o.entries; ++i) {
            Entry e = make_entry(o.seed, std::uint64_t{a} * o.entries + i, {40, 6});
            before.push_back(e);
            counted.push_back(with_zero_counter(e));
            e = counted.back();
            e.counter = -1;
            stripped.push_back(e);
        }
        write_list(o.out / "all" / list_file(areas[a]), areas[a], before);
        write_list(o.out / "all.all.expect" / list_file(areas[a]), areas[a], counted);
        write_list(o.out / "strip" / list_file(areas[a]), areas[a], counted);
        write_list(o.out / "strip.strip.expect" / list_file(areas[a]), areas[a], stripped);
        write_list(o.out / "convert" / list_file(areas[a]), areas[a], counted);
        write_list(o.out / "convert.convert.expect" / list_file(areas[a]), areas[a], counted,
                   "\r\n", 3);
        // Plain `all` on the same board, for the comparison: no field of three digits, so
        // every entry gets a zero counter in front of its old one.
        std::vector<Entry> doubled = counted;
        for (Entry& e : doubled) {
            e.description = "[" + two_digits(e.counter) + "] " + e.description;
            e.counter = 0;
        }
        write_list(o.out / "convert.all.expect" / list_file(areas[a]), areas[a], doubled, "\r\n",
                   3);
        all_plan.raw("C " + list_file(areas[a]) + "\n");
        strip_plan.raw("C " + list_file(areas[a]) + "\n");
        convert_plan.raw("C " + list_file(areas[a]) + "\n");
        convert_all_plan.raw("C " + list_file(areas[a]) + "\n");
    }
    write_text(o.out / "all.all.stdout", bulk_console("Invoegen counters voor: \n", areas));
    write_text(o.out / "strip.strip.stdout", bulk_console("Verwijderen counters voor: \n", areas));
    write_text(o.out / "convert.convert.stdout", bulk_console("Invoegen counters voor: \n", areas));
    write_text(o.out / "convert.all.stdout", bulk_console("Invoegen counters voor: \n", areas));
}

// ---------------------------------------------------------------------------------------------
// One big list, for the peak memory of the log mode and of `all`. Too big to hold: its entries
// are made again from their serial numbers for every file written.

constexpr const char* kBigArea = "ARCHIEF";

// Streams the list; `visit` sees each entry with its line number and returns the entry as it is
// to be written.
template <typename Visit>
void stream_big_list(const Options& o, Out& out, std::uint64_t count, Visit visit) {
    long line_no = 0;
    auto put = [&](const std::string& text) {
        out.line(text);
        ++line_no;
    };
    for (const std::string& line : list_header(kBigArea)) put(line);
    for (std::uint64_t i = 0; i < count; ++i) {
        Entry e = visit(i, line_no, make_entry(o.seed, i, {70, 5}));
        put(entry_line(e));
        for (const std::string& more : e.more) put(more);
        if (e.blank_after) put("");
    }
}

void make_big_board(const Options& o) {
    const fs::path dir = o.out / o.name;
    const std::string file = list_file(kBigArea);
    write_settings(dir);
    write_area_list(dir, {kBigArea});
    write_request_list(dir, {});

    // The board: as many entries as it takes to reach the size, and where each entry begins.
    std::uint64_t count = 0;
    std::vector<long> line_of;
    {
        Out list(dir / file);
        long line_no = 0;
        for (const std::string& line : list_header(kBigArea)) {
            list.line(line);
            ++line_no;
        }
        while (list.offset() < o.bytes) {
            Entry e = make_entry(o.seed, count, {70, 5});
            line_of.push_back(line_no);
            list.line(entry_line(e));
            for (const std::string& more : e.more) list.line(more);
            if (e.blank_after) list.line("");
            line_no += 1 + static_cast<long>(e.more.size()) + (e.blank_after ? 1 : 0);
            ++count;
        }
    }
    if (count < 20) fail("--bytes too small for a list");

    // Downloads: a few counted entries spread over the part of the list that is examined, one
    // without a counter (its first download rewrites the whole list), and the last entry,
    // which lies beyond the examined lines of a list that long.
    Rng r(mix(o.seed, 0xB16));
    std::uint64_t reach = 0;
    while (reach + 1 < count && line_of[reach + 1] < kLineLimit) ++reach;
    std::set<std::uint64_t> targets;
    std::vector<std::uint64_t> order;
    for (int k = 0; k < 8; ++k) {
        std::uint64_t i = (reach * (2 * k + 1)) / 16;
        Entry e = make_entry(o.seed, i, {70, 5});
        if (e.counter < 0) continue;
        unsigned times = 1 + r.below(3);
        targets.insert(i);
        for (unsigned t = 0; t < times; ++t) order.push_back(i);
    }
    for (std::uint64_t i = reach / 2; i <= reach; ++i) {
        Entry e = make_entry(o.seed, i, {70, 5});
        if (e.counter >= 0 || e.description.empty() || targets.count(i)) continue;
        targets.insert(i);
        order.push_back(i);
        break;
    }
    std::uint64_t last = count - 1;
    if (!targets.count(last)) order.push_back(last);

    Logs logs;
    Clock clock(mix(o.seed, 0xC10C));
    for (std::uint64_t i : order) {
        logs.mailer.push_back(mailer_noise(clock, r));
        logs.mailer.push_back(download_line(Format::upper_sent,
                                            std::string("C:\\FILES\\") + kBigArea + "\\" +
                                                make_entry(o.seed, i, {70, 5}).name,
                                            clock, r));
    }
    logs.board.push_back(board_noise(clock, r));
    write_logs(dir, logs);

    // What the console shows: each download of an entry within reach, with its counter then.
    std::map<std::uint64_t, Entry> now;
    std::vector<std::string> printed;
    for (std::uint64_t i : order) {
        if (line_of[i] >= kLineLimit) continue;
        auto [at, fresh] = now.try_emplace(i, make_entry(o.seed, i, {70, 5}));
        Entry& e = at->second;
        if (e.counter < 0) {
            e = with_zero_counter(e);
            e.counter = 1;
        } else {
            e.counter = (e.counter + 1) % 100;
        }
        printed.push_back(entry_line(e));
    }
    write_text(o.out / (o.name + ".log.stdout"), log_console(printed, {}));
    {
        Out list(o.out / (o.name + ".log.expect") / file);
        stream_big_list(o, list, count, [&](std::uint64_t i, long, Entry e) {
            auto at = now.find(i);
            return at == now.end() ? e : at->second;
        });
    }
    {
        Out list(o.out / (o.name + ".all.expect") / file);
        stream_big_list(o, list, count, [&](std::uint64_t, long line_no, Entry e) {
            return line_no < kLineLimit ? with_zero_counter(e) : e;
        });
    }
    write_text(o.out / (o.name + ".all.stdout"),
               bulk_console("Invoegen counters voor: \n", {kBigArea}));
}

// ---------------------------------------------------------------------------------------------

unsigned long long number(const char* text, const char* option) {
    char* end = nullptr;
    unsigned long long value = std::strtoull(text, &end, 10);
    if (end == text || *end != '\0') fail(std::string("bad number for ") + option);
    return value;
}

Options parse(int argc, char** argv, int from) {
    Options o;
    for (int i = from; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (i + 1 >= argc) fail("missing value for " + std::string(arg));
        const char* value = argv[++i];
        if (arg == "--seed") o.seed = number(value, "--seed");
        else if (arg == "--out") o.out = value;
        else if (arg == "--areas") o.areas = static_cast<unsigned>(number(value, "--areas"));
        else if (arg == "--entries") o.entries = static_cast<unsigned>(number(value, "--entries"));
        else if (arg == "--downloads")
            o.downloads = static_cast<unsigned>(number(value, "--downloads"));
        else if (arg == "--inserts") o.inserts = static_cast<unsigned>(number(value, "--inserts"));
        else if (arg == "--bytes") o.bytes = number(value, "--bytes");
        else if (arg == "--name") o.name = value;
        else if (arg == "--files") o.files = static_cast<unsigned>(number(value, "--files"));
        else if (arg == "--paths") o.paths = static_cast<unsigned>(number(value, "--paths"));
        else if (arg == "--lf") o.lf = number(value, "--lf") != 0;
        else if (arg == "--alternate") o.alternate = number(value, "--alternate") != 0;
        else if (arg == "--names") {
            std::string_view style = value;
            if (style == "plain") o.style = Style::plain;
            else if (style == "lookalike") o.style = Style::lookalike;
            else if (style == "real") o.style = Style::real;
            else fail("unknown --names " + std::string(style));
        }
        else fail("unknown option " + std::string(arg));
    }
    if (o.out.empty()) fail("--out is required");
    if (o.areas == 0 || o.areas > 99) fail("--areas must be 1 to 99");
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: bench_gen log|missing|requests|bulk|big --seed S --out DIR [options]\n");
        return 2;
    }
    std::string_view kind = argv[1];
    Options o = parse(argc, argv, 2);
    if (kind == "log") {
        if (o.entries == 0) o.entries = 5000;
        if (o.name.empty()) o.name = "inplace";
        if (o.inserts > o.downloads) fail("--inserts exceeds --downloads");
        make_log_boards(o);
    } else if (kind == "missing") {
        if (o.name.empty()) o.name = "missing";
        make_missing_board(o);
    } else if (kind == "requests") {
        if (o.name.empty()) o.name = "requests";
        make_request_board(o);
    } else if (kind == "bulk") {
        if (o.entries == 0) o.entries = 50000;
        make_bulk_boards(o);
    } else if (kind == "big") {
        if (o.name.empty()) o.name = "big";
        if (o.bytes == 0) fail("--bytes is required");
        make_big_board(o);
    } else {
        fail("unknown board kind " + std::string(kind));
    }
    return 0;
}
