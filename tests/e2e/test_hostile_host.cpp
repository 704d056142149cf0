// What the host puts in a run's way: a list that belongs to another account and carries
// extended attributes and an access list, a stale FILES.BAK that is a link, a second name of
// another file or root's, and paths that try to leave their drive or the current directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "board.h"
#include "file_tree.h"
#include "harness.h"
#include "process.h"
#include "scratch_dir.h"
#include "text/messages.h"

namespace fs = std::filesystem;
namespace board = e2e::board;
namespace messages = marvolen::messages;

namespace {

constexpr int kBoardUid = 12345;  // the board's own account, known to no password file
constexpr int kBoardGid = 12346;
constexpr int kGuestUid = 12347;  // named in the list's access list

const std::string kList = board::list_path(0);
const std::string kBackup = board::backup_path(0);

struct Mode {
    std::string name;
    std::vector<std::string> args;
    std::string field;  // of every entry before the run
};

// Each rewrites the list: `all` and `strip` every entry, the log mode to insert a first counter.
const Mode kRewrites[] = {
    {"all", {"all"}, ""},
    {"strip", {"strip"}, "[05] "},
    {"a first counter inserted", {}, ""},
};

e2e::FileTree board_for(const Mode& mode) {
    return {{"marvolen.ctl", board::settings()},
            {"AREAS.LST", board::area_list(1)},
            {"LOG.TXT", board::sent_line(0, 7)},
            {kList, board::list_text(0, 30, mode.field)}};
}

// The run in a fresh directory with nothing in its way: what the others must leave and print.
e2e::Finished plain_run(const Mode& mode, std::string& list_after) {
    e2e::ScratchDir dir("marvolen-plain");
    e2e::write_tree(dir.path(), board_for(mode));
    e2e::Finished end = e2e::Process(e2e::Launch{dir.path(), mode.args, {}}).finish();
    list_after = e2e::read_file(dir.path() / kList);
    return end;
}

struct stat stat_of(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) ADD_FAILURE() << "no " << path;
    return st;
}

// Every extended attribute of the file, access lists included, by name.
std::map<std::string, std::string> attributes_of(const fs::path& path) {
    std::map<std::string, std::string> found;
    ssize_t size = ::listxattr(path.c_str(), nullptr, 0);
    if (size <= 0) return found;
    std::string names(static_cast<std::size_t>(size), '\0');
    size = ::listxattr(path.c_str(), names.data(), names.size());
    names.resize(static_cast<std::size_t>(std::max<ssize_t>(size, 0)));
    for (std::size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
        const char* name = names.c_str() + at;
        std::string value(256, '\0');
        ssize_t length = ::getxattr(path.c_str(), name, value.data(), value.size());
        value.resize(static_cast<std::size_t>(std::max<ssize_t>(length, 0)));
        found[name] = value;
    }
    return found;
}

void put_le(std::string& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xff);
}

// An access list in the form the kernel keeps it (version 2, then tag, permissions and id per
// entry, in the order of the tags): the owner rw, the guest rw, the group r, the mask rw.
std::string access_list() {
    constexpr std::uint32_t kAnyone = 0xffffffff;
    std::string bytes;
    put_le(bytes, 2, 4);
    const std::uint32_t entries[][3] = {
        {0x01, 6, kAnyone}, {0x02, 6, kGuestUid}, {0x04, 4, kAnyone}, {0x10, 6, kAnyone},
        {0x20, 0, kAnyone}};
    for (const auto& entry : entries) {
        put_le(bytes, entry[0], 2);
        put_le(bytes, entry[1], 2);
        put_le(bytes, entry[2], 4);
    }
    return bytes;
}

// Gives the board to its own account, as a board's files are.
void give_to_board(const fs::path& dir) {
    ASSERT_EQ(::chown(dir.c_str(), kBoardUid, kBoardGid), 0);
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        ASSERT_EQ(::lchown(entry.path().c_str(), kBoardUid, kBoardGid), 0);
}

