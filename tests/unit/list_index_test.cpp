// The index of a list finds the entry that reading the list from its first line finds, on
// random lists and downloads, while the lists change between downloads: appended to, edited in
// place, cut short, replaced by a new file, given a Ctrl-Z, by this process and by others. The
// same downloads on a copy of the board with a fresh lookup for each one (no index to use) must
// leave every list the same, byte for byte.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "filelist/counter_format.h"
#include "filelist/download_count.h"
#include "filelist/list_index.h"
#include "filelist/list_lookup.h"
#include "logscan/request_paths.h"
#include "scratch_dir.h"
#include "text/dos_path.h"
#include "text/line_walker.h"
#include "text/text_reader.h"

namespace marvolen {
namespace {

using testing_support::shown;

// What reading the list from its first line in pieces finds: the first entry line, within the
// first pieces, whose first word is the key.
struct Found {
    bool found = false;
    std::string line;
    std::int64_t offset = 0;
    LineEnd end = LineEnd::none;
    bool operator==(const Found&) const = default;
};

Found read_from_first_line(const std::string& dos_path, std::string_view key) {
    TextReader list;
    if (!list.open(dos_path)) return {};
    bool at_line_start = true;
    std::string piece;
    for (long count = 0; count < kMaxListLines; ++count) {
        const std::int64_t offset = list.position();
        if (list.read_piece(piece, kListCapacity) != ReadResult::piece) return {};
        const bool starts_line = at_line_start;
        at_line_start = piece.back() == '\n';
        if (!starts_line) continue;
        auto name = entry_name(split_line_end(piece).text);
        if (name && names_match(*name, key)) return {true, piece, offset, list.last_line_end()};
    }
    return {};
}

constexpr const char* kNames[] = {"F0001066.ZIP", "F0001067.ZIP", "F0001068.ZIP", "F0001166.ZIP",
                                  "GAME.ZIP",     "game.zip",     "TCPBOOK",      "C.DOC",
                                  "BASIC.DOC",    "A",            "README.TXT",   "4FILE318.ZIP"};

std::string pick_name(std::mt19937& random) {
    std::string name = kNames[random() % std::size(kNames)];
    // The same name in another case is the same entry.
    if (random() % 4 == 0)
        for (char& c : name)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return name;
}

// One line of a list, its line end included: entries in every layout, with and without a field,
// continuation lines, blank lines, lines longer than a piece, lone CRs.
std::string random_line(std::mt19937& random) {
    const std::string end = random() % 5 == 0 ? "\n" : "\r\n";
    std::string name = pick_name(random);
    switch (random() % 10) {
    case 0: return "             | meer tekst" + end;
    case 1: return end;
    case 2: return "\tingesprongen" + end;
    case 3: return name + std::string(random() % 600 + 500, 'x') + end;
    case 4: return name + "  12/15/2010 08:24 PM" + end;
    case 5: return name + end;
    case 6: return name + " \r lone CR" + end;
    default: {
        std::string line = name;
        if (line.size() < 13) line.resize(13, ' ');
        else line += ' ';
        return line + "[0" + std::to_string(random() % 10) + "] Een bestand" + end;
    }
    }
}

std::string random_list(std::mt19937& random) {
    std::string list;
    const std::size_t lines = random() % 3 == 0 ? 400 : 5 + random() % 40;
    for (std::size_t i = 0; i < lines; ++i) list += random_line(random);
    switch (random() % 8) {
    case 0: list += "LAST.ZIP     [03] geen regeleinde"; break;
    case 1: list += "\x1a"; break;
    case 2: list += "\x1a\x1a"; break;
    case 3: list.insert(list.size() / 2, "\x1a"); break;
    default: break;
    }
    return list;
}

// Gives the file a change time long past, a different one each time: a list that nothing
// changed for a while, as the index wants it.
void age(const std::string& path, long& serial) {
    struct timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 3600;
    times[0].tv_nsec = (++serial * 7919) % 1000000000;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// The changes another program makes to a list between downloads.
std::string changed(std::string bytes, std::mt19937& random) {
    switch (random() % 6) {
    case 0: return bytes + random_line(random);
    case 1: return random_line(random) + bytes;
    case 2: {
        // The same size: one byte of a name (or of anything) is another now.
        if (bytes.empty()) return bytes;
        bytes[random() % bytes.size()] = "AFGx. \r\n\x1a"[random() % 9];
        return bytes;
    }
    case 3: return bytes.substr(0, random() % (bytes.size() + 1));
    case 4: {
        std::size_t at = random() % (bytes.size() + 1);
        return bytes.substr(0, at) + random_line(random) + bytes.substr(at);
    }
    default: return random_list(random);
    }
}

// Standard output goes nowhere while it lives: the counted lines the program prints are not what
// is compared here, and the test's own report must stay readable.
class QuietOutput {
public:
    QuietOutput() {
        std::fflush(stdout);
        saved_ = ::dup(1);
        const int nowhere = ::open("/dev/null", O_WRONLY);
        ::dup2(nowhere, 1);
        ::close(nowhere);
    }
    ~QuietOutput() {
        std::fflush(stdout);
        ::dup2(saved_, 1);
        ::close(saved_);
    }
    QuietOutput(const QuietOutput&) = delete;
    QuietOutput& operator=(const QuietOutput&) = delete;

private:
    int saved_ = -1;
};

class ListIndexTest : public testing_support::ScratchTest {
protected:
    static constexpr int kLists = 3;
    std::string list_of(char board, int list) const {
        return std::string(1, board) + std::to_string(list) + "\\FILES.BBS";
    }
    std::string file_of(char board, int list) const {
        return std::string(1, board) + std::to_string(list) + "/FILES.BBS";
    }

    // Writes the same bytes to the list on both boards: in place, or as a new file renamed over
    // it, from this process or from another one. The lists are aged most of the time.
    void change_both(int list, const std::string& bytes, bool in_place, bool by_child,
                     bool aged, long& serial) {
        auto write = [&](char board) {
            const std::string path = file_of(board, list);
            if (in_place) {
                int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
                if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) !=
                                  static_cast<ssize_t>(bytes.size()))
                    return false;
                return ::close(fd) == 0;
            }
            const std::string fresh = path + ".new";
            put(fresh, bytes);
            return ::rename(fresh.c_str(), path.c_str()) == 0;
        };
        if (by_child) {
            pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) ::_exit(write('A') && write('B') ? 0 : 1);
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        } else {
            ASSERT_TRUE(write('A') && write('B'));
        }
        if (!aged) return;
        age(file_of('A', list), serial);
        // Both boards have their own times; only their contents are compared.
        age(file_of('B', list), serial);
    }
};

