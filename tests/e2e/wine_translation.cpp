#include "wine_translation.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace e2e {
namespace {

// Unset and empty come out the same, as "".
std::string from_env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// These helpers know ASCII only and ignore the locale, so bytes above 127 in a list are never
// taken for letters.
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
char to_upper(char c) { return is_lower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
char to_lower(char c) {
    return is_letter(c) && !is_lower(c) ? static_cast<char>(c - 'A' + 'a') : c;
}
bool is_alnum(char c) { return is_letter(c) || (c >= '0' && c <= '9'); }

// Every letter that stands before a ':' (upper-cased) goes into `seen`; those that stand alone,
// as a drive is written, into `drives` too.
void collect_letters(std::string_view text, std::set<char>& seen, std::set<char>& drives) {
    // In "Sent C:\X" the C goes into both sets; in "sync:1" the c has a letter before it and goes
    // into `seen` alone. Writing i + 1 < size keeps an empty text from wrapping below zero.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i + 1] != ':' || !is_letter(text[i])) continue;
        seen.insert(to_upper(text[i]));
        if (i == 0 || !is_alnum(text[i - 1])) drives.insert(to_upper(text[i]));
    }
}

// Writes each letter of `swap` that stands alone before a ':' as its partner, keeping its case
// ("sync:1" and "alloc:2" are no drives).
std::string swap_letters(std::string text, const std::map<char, char>& swap) {
    if (swap.empty()) return text;
    // One pass, with each position changed at most once, so a letter just written is not swapped
    // again.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i + 1] != ':' || !is_letter(text[i])) continue;
        if (i > 0 && is_alnum(text[i - 1])) continue;
        auto it = swap.find(to_upper(text[i]));
        if (it == swap.end()) continue;
        text[i] = is_lower(text[i]) ? to_lower(it->second) : it->second;
    }
    return text;
}

// Letters the prefix already uses. Wine names a drive "c:" and its device "c::", and both count as
// taken. If the folder cannot be opened the set is empty.
std::set<char> prefix_drives(const std::string& prefix) {
    std::set<char> drives;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(fs::path(prefix) / "dosdevices", error)) {
        std::string name = entry.path().filename().string();
        bool drive = (name.size() == 2 || (name.size() == 3 && name[2] == ':')) && name[1] == ':';
        if (drive && is_letter(name[0])) drives.insert(to_upper(name[0]));
    }
    return drives;
}

// A name that Windows does not allow, or "" when it can hold it.
std::string windows_cannot(std::string_view name) {
    // These are steps in a path and not names to be created.
    if (name.empty() || name == "." || name == "..") return "";
    constexpr std::string_view kForbidden = "<>:\"|?*\\";
    // As a signed char, a byte above 127 would be negative and pass for a control character.
    for (unsigned char ch : name)
        if (ch < 32 || kForbidden.find(static_cast<char>(ch)) != std::string_view::npos)
            return "a character Windows does not allow in a name";
    if (name.back() == ' ' || name.back() == '.') return "a name ending in a blank or a dot";
    // Windows reserves a device name with an extension too: NUL.TXT gives the base NUL and is
    // refused, while NULL.TXT passes.
    std::string base(name.substr(0, name.find('.')));
    for (char& ch : base) ch = to_upper(ch);
    for (std::string_view device : {"CON", "PRN", "AUX", "NUL"})
        if (base == device) return "a device name";
    // COM1 to COM9 and LPT1 to LPT9; COM0 and COM10 pass.
    if (base.size() == 4 && (base.rfind("COM", 0) == 0 || base.rfind("LPT", 0) == 0) &&
        base[3] >= '1' && base[3] <= '9')
        return "a device name";
    return "";
}

}  // namespace

// Read on the first call and kept for the whole run; later changes to the environment have no
// effect.
const WineSetup& wine_setup() {
    static const WineSetup setup = [] {
        WineSetup w;
        w.loader = from_env("MARVOLEN_E2E_WINE");
        // An empty loader means no Wine, and the other fields stay empty. With a loader the two
        // main binaries and the prefix are required, but the top binaries are not:
        // posix_only_reason() turns those cases away.
        if (w.loader.empty()) return w;
        w.binary = from_env("MARVOLEN_E2E_BINARY");
        w.faulty_binary = from_env("MARVOLEN_E2E_FAULTY_BINARY");
        w.prefix = from_env("WINEPREFIX");
        w.top_binary = from_env("MARVOLEN_E2E_TOP_BINARY");
        w.top_faulty_binary = from_env("MARVOLEN_E2E_TOP_FAULTY_BINARY");
        if (w.binary.empty() || w.faulty_binary.empty() || w.prefix.empty())
            throw std::runtime_error("Wine mode needs MARVOLEN_E2E_BINARY, "
                                     "MARVOLEN_E2E_FAULTY_BINARY and WINEPREFIX");
        return w;
    }();
    return setup;
}