// Run as root (as the example service runs it), a rewrite keeps the list the board's: its
// owner, group and bits, its extended attributes and its access list; and the board's own
// account can go on counting in it.
TEST(HostileHost, ARewriteByRootKeepsTheListTheBoards) {
    if (e2e::posix_only_test()) GTEST_SKIP() << "owners and attributes of POSIX files";
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give the list to another account";
    for (const Mode& mode : kRewrites) {
        SCOPED_TRACE(mode.name);
        std::string want_list;
        const e2e::Finished want = plain_run(mode, want_list);

        e2e::ScratchDir dir("marvolen-owner");
        e2e::write_tree(dir.path(), board_for(mode));
        give_to_board(dir.path());
        const fs::path list = dir.path() / kList;
        ASSERT_EQ(::chmod(list.c_str(), 0640), 0);
        bool attributes = ::setxattr(list.c_str(), "user.x", "1", 1, 0) == 0;
        const std::string acl = access_list();
        attributes = attributes && ::setxattr(list.c_str(), "system.posix_acl_access", acl.data(),
                                              acl.size(), 0) == 0;
        if (!attributes)
            std::printf("[ owner ] the file system keeps no extended attributes or access "
                        "lists here (%s); only owner and bits are checked\n", std::strerror(errno));
        const struct stat before = stat_of(list);
        const auto attributes_before = attributes_of(list);

        e2e::Finished end = e2e::Process(e2e::Launch{dir.path(), mode.args, {}}).finish();
        EXPECT_EQ(end.exit_code, 0);
        EXPECT_EQ(end.out, want.out);
        EXPECT_EQ(end.err, "");
        EXPECT_EQ(e2e::read_file(list), want_list);
        const struct stat after = stat_of(list);
        EXPECT_NE(after.st_ino, before.st_ino) << "the list was not rewritten";
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
        if (attributes) {
            EXPECT_EQ(attributes_of(list), attributes_before);
            EXPECT_EQ(attributes_of(list).count("system.posix_acl_access"), 1u);
        }
        EXPECT_FALSE(fs::exists(dir.path() / kBackup));

        // The board's account counts in the list root rewrote.
        e2e::Launch as_board{dir.path(), {}, {}};
        as_board.uid = kBoardUid;
        e2e::Finished counted = e2e::Process(as_board).finish();
        EXPECT_EQ(counted.exit_code, 0) << counted.err;
        EXPECT_NE(counted.out.find(board::entry_name(7)), std::string::npos)
            << "the board's account counted nothing: " << counted.out;
    }
}

struct Stale {
    std::string name;
    // Puts the stale FILES.BAK in place, in the board's directory `dir`.
    void (*lay)(const fs::path& dir);
    bool needs_root = false;
    bool posix_only = false;
};

const std::string kOther = "OTHER.TXT";  // a file of the board's that is no list
const std::string kOtherBytes = "Dit bestand blijft zoals het is\r\n";

const Stale kStales[] = {
    {"a second name of another file",
     [](const fs::path& dir) { fs::create_hard_link(dir / kOther, dir / kBackup); }},
    {"a symbolic link to another file",
     [](const fs::path& dir) { fs::create_symlink(fs::absolute(dir / kOther), dir / kBackup); },
     false, true},
    {"a symbolic link to nowhere",
     [](const fs::path& dir) { fs::create_symlink(dir / "NOWHERE.TXT", dir / kBackup); }, false,
     true},
    {"a read-only file of another account",
     [](const fs::path& dir) {
         e2e::write_file(dir / kBackup, "half a copy\r\n");
         fs::permissions(dir / kBackup, fs::perms::owner_read, fs::perm_options::replace);
         if (::chown((dir / kBackup).c_str(), kGuestUid, kGuestUid) != 0)
             ADD_FAILURE() << "chown";
     },
     true, true},
};

