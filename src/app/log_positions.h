// marvolen.pos: how far each log has been counted by runs with --once, so that no download
// line is counted twice however often the nightly job runs. One line a log, plain text:
//   <volume> <file> <offset> <hash> <log name>
// the log's identity (two hex numbers), how far it was counted (bytes on disk), a hash of every
// byte before that point, and the log's name as the configuration gives it. The file is locked
// for the whole run, so that runs with --once on one board take turns.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "logscan/log_scanner.h"
#include "text/text_reader.h"

namespace marvolen {

inline constexpr const char* kPositionsFile = "marvolen.pos";

enum class PositionsStatus { ready, locked, failed };

class LogPositions : public ScanProgress {
public:
    LogPositions() = default;
    LogPositions(const LogPositions&) = delete;
    LogPositions& operator=(const LogPositions&) = delete;
    ~LogPositions() override;

    // Locks and reads the file; a dry run only reads it, and writes nothing ever.
    PositionsStatus open(bool dry_run);

    // Where the scan of `log` (just opened) begins: behind what was counted of it, when it is
    // still the same file, at least as long, with the same bytes before that point; else at
    // its start. Writes the log's line, so that the scan can keep it up to date in place.
    std::int64_t begin(const std::string& log_name, TextReader& log);
    void counted_up_to(std::int64_t offset) override;
    // The whole file written anew, synced and put in place.
    bool finish();

private:
    struct Record {
        std::uint64_t volume = 0;
        std::uint64_t file = 0;
        std::int64_t offset = 0;
        std::uint64_t hash = 0;
    };

    bool parse(const std::string& text);
    std::string text() const;
    bool write_whole();
    bool hash_up_to(std::int64_t offset);
    std::int64_t record_offset(const std::string& log_name) const;

    int fd_ = -1;
    std::string host_path_;
    bool dry_run_ = false;
    std::map<std::string, Record> records_;
    std::string current_;           // the log being scanned
    TextReader* log_ = nullptr;
    std::uint64_t hash_ = 0;        // of the log's bytes before hashed_up_to_
    std::int64_t hashed_up_to_ = 0;
};

}  // namespace marvolen