TEST_F(ListIndexTest, FindsWhatReadingFromTheFirstLineFinds) {
    const CounterFormat format = make_counter_format('[', "]", 2, "Geen beschrijving");
    std::mt19937 random(20261224);
    long serial = 0;
    for (int list = 0; list < kLists; ++list)
        change_both(list, random_list(random), false, false, true, serial);

    ListSession run;  // the run's own session, with its indexes
    DownloadTarget target;
    int through_index = 0;
    for (int download = 0; download < 3000; ++download) {
        const int list = static_cast<int>(random() % kLists);
        const std::string key = random() % 10 == 0 ? "NIETS.ZIP" : pick_name(random);
        SCOPED_TRACE("download " + std::to_string(download) + " of " + key + " in list " +
                     std::to_string(list));

        run.aim(list_of('A', list).substr(0, 3) + key, target);
        const EntryAnswer result = find_entry(run, target);
        // Found through the index: its line read as soon as the list was locked.
        through_index += result && result.entry->vouched;
        Found got;
        if (result) got = {true, result.entry->line, result.entry->offset, result.entry->end};
        const Found want = read_from_first_line(list_of('A', list), key);
        EXPECT_EQ(got.found, want.found);
        EXPECT_EQ(shown(got.line), shown(want.line));
        EXPECT_EQ(got.offset, want.offset);
        EXPECT_TRUE(got.end == want.end);
        CountResult counted = CountResult::not_counted;
        {
            QuietOutput quiet;
            if (result) counted = bump_counter(run, *result.entry, target, format);
            // The list stays locked for the next download now and then, as in a run where
            // downloads in one list follow each other.
            if (random() % 2 == 0) run.let_go();
            // The same download with a session that has never seen a list.
            ListSession fresh;
            DownloadTarget fresh_target;
            fresh.aim(list_of('B', list).substr(0, 3) + key, fresh_target);
            count_download(fresh, fresh_target, format);
        }
        EXPECT_NE(counted, CountResult::list_changed);
        for (int l = 0; l < kLists; ++l)
            ASSERT_EQ(shown(bytes_of(file_of('A', l))), shown(bytes_of(file_of('B', l))))
                << "list " << l;

        if (random() % 25 == 0) {
            const int target = static_cast<int>(random() % kLists);
            change_both(target, changed(bytes_of(file_of('A', target)), random),
                        random() % 2 == 0, random() % 2 == 0, random() % 4 != 0, serial);
        }
    }
    // The index must have been used, or nothing was compared.
    EXPECT_GT(through_index, 1000);
}