// A FILES.BAK left behind is removed, never written through: whatever it was a name of stays
// as it was, and the run goes on as if it had not been there.
TEST(HostileHost, AStaleCopyIsRemovedNotWrittenThrough) {
    for (const Stale& stale : kStales) {
        for (const Mode& mode : kRewrites) {
            SCOPED_TRACE(stale.name + ", " + mode.name);
            if (stale.needs_root && ::geteuid() != 0) continue;
            if (stale.posix_only && e2e::wine_mode()) continue;
            std::string want_list;
            const e2e::Finished want = plain_run(mode, want_list);

            e2e::ScratchDir dir("marvolen-stale");
            e2e::FileTree tree = board_for(mode);
            tree[kOther] = kOtherBytes;
            e2e::write_tree(dir.path(), tree);
            stale.lay(dir.path());

            e2e::Finished end = e2e::Process(e2e::Launch{dir.path(), mode.args, {}}).finish();
            EXPECT_EQ(end.exit_code, 0);
            EXPECT_EQ(end.out, want.out);
            EXPECT_EQ(end.err, "");
            EXPECT_EQ(e2e::read_file(dir.path() / kList), want_list);
            EXPECT_EQ(e2e::read_file(dir.path() / kOther), kOtherBytes);
            EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path() / kBackup)));
            EXPECT_FALSE(fs::exists(dir.path() / "NOWHERE.TXT"));
        }
    }
}

// The board's own account, in its own directory, is not stopped by a FILES.BAK that root left
// there: it removes it (the directory is the account's) and makes its own.
TEST(HostileHost, TheBoardsAccountGetsPastRootsStaleCopy) {
    if (e2e::posix_only_test()) GTEST_SKIP() << "accounts of a POSIX host";
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run as a second account";
    for (const Mode& mode : kRewrites) {
        SCOPED_TRACE(mode.name);
        std::string want_list;
        const e2e::Finished want = plain_run(mode, want_list);

        e2e::ScratchDir dir("marvolen-account");
        e2e::write_tree(dir.path(), board_for(mode));
        give_to_board(dir.path());
        e2e::write_file(dir.path() / kBackup, "root's copy\r\n");  // root's, 0644

        e2e::Launch launch{dir.path(), mode.args, {}};
        launch.uid = kBoardUid;
        e2e::Finished end = e2e::Process(launch).finish();
        EXPECT_EQ(end.exit_code, 0);
        EXPECT_EQ(end.out, want.out);
        EXPECT_EQ(end.err, "");
        EXPECT_EQ(e2e::read_file(dir.path() / kList), want_list);
        EXPECT_FALSE(fs::exists(dir.path() / kBackup));
        EXPECT_EQ(stat_of(dir.path() / kList).st_uid, static_cast<uid_t>(kBoardUid));
    }
}

// While the copy of a list is written, no one may read it who may not read the list: FILES.BAK
// has the list's bits (and owner) from the start. Seen from the pause before the rename.
TEST(HostileHost, TheCopyHasTheListsBitsWhileItIsWritten) {
    if (e2e::posix_only_test()) GTEST_SKIP() << "permission bits of POSIX files";
    for (unsigned bits : {0600u, 0640u, 0604u}) {
        for (const Mode& mode : kRewrites) {
            SCOPED_TRACE(mode.name + ", bits 0" + std::to_string(bits >> 6) +
                         std::to_string((bits >> 3) & 7) + std::to_string(bits & 7));
            e2e::ScratchDir dir("marvolen-bits");
            e2e::write_tree(dir.path(), board_for(mode));
            const fs::path list = dir.path() / kList;
            ASSERT_EQ(::chmod(list.c_str(), bits), 0);
            const bool root = ::geteuid() == 0;
            if (root) {
                ASSERT_EQ(::chown(list.c_str(), kBoardUid, kBoardGid), 0);
            }

            e2e::Launch launch{dir.path(), mode.args, {}};
            e2e::Pause pause(dir.path(), "replace:1");
            pause.add_to(launch);
            e2e::Process run(launch);
            ASSERT_TRUE(pause.reached());
            const struct stat copy = stat_of(dir.path() / kBackup);
            EXPECT_EQ(copy.st_mode & 07777, bits);
            if (root) {
                EXPECT_EQ(copy.st_uid, static_cast<uid_t>(kBoardUid));
                EXPECT_EQ(copy.st_gid, static_cast<gid_t>(kBoardGid));
            }
            pause.release();
            EXPECT_EQ(run.finish().exit_code, 0);
            EXPECT_EQ(stat_of(list).st_mode & 07777, bits);
        }
    }
}

