// The journals marvolen writes with --journal, read for a period: every line a download, its
// file named by the list it was counted in and its DOS path. The tally keeps one count for
// each spelling of list and file it meets, so that it takes memory by the files, not by the
// lines, however long the journals are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace marvolen {

// The days a report covers, "YYYY-MM-DD" in UTC, both included; an empty end is open.
struct ReportPeriod {
    std::string since;
    std::string until;
};

// The fields of a journal line that the report goes by, unquoted.
struct JournalLine {
    std::string_view time;
    std::string_view file;  // the file's DOS path as it was looked up
    std::string_view list;  // the DOS path of the list it was counted in
};

// The fields of one line (without its line end), or false for a line that is no line of a
// journal: not seven fields, no time of the form "2027-01-01T21:05:11Z", an offset or count
// that is no number, a way of counting other than "in place" and "inserted", no file or no
// list. `scratch` holds the unquoted fields when there are quotes.
bool parse_journal_line(std::string_view text, std::string& scratch, JournalLine& line);

class JournalTally {
public:
    explicit JournalTally(ReportPeriod period) : period_(std::move(period)) {}

    // Takes the bytes of a journal as they come, in pieces of any size.
    void add(std::string_view bytes);
    // The end of one journal: a last line without its line end counts too.
    void end_of_journal();

    // Every spelling of list and file met in the period, with its downloads.
    void for_each(const std::function<void(std::string_view list, std::string_view file,
                                           std::uint64_t downloads)>& visit) const;
    // Lines that were no journal lines (the header line and empty lines aside).
    std::uint64_t damaged() const { return damaged_; }

private:
    // A spelling of file and list, its key: "FILE,LIST" as a line without quotes has them
    // (neither holds a comma then), or, from a line with quotes, "\0FILE\0LIST". The keys
    // stand one behind the other in keys_; a slot of the open-addressed table holds all else,
    // so that a line costs a look at its slot and at its key.
    struct Slot {
        std::uint64_t hash = 0;  // 0: an empty slot
        std::uint64_t downloads = 0;
        std::uint32_t key_at = 0;
        std::uint32_t key_size = 0;
    };

    void take_line(std::string_view text);
    bool take_plain_line(std::string_view text, const std::size_t (&commas)[6]);
    void take_lines(std::string_view bytes);
    bool in_period(std::string_view time);
    void count(std::string_view key, std::uint64_t hash);
    // The keys of plain lines wait a few lines before they are counted, while their slots and
    // then their keys' bytes are fetched ahead: the table is larger than the caches.
    void count_soon(std::string_view key);
    void count_waiting();
    void grow();

    ReportPeriod period_;
    std::vector<Slot> slots_;
    std::size_t used_ = 0;
    std::string keys_;
    static constexpr std::size_t kWaiting = 16;  // a power of 2
    struct Waiting {
        std::string_view key;
        std::uint64_t hash;
    };
    Waiting waiting_[kWaiting];
    std::size_t waiting_from_ = 0;
    std::size_t waiting_count_ = 0;
    std::string partial_;  // a line that goes on in the next piece
    bool skipping_ = false;  // in a line too long to be one: skipped to its end
    std::string key_;
    std::string scratch_;
    // The day of the last line read and whether it lies in the period: a journal's lines come
    // by the day.
    char last_day_[10] = {};
    bool last_day_in_ = false;
    std::uint64_t damaged_ = 0;
};

}  // namespace marvolen