// A name without a directory is counted in the first listed directory whose list holds it,
// also when lists appear, go, gain or lose the name between searches: the run that remembers
// missing lists and indexed ones does what a run that looks afresh each time does.
TEST_F(ListIndexTest, RequestPathSearchesFollowTheChanges) {
    const CounterFormat format = make_counter_format('[', "]", 2, "Geen beschrijving");
    std::mt19937 random(20261225);
    long serial = 0;
    constexpr int kDirectories = 8;
    std::string paths[2];
    for (int d = 0; d < kDirectories; ++d) {
        for (char board : {'A', 'B'}) {
            std::filesystem::create_directories(std::string(1, board) + std::to_string(d));
            paths[board - 'A'] += "Request path      : " + std::string(1, board) +
                                  std::to_string(d) + "\\\r\n";
        }
        if (d % 3 != 2) change_both(d, random_list(random), false, false, true, serial);
    }
    put("PATHSA.LST", paths[0]);
    put("PATHSB.LST", paths[1]);
    for (int d = 0; d < kDirectories; ++d)
        for (char board : {'A', 'B'}) {
            std::string directory = std::string(1, board) + std::to_string(d);
            age(directory, serial);
        }

    ListSession run;
    DownloadTarget target;
    ScanReport report(false);
    ScanContext kept{format, "PATHSA.LST", run, report, target};
    for (int search = 0; search < 1500; ++search) {
        const std::string name = random() % 8 == 0 ? "NIETS.ZIP" : pick_name(random);
        SCOPED_TRACE("search " + std::to_string(search) + " for " + name);
        {
            QuietOutput quiet;
            std::string piece = "Z-SEND/32: " + name + " 9600 bps\n";
            const SearchResult kept_result = search_request_paths(piece, 11, kept);
            ASSERT_NE(kept_result, SearchResult::list_missing);
            ListSession fresh;
            DownloadTarget fresh_target;
            ScanReport fresh_report(false);
            ScanContext afresh{format, "PATHSB.LST", fresh, fresh_report, fresh_target};
            piece = "Z-SEND/32: " + name + " 9600 bps\n";
            EXPECT_EQ(search_request_paths(piece, 11, afresh), kept_result);
        }
        for (int d = 0; d < kDirectories; ++d)
            ASSERT_EQ(shown(bytes_of(file_of('A', d))), shown(bytes_of(file_of('B', d))))
                << "directory " << d;

        if (random() % 10 != 0) continue;
        const int d = static_cast<int>(random() % kDirectories);
        const bool present = std::filesystem::exists(file_of('A', d));
        if (present && random() % 4 == 0) {
            // The list goes; its directory may be aged again at once.
            std::filesystem::remove(file_of('A', d));
            std::filesystem::remove(file_of('B', d));
        } else {
            const std::string bytes =
                present ? changed(bytes_of(file_of('A', d)), random) : random_list(random);
            change_both(d, bytes, present && random() % 2 == 0, random() % 2 == 0,
                        random() % 4 != 0, serial);
        }
        if (random() % 2 == 0)
            for (char board : {'A', 'B'}) age(std::string(1, board) + std::to_string(d), serial);
    }
}