// Paths that climb: `..` stops at the root of its drive, as on DOS, and a path without a drive
// is below the current directory, with a backslash in front or not. Drive C: is the folder
// "drive" of the case; "outside" stands next to it and must never change.
std::string x_list(std::string_view where, std::string_view field = "") {
    return e2e::dos({"X.ZIP        " + std::string(field) + "X in " + std::string(where),
                     "Y.ZIP        " + std::string(field) + "Y in " + std::string(where)});
}

e2e::Case climbing_case(std::string name) {
    e2e::Case c;
    c.name = std::move(name);
    c.env = {{"MARVOLEN_DRIVE_C", "@DIR@/drive"}};
    c.files = {{"marvolen.ctl", board::settings()},
               {"drive/FILES.BBS", x_list("the root of C:")},
               {"drive/outside/FILES.BBS", x_list("C:\\outside")},
               {"outside/FILES.BBS", x_list("outside")},
               {"srv/FILES.BBS", x_list("srv")}};
    return c;
}

std::string counted(std::string_view letter, std::string_view where, std::string_view count) {
    return std::string(letter) + ".ZIP        [" + std::string(count) + "] " + std::string(letter) +
           " in " + std::string(where) + "\n";
}

TEST(Paths, NoPathLeavesItsDriveOrTheCurrentDirectory) {
    {
        e2e::Case c = climbing_case("the log");
        c.files["LOG.TXT"] = e2e::dos({
            "12:00 Sent C:\\..\\..\\outside\\X.ZIP",
            "12:00 Sent C:\\outside\\..\\..\\..\\outside\\X.ZIP",
            "12:00 Sent C:..\\..\\X.ZIP",
            "12:00 Sent \\srv\\X.ZIP",
            "12:00 Sent \\..\\srv\\Y.ZIP",
        });
        c.expected_stdout = e2e::kBanner + messages::reading_log("LOG.TXT") +
                            counted("X", "C:\\outside", "01") + counted("X", "C:\\outside", "02") +
                            counted("X", "the root of C:", "01") + counted("X", "srv", "01") +
                            counted("Y", "srv", "01") + "\n\n";
        c.changed = {
            {"drive/outside/FILES.BBS",
             e2e::dos({"X.ZIP        [02] X in C:\\outside", "Y.ZIP        Y in C:\\outside"})},
            {"drive/FILES.BBS",
             e2e::dos({"X.ZIP        [01] X in the root of C:",
                       "Y.ZIP        Y in the root of C:"})},
            {"srv/FILES.BBS", x_list("srv", "[01] ")},
        };
        e2e::expect_case(c);
    }
    {
        e2e::Case c = climbing_case("the area list");
        c.args = {"all"};
        c.files["AREAS.LST"] = e2e::dos({"C:\\..\\..\\outside\\ Buiten?", "\\srv\\", "C:..\\"});
        c.expected_stdout = e2e::kBanner + std::string(messages::kAllHeader) +
                            "\nC:\\..\\..\\outside\\FILES.BBS\n\\srv\\FILES.BBS\nC:..\\FILES.BBS\n";
        c.changed = {{"drive/outside/FILES.BBS", x_list("C:\\outside", "[00] ")},
                     {"srv/FILES.BBS", x_list("srv", "[00] ")},
                     {"drive/FILES.BBS", x_list("the root of C:", "[00] ")}};
        e2e::expect_case(c);
    }
    {
        e2e::Case c = climbing_case("the request-path list");
        c.files["PATHS.LST"] = e2e::dos({"Request path      : C:\\..\\..\\outside\\",
                                         "Request path      : \\..\\srv\\"});
        c.files["LOG.TXT"] = e2e::dos({"02:10:20 Z-SEND/32: Y.ZIP 48211 bps"});
        c.files["drive/outside/FILES.BBS"] = e2e::dos({"X.ZIP        X in C:\\outside"});
        c.expected_stdout =
            e2e::kBanner + messages::reading_log("LOG.TXT") + counted("Y", "srv", "01") + "\n\n";
        c.changed = {{"srv/FILES.BBS",
                      e2e::dos({"X.ZIP        X in srv", "Y.ZIP        [01] Y in srv"})}};
        e2e::expect_case(c);
    }
}

