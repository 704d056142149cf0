// marvolen.pos: how far each log has been counted by runs with --once, so that no download
// line is counted twice however often the nightly job runs. One line a log, plain text:
//   <volume> <file> <offset> <hash> <log name>
// the log's identity (two hex numbers), how far it was counted (bytes on disk), a hash of every
// byte before that point, and the log's name as the configuration last gave it. A log is known
// by its identity: two names of one file are one log, and a new spelling of a known file goes
// on where it was. The file is locked for the whole run, so that runs with --once on one board
// take turns.
//
// Every record the run needs is in the file, in its final place, before the first download is
// counted; the run then writes each log's offset and hash in place behind every piece, so that
// a run killed at any moment counts at most the download in hand again.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "logscan/log_scanner.h"
#include "text/text_reader.h"

namespace marvolen {

inline constexpr const char* kPositionsFile = "marvolen.pos";
// A larger file is no state of this program's: it counts as damaged.
inline constexpr std::int64_t kMaxPositionsSize = 1024 * 1024;

enum class PositionsStatus { ready, locked, failed };

// One file the run reads for a log, in order: the rest of the log's old file when the log was
// moved aside (rotated) since the last run, then the log itself.
struct LogReading {
    std::string name;  // printed before its downloads
    TextReader* reader = nullptr;
    std::size_t record = 0;
    bool old_file = false;
    bool verified = true;  // false: its first bytes could not be read to check the record
};

class LogPositions : public ScanProgress, private RawFollower {
public:
    LogPositions() = default;
    LogPositions(const LogPositions&) = delete;
    LogPositions& operator=(const LogPositions&) = delete;
    ~LogPositions() override;

    // Locks and reads the file; a dry run only reads it, and writes nothing ever.
    PositionsStatus open(bool dry_run);

    // Settles what is read for each of the run's logs (opened, or closed when missing): where a
    // log goes on, the old file of a rotated log, a log that is another one under a second
    // name. The records are then written in their final layout. False when they could not be;
    // a dry run, which writes nothing, fails where the real run's write would.
    bool prepare(const std::vector<std::string>& names, std::vector<TextReader>& logs);
    // An earlier log of the run that is the same file as log `log`.
    std::optional<std::size_t> same_file_as(std::size_t log) const { return same_file_[log]; }
    const std::vector<LogReading>& readings(std::size_t log) const { return readings_[log]; }

    // The reader put where the count goes on, and followed from there; false when it cannot
    // be (nothing is counted of it then).
    bool begin(const LogReading& reading);
    bool counted_up_to(std::int64_t offset) override;
    // How far the reading in hand is counted.
    std::int64_t counted() const { return records_[current_].offset; }
    // The reading in hand, an old file, was read to its end: its record is not needed again.
    void read_to_end();
    // The file written anew when its layout changed, else synced; false when that failed.
    bool finish();

private:
    struct Record {
        std::uint64_t volume = 0;
        std::uint64_t file = 0;
        std::int64_t offset = 0;
        std::uint64_t hash = 0;
        std::string name;
        bool dropped = false;  // not written again
        std::int64_t at = -1;  // where its offset stands in the file on disk
    };

    void passed(const char* bytes, std::size_t size) override;
    bool parse(const std::string& text);
    std::string text(std::vector<std::int64_t>* places) const;
    bool write_whole();
    bool layout_on_disk();
    std::size_t record_for(const host::FileState& state, const std::string& name);
    bool check_record(Record& record, TextReader& log, std::int64_t size);
    void find_old_files(std::size_t log, const std::string& name, TextReader& log_reader,
                        const std::vector<std::optional<host::FileState>>& states);

    int fd_ = -1;
    std::string host_path_;
    bool dry_run_ = false;
    std::string on_disk_;  // the text as read, when it was sound
    bool whole_needed_ = false;
    std::vector<Record> records_;
    std::vector<std::vector<LogReading>> readings_;
    std::vector<std::optional<std::size_t>> same_file_;
    std::deque<TextReader> old_files_;
    TextReader* log_ = nullptr;  // the reader of the reading in hand
    std::size_t current_ = 0;    // its record
    std::uint64_t hash_ = 0;       // of the bytes before hashed_to_
    std::int64_t hashed_to_ = 0;
    // Bytes the reader has passed beyond hashed_to_: it reads a long line ahead to its end, so
    // it may pass bytes before they are counted.
    std::string pending_;
    std::size_t pending_at_ = 0;   // the first byte of pending_ not hashed yet
    bool hashing_through_ = false;  // in counted_up_to: what the reader tells is counted
};

}  // namespace marvolen