// An index that does not fit the run's budget is not made: that list is read from its first
// line at each lookup, and every lookup still finds what reading finds.
TEST_F(ListIndexTest, AListWhoseIndexDoesNotFitIsReadAsAWhole) {
    long serial = 0;
    for (int list = 0; list < 2; ++list) {
        std::string bytes;
        for (int i = 0; i < 1000; ++i) bytes += "F" + std::to_string(1000 + i) + ".ZIP     [01] x\r\n";
        put(file_of('A', list), bytes);
        age(file_of('A', list), serial);
    }
    ListSession run(ListIndexes(64 * 1024));  // room for the first list's index only
    DownloadTarget target;
    for (int round = 0; round < 3; ++round)
        for (int list = 0; list < 2; ++list)
            for (const char* key : {"F1000.ZIP", "F1999.ZIP", "f1500.zip", "F2000.ZIP"}) {
                run.aim(list_of('A', list).substr(0, 3) + key, target);
                Found got;
                if (const EntryAnswer found = find_entry(run, target))
                    got = {true, found.entry->line, found.entry->offset, found.entry->end};
                run.let_go();
                EXPECT_TRUE(got == read_from_first_line(list_of('A', list), key)) << key;
            }
    const auto first = host::path_state(file_of('A', 0));
    const auto second = host::path_state(file_of('A', 1));
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(run.indexes().current(file_of('A', 0), *first));
    EXPECT_FALSE(run.indexes().current(file_of('A', 1), *second));
}

// An entry whose first piece is not among the first 200000 pieces is not found either way; the
// last one within them is.
TEST_F(ListIndexTest, OnlyTheFirstPiecesAreIndexed) {
    std::string list;
    for (long i = 0; i < kMaxListLines - 2; ++i) list += "\r\n";
    list += "LAST.ZIP     [01] de laatste\r\n";  // piece 199998
    list += std::string(600, 'x') + "\r\n";      // pieces 199999 and 200000
    list += "OVER.ZIP     [01] te ver\r\n";
    put("L/FILES.BBS", list);
    long serial = 0;
    age("L/FILES.BBS", serial);

    ListSession run;
    DownloadTarget target;
    for (int round = 0; round < 2; ++round) {
        run.aim("L\\LAST.ZIP", target);
        const EntryAnswer last = find_entry(run, target);
        ASSERT_TRUE(last);
        EXPECT_EQ(last.entry->offset, 2 * (kMaxListLines - 2));
        run.let_go();
        run.aim("L\\OVER.ZIP", target);
        const EntryAnswer over = find_entry(run, target);
        EXPECT_FALSE(over);
        EXPECT_EQ(over.miss, Miss::not_in_list);
        run.let_go();
        // The second round goes through the index the first one made.
        const std::optional<host::FileState> state = host::path_state("L/FILES.BBS");
        ASSERT_TRUE(state && run.indexes().current("L/FILES.BBS", *state));
    }
}

// The list paths composed once per directory are those the split of each path gives, in any
// order of directories, also when one directory follows itself or differs only in case.
TEST(ListPlaces, TheSameAsTheSplitOfEachPath) {
    const std::string_view paths[] = {
        "C:\\FILES\\UPLOAD\\GAME.ZIP", "C:\\FILES\\UPLOAD\\OTHER.ZIP", "c:\\files\\upload\\GAME.ZIP",
        "GAME.ZIP", "C:GAME.ZIP", "D:\\OLD.DIR\\README", "\\DIR\\.PROFILE", "/pub/file.tar.gz",
        "C:/FILES\\UP/GAME.ZIP", "FILES\\", "C:", "", "1:GAME.ZIP", "X", "MY GAME.Z P",
        "DOOM.ZIP 1.2 MB", "C:\\FILES\\TOOLS.EXE\r\n", "UP\\DOOM.ZIP 12/05", "C:\\File Areas\\X.ZIP",
        "C:\\FILES\\UPLOAD\\GAME.ZIP", "C:", "C:\\", "C:A\\B", "a:b", "\\", ":X", "\\:X", "/:A/B.ZIP",
        "C:\\UP\\GAME.ZIP\tmore", "C:\\UP\\ \\X",
    };
    ListSession session;
    DownloadTarget target;
    for (int round = 0; round < 2; ++round) {
        for (std::string_view path : paths) {
            SCOPED_TRACE(testing::Message() << "path '" << path << "'");
            session.aim(path, target);
            PathParts parts = split_path(path);
            EXPECT_EQ(target.key, name_key(parts.name + parts.extension));
            EXPECT_EQ(target.list_path, make_path(parts.drive, parts.directory, "FILES", ".BBS"));
            EXPECT_EQ(target.backup_path, make_path(parts.drive, parts.directory, "FILES", ".BAK"));
        }
    }
}

}  // namespace
}  // namespace marvolen