// Without a drive, `..` and a backslash in front stop at the current directory: the lists
// above it never change, whatever the log, the area list or the request-path list say.
TEST(Paths, ADrivelessPathStaysBelowTheCurrentDirectory) {
    e2e::ScratchDir scratch("marvolen-climb");
    const fs::path above = scratch.path();
    const fs::path here = above / "board";
    const e2e::FileTree outside{{"FILES.BBS", x_list("above")},
                                {"outside/FILES.BBS", x_list("above/outside")},
                                {"srv/FILES.BBS", x_list("above/srv")}};
    e2e::write_tree(above, outside);
    e2e::write_tree(here, {{"marvolen.ctl", board::settings()},
                           {"FILES.BBS", x_list("here")},
                           {"outside/FILES.BBS", x_list("here/outside")},
                           {"srv/FILES.BBS", x_list("here/srv")},
                           {"LOG.TXT", e2e::dos({
                                           "12:00 Sent ..\\outside\\X.ZIP",
                                           "12:00 Sent ..\\..\\X.ZIP",
                                           "12:00 Sent \\srv\\X.ZIP",
                                           "12:00 Sent \\..\\..\\srv\\X.ZIP",
                                           "02:10:20 Z-SEND/32: Y.ZIP 48211 bps",
                                       })},
                           {"PATHS.LST", e2e::dos({"Request path      : ..\\..\\outside\\"})},
                           {"AREAS.LST", e2e::dos({"..\\outside\\", "\\..\\srv\\", "..\\..\\"})}});

    e2e::Finished log = e2e::Process(e2e::Launch{here, {}, {}}).finish();
    EXPECT_EQ(log.exit_code, 0);
    EXPECT_EQ(log.err, "");
    EXPECT_EQ(log.out, e2e::kBanner + messages::reading_log("LOG.TXT") +
                           counted("X", "here/outside", "01") + counted("X", "here", "01") +
                           counted("X", "here/srv", "01") + counted("X", "here/srv", "02") +
                           counted("Y", "here/outside", "01") + "\n\n");
    e2e::Finished all = e2e::Process(e2e::Launch{here, {"all"}, {}}).finish();
    EXPECT_EQ(all.exit_code, 0);
    EXPECT_EQ(all.err, "");

    EXPECT_EQ(e2e::read_file(here / "outside/FILES.BBS"),
              e2e::dos({"X.ZIP        [01] X in here/outside",
                        "Y.ZIP        [01] Y in here/outside"}));
    EXPECT_EQ(e2e::read_file(here / "FILES.BBS"),
              e2e::dos({"X.ZIP        [01] X in here", "Y.ZIP        [00] Y in here"}));
    EXPECT_EQ(e2e::read_file(here / "srv/FILES.BBS"),
              e2e::dos({"X.ZIP        [02] X in here/srv", "Y.ZIP        [00] Y in here/srv"}));
    for (const auto& [path, bytes] : outside)
        EXPECT_EQ(e2e::read_file(above / path), bytes) << path << " is outside the board";
}

}  // namespace
