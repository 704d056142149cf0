// Wine mode: with MARVOLEN_E2E_WINE naming the Wine loader, MARVOLEN_E2E_BINARY and
// MARVOLEN_E2E_FAULTY_BINARY the two .exe files, and WINEPREFIX a prefix whose wineserver is
// running, every case runs the Windows build instead. A drive the case maps with
// MARVOLEN_DRIVE_X becomes a dosdevices link in the prefix; since the prefix's C: is Wine's own,
// each drive letter of the case stands in for a free one, written in every input as that letter
// and turned back in every output (the same length, so offsets and columns stay as they are).
// The prefix is shared, so the cases must run one at a time, in one test process.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"

namespace e2e {

// Wine mode as the environment of the test program asks for it; all empty when it is off.
// MARVOLEN_E2E_TOP_BINARY and MARVOLEN_E2E_TOP_FAULTY_BINARY name marvolen-top's .exe files;
// without them its cases are skipped.
struct WineSetup {
    std::string loader, binary, faulty_binary, prefix;
    std::string top_binary, top_faulty_binary;
};

// Throws when Wine mode is asked for without all it needs.
const WineSetup& wine_setup();

// Why a case can only be met on a POSIX host, or "" when Windows can meet it as well.
std::string posix_only_reason(const Case& c);

// One case as the Windows build meets it. Each drive letter of the case gets a stand-in that the
// prefix does not have and the case does not write before a ':' anywhere, so that turning the
// outputs back is exact; a drive the case maps gets a dosdevices link for the run.
class WineTranslation {
public:
    // `dir` is the case's directory, for "@DIR@" in a drive's mapping.
    WineTranslation(const Case& c, const std::string& dir);

    // The case with every input written with the stand-in letters.
    const Case& to_wine() const { return input_; }
    // An output (standard output, standard error, a file) with the case's own letters again.
    std::string from_wine(std::string text) const;
    // What the loader is given: the .exe, then the case's arguments.
    std::vector<std::string> loader_arguments() const;
    // Adds what Wine needs to the environment of a run.
    static void add_environment(std::vector<std::string>& env);

    // The prefix's drives are the case's only while it runs: the links are there while this
    // object lives.
    class DriveLinks {
    public:
        explicit DriveLinks(const WineTranslation& translation);
        ~DriveLinks();
        DriveLinks(const DriveLinks&) = delete;
        DriveLinks& operator=(const DriveLinks&) = delete;

    private:
        const std::vector<std::pair<std::filesystem::path, std::string>>& links_;
    };

private:
    Case input_;
    std::map<char, char> to_wine_;
    std::map<char, char> from_wine_;
    std::vector<std::pair<std::filesystem::path, std::string>> links_;  // link, directory
};

}  // namespace e2e