// The reasons: the mark; the note of an unmapped drive on standard error (Windows has its
// drives); permission bits; a file it must write under a name that Windows does not
// allow; two names that differ only in case, which are one file to Windows. (A file that is only
// there to stay untouched may have any name.)
std::string posix_only_reason(const Case& c) {
    if (c.posix_only) return "marked";
    if (c.program == Program::top && wine_setup().top_binary.empty())
        return "marvolen-top.exe was not given";
    if (c.expected_stderr.find(": is niet gekoppeld (zet MARVOLEN_DRIVE_") != std::string::npos)
        return "the note of an unmapped drive";
    if (!c.modes.empty() || !c.expected_modes.empty()) return "permission bits";
    // Checks each part between slashes, so WEB/NUL.asc is refused for its second part. The last
    // part has no slash after it and ends at the size of the path.
    for (const auto& [path, bytes] : c.changed) {
        std::size_t start = 0;
        while (start < path.size()) {
            std::size_t slash = std::min(path.find('/', start), path.size());
            std::string_view part = std::string_view(path).substr(start, slash - start);
            std::string reason = windows_cannot(part);
            if (!reason.empty()) return reason + ": " + path;
            start = slash + 1;
        }
    }
    std::vector<std::string> paths;
    for (const auto& [path, bytes] : c.files) paths.push_back(path);
    for (const auto& [path, bytes] : c.changed) paths.push_back(path);
    for (const auto& [link, target] : c.links) paths.push_back(link);
    paths.insert(paths.end(), c.dirs.begin(), c.dirs.end());
    // Every leading part of a path is entered, so Files/A and FILES/B already clash at the folder.
    // The same path in both files and changed is no clash, as its spelling is equal.
    std::map<std::string, std::string> spellings;  // lower case -> as written
    for (const auto& path : paths) {
        for (std::size_t slash = 0; slash != std::string::npos;) {
            slash = path.find('/', slash + 1);
            std::string part = path.substr(0, slash);
            std::string folded = part;
            for (char& ch : folded) ch = to_lower(ch);
            auto [it, fresh] = spellings.emplace(folded, part);
            if (!fresh && it->second != part) return "two names that differ only in case: " + part;
        }
    }
    return "";
}

WineTranslation::WineTranslation(const Case& c, const std::string& dir) {
    std::set<char> seen, drives;
    for (const auto& [path, bytes] : c.files) collect_letters(bytes, seen, drives);
    for (const auto& arg : c.args) collect_letters(arg, seen, drives);
    for (const auto& [key, value] : c.env) collect_letters(value, seen, drives);
    for (const auto& [link, target] : c.links) collect_letters(target, seen, drives);

    const std::string prefix_variable = "MARVOLEN_DRIVE_";
    std::map<char, std::string> mapped;
    for (const auto& [key, value] : c.env) {
        if (key.size() != prefix_variable.size() + 1) continue;
        if (key.rfind(prefix_variable, 0) != 0) continue;
        char letter = key.back();
        if (letter < 'A' || letter > 'Z') continue;
        drives.insert(letter);
        if (!value.empty()) mapped[letter] = replace_dir(value, dir);  // empty maps nothing
    }

    std::set<char> taken = seen;
    taken.insert(drives.begin(), drives.end());
    for (char letter : prefix_drives(wine_setup().prefix)) taken.insert(letter);

    // Searches down from Z. With drives C and D in the case and c: and z: in the prefix, C becomes
    // Y and D becomes X.
    char stand_in = 'Z';
    for (char letter : drives) {
        while (stand_in >= 'A' && taken.count(stand_in)) --stand_in;
        if (stand_in < 'A') throw std::runtime_error("no drive letter left free in the prefix");
        taken.insert(stand_in);
        to_wine_[letter] = stand_in;
        from_wine_[stand_in] = letter;
        // A drive without a mapping still gets its letter but no link, so it stays unmapped under
        // Wine as well.
        auto m = mapped.find(letter);
        if (m == mapped.end()) continue;
        std::string name = std::string(1, to_lower(stand_in)) + ":";
        links_.emplace_back(fs::path(wine_setup().prefix) / "dosdevices" / name, m->second);
    }

    // Only the contents of files are rewritten, not their paths, and only the values of the
    // environment: MARVOLEN_DRIVE_C keeps its name.
    input_ = c;
    for (auto& [path, bytes] : input_.files) bytes = swap_letters(bytes, to_wine_);
    for (auto& arg : input_.args) arg = swap_letters(arg, to_wine_);
    for (auto& [key, value] : input_.env) value = swap_letters(value, to_wine_);
    for (auto& [link, target] : input_.links) target = swap_letters(target, to_wine_);
}

std::string WineTranslation::from_wine(std::string text) const {
    return swap_letters(std::move(text), from_wine_);
}

// The program comes first, then its translated arguments; the loader itself is not in the list.
std::vector<std::string> WineTranslation::loader_arguments() const {
    std::vector<std::string> args = {binary_path(input_.program, input_.faulty)};
    args.insert(args.end(), input_.args.begin(), input_.args.end());
    return args;
}

// Appends to `env` and leaves out what the caller has not set.
void WineTranslation::add_environment(std::vector<std::string>& env) {
    for (const char* keep : {"WINEPREFIX", "WINESERVER", "WINEDLLOVERRIDES", "HOME", "USER"})
        if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
    // Wine's own notes on standard error are not the program's.
    std::string debug = from_env("WINEDEBUG");
    env.push_back("WINEDEBUG=" + (debug.empty() ? "-all" : debug));
}

WineTranslation::DriveLinks::DriveLinks(const WineTranslation& translation)
    : links_(translation.links_) {
    for (const auto& [link, target] : links_) {
        // create_symlink fails on a name that exists, so a link left by an earlier run goes first;
        // removing nothing is no error.
        fs::remove(link);
        fs::create_symlink(target, link);
    }
}

// A link left behind would count as a drive of the prefix and take a letter from later cases.
// Errors are ignored because a destructor must not throw.
WineTranslation::DriveLinks::~DriveLinks() {
    std::error_code ignored;
    for (const auto& [link, target] : links_) fs::remove(link, ignored);
}

}  // namespace e2e
