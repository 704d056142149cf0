/*
 * Remembers how many bytes of each log were counted, with an FNV-1a hash of those bytes to
 * recognise the log by on the next run. The order is open once, then for each log begin,
 * counted_up_to as the scan advances, and finish. begin and finish write the whole file anew,
 * while counted_up_to overwrites one record in place, which works because the fields have fixed
 * widths and the records keep the map's order. The running hash and the position it has reached
 * move forward together and start afresh with each log.
 */
#include "app/log_positions.h"

#include <cinttypes>
#include <cstdio>
#include <memory>

#include "host/console.h"
#include "host/faults.h"
#include "host/host_files.h"
#include "text/messages.h"

namespace marvolen {
namespace {

constexpr const char* kNewPositionsFile = "marvolen.pos.tmp";
constexpr std::string_view kHeader =
    "; marvolen --once: schijf, bestand, geteld tot (bytes), hash, log\r\n";
// The fixed part of a line in front of the log's name: volume, file, offset, hash, blanks.
constexpr std::size_t kVolumeAndFile = 16 + 1 + 16 + 1;
// Twenty digits, a blank and sixteen hex digits: the 37 bytes that counted_up_to overwrites.
// fixed_part must print exactly this width.
constexpr std::size_t kOffsetAndHash = 20 + 1 + 16;

constexpr std::uint64_t kHashStart = 14695981039346656037ull;  // FNV-1a, 64 bits

// Takes the hash so far, so a log can be hashed block by block with the same result as in one go.
std::uint64_t hash_on(std::uint64_t hash, const char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        // Without the cast, bytes above 127 could be sign-extended and would change the upper bits
        // of the hash.
        hash ^= static_cast<unsigned char>(bytes[i]);
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string fixed_part(std::int64_t offset, std::uint64_t hash) {
    char text[64];
    std::snprintf(text, sizeof text, "%020" PRId64 " %016" PRIx64, offset, hash);
    return text;
}

// An empty file gives an empty string, which parses as no records; nullopt means that a read
// failed.
std::optional<std::string> read_whole(int fd) {
    std::string text;
    char block[4096];
    for (std::int64_t at = 0;;) {
        long got = host::read_bytes_at(fd, at, block, sizeof block);
        if (got < 0) return std::nullopt;
        if (got == 0) return text;
        text.append(block, static_cast<std::size_t>(got));
        at += got;
    }
}

}  // namespace

LogPositions::~LogPositions() {
    if (fd_ >= 0) host::close_file(fd_);
}

PositionsStatus LogPositions::open(bool dry_run) {
    dry_run_ = dry_run;
    if (dry_run) {
        // A dry run sees where a real run would begin, and changes nothing, not even the lock.
        fd_ = host::open_file(kPositionsFile, host::OpenMode::read, &host_path_);
        // No file yet: with no records each log begins at 0, and the writing methods do nothing
        // while fd_ is negative.
        if (fd_ < 0) return PositionsStatus::ready;
    } else {
        host::LockResult lock = host::LockResult::locked;
        fd_ = host::open_locked(kPositionsFile, true, lock_wait_seconds(), &host_path_, nullptr,
                                &lock);
        if (fd_ < 0) {
            return lock == host::LockResult::busy ? PositionsStatus::locked
                                                  : PositionsStatus::failed;
        }
        // What a run that was killed while it wrote the new file left behind.
        if (auto stale = host::resolve(kNewPositionsFile)) host::remove_copy(*stale);
    }
    auto text = read_whole(fd_);
    if (!text || !parse(*text)) {
        // parse may have stored some records before it met the bad line, so they are dropped and
        // the run goes on with none.
        records_.clear();
        say_error(messages::kPositionsUnreadable);
    }
    return PositionsStatus::ready;
}

// Hex digits, and nothing else, in `field`.
static bool hex_field(std::string_view field, std::uint64_t& value) {
    value = 0;
    for (char c : field) {
        // Lower case only, as text() writes it. The fields passed in have 16 digits, which exactly
        // fill 64 bits.
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) return false;
        value = value * 16 + static_cast<std::uint64_t>(digit);
    }
    return true;
}

static bool decimal_field(std::string_view field, std::int64_t& value) {
    value = 0;
    for (char c : field) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// Every field has its width, so that the name behind them is kept exactly, blanks and all.
bool LogPositions::parse(const std::string& text) {
    // 34 + 37 + 1 = 72: the volume is at 0, the file at 17, the offset at 34, the hash at 55 and
    // the name from 72 on.
    constexpr std::size_t kNameAt = kVolumeAndFile + kOffsetAndHash + 1;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        // A last line without its line end counts as cut off, and the whole file is refused.
        if (end == std::string::npos) return false;
        std::string_view line(text.data() + at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == ';') continue;
        Record record;
        // The length test comes first because the indexes behind it need a line that long; it also
        // refuses an empty name.
        if (line.size() <= kNameAt || line[16] != ' ' || line[33] != ' ' || line[54] != ' ' ||
            line[71] != ' ')
            return false;
        std::uint64_t hash = 0;
        if (!hex_field(line.substr(0, 16), record.volume) ||
            !hex_field(line.substr(17, 16), record.file) ||
            !decimal_field(line.substr(34, 20), record.offset) ||
            !hex_field(line.substr(55, 16), hash))
            return false;
        record.hash = hash;
        // If a name occurs twice, the later line wins.
        records_[std::string(line.substr(kNameAt))] = record;
    }
    return true;
}

std::string LogPositions::text() const {
    std::string text(kHeader);
    char fixed[64];
    for (const auto& [name, record] : records_) {
        std::snprintf(fixed, sizeof fixed, "%016" PRIx64 " %016" PRIx64 " ", record.volume,
                      record.file);
        text += fixed + fixed_part(record.offset, record.hash) + " " + name + "\r\n";
    }
    return text;
}

// Computes where a log's offset field lies, by the same header, order and widths as text(); change
// the two together. After a first record named "A.LOG" (34 + 37 + 1 + 5 + 2 = 79 bytes), the
// second one's field is at header size + 79 + 34.
std::int64_t LogPositions::record_offset(const std::string& log_name) const {
    std::size_t at = kHeader.size();
    for (const auto& [name, record] : records_) {
        if (name == log_name) return static_cast<std::int64_t>(at + kVolumeAndFile);
        at += kVolumeAndFile + kOffsetAndHash + 1 + name.size() + 2;
    }
    return -1;
}

// The new file is locked before it takes the old one's name: no run can come in between.
bool LogPositions::write_whole() {
    if (dry_run_ || fd_ < 0) return true;
    std::string new_host_path;
    int fresh = host::create_copy(kNewPositionsFile, fd_, &new_host_path);
    if (fresh < 0) return false;
    const std::string bytes = text();
    // Locked, written and synced before it replaces the old file; if a step fails, the old file
    // and its descriptor stay in use.
    bool ok = host::lock_new_file(fresh) &&
              host::write_bytes(fresh, bytes.data(), bytes.size()) && host::sync_file(fresh);
    if (!ok) {
        host::close_file(fresh);
        host::remove_copy(new_host_path);
        return false;
    }
    // The old file goes with its descriptor; a run that waited for it finds it replaced, and
    // the new one locked.
    const bool replaced = host::replace_locked(new_host_path, host_path_, fd_);
    fd_ = fresh;
    if (!replaced) host::remove_copy(new_host_path);
    return replaced;
}

// Extends the hash from where it stands and never goes back. Offsets for one log must therefore
// not decrease, or the stored hash would cover more bytes than the offset says.
bool LogPositions::hash_up_to(std::int64_t offset) {
    auto block = std::make_unique<char[]>(64 * 1024);
    while (hashed_up_to_ < offset) {
        // Stops exactly at offset: 150000 is read as 65536, 65536 and 18928 bytes.
        const auto want = static_cast<std::size_t>(
            std::min<std::int64_t>(offset - hashed_up_to_, 64 * 1024));
        long got = log_->read_raw_at(hashed_up_to_, block.get(), want);
        // A log that ends before offset counts as a failure, just like a read error.
        if (got <= 0) return false;
        hash_ = hash_on(hash_, block.get(), static_cast<std::size_t>(got));
        hashed_up_to_ += got;
    }
    return true;
}

std::int64_t LogPositions::begin(const std::string& log_name, TextReader& log) {
    current_ = log_name;
    log_ = &log;
    hash_ = kHashStart;
    hashed_up_to_ = 0;
    auto state = host::file_state(log.descriptor());
    Record fresh;
    if (state) fresh = {state->volume, state->file, 0, kHashStart};

    auto known = records_.find(log_name);
    if (state && known != records_.end()) {
        // The cheap comparisons come first, so the log is only hashed when they hold. On a match
        // hash_ already stands at the record's offset, and counted_up_to carries on from there.
        const Record& record = known->second;
        // Replaced, cut shorter, or rewritten before that point: the log is read from its start.
        if (record.volume == state->volume && record.file == state->file &&
            record.offset <= state->size && hash_up_to(record.offset) && hash_ == record.hash) {
            fresh.offset = record.offset;
            fresh.hash = record.hash;
        } else {
            // A failed comparison may have left the hash partway through the log.
            hash_ = kHashStart;
            hashed_up_to_ = 0;
        }
    }
    records_[log_name] = fresh;
    // Gives the log its line before the scan starts, so that counted_up_to finds a place to
    // overwrite.
    write_whole();
    return fresh.offset;
}

void LogPositions::counted_up_to(std::int64_t offset) {
    // If the bytes cannot be read, the record keeps its previous offset and hash, which still
    // belong together.
    if (!hash_up_to(offset)) return;
    Record& record = records_[current_];
    record.offset = offset;
    record.hash = hash_;
    if (dry_run_ || fd_ < 0) return;
    const std::int64_t at = record_offset(current_);
    const std::string fixed = fixed_part(offset, hash_);
    // Replaces 37 bytes with 37, so the records behind it do not move. Nothing is synced here;
    // that happens in write_whole.
    if (at >= 0) host::write_bytes_at(fd_, at, fixed.data(), fixed.size());
}

bool LogPositions::finish() {
    // The reader belongs to the caller and may be gone after this call.
    log_ = nullptr;
    return write_whole();
}

}  // namespace marvolen
