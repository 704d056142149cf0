#include "app/log_positions.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <limits>
#include <memory>

#include "filelist/fnv_hash.h"
#include "host/console.h"
#include "host/faults.h"
#include "host/host_files.h"
#include "text/messages.h"
#include "text/string_ops.h"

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

// "%020" PRId64 " %016" PRIx64 of an offset that is never negative, by hand: it is written
// behind every piece of a log, where a printf cost more than the rest of the bookkeeping.
void put_fixed_part(char* out, std::int64_t offset, std::uint64_t hash) {
    auto decimal = static_cast<std::uint64_t>(offset);
    for (int i = 19; i >= 0; --i, decimal /= 10) out[i] = static_cast<char>('0' + decimal % 10);
    out[20] = ' ';
    for (int i = 15; i >= 0; --i, hash >>= 4) out[21 + i] = "0123456789abcdef"[hash & 15];
}

std::string fixed_part(std::int64_t offset, std::uint64_t hash) {
    std::string text(kOffsetAndHash, ' ');
    put_fixed_part(text.data(), offset, hash);
    return text;
}

enum class ReadStatus { read, too_large, failed };

// The whole file, when it is no larger than a state file of this program can be.
ReadStatus read_whole(int fd, std::string& text) {
    char block[4096];
    for (std::int64_t at = 0;;) {
        long got = host::read_bytes_at(fd, at, block, sizeof block);
        if (got < 0) return ReadStatus::failed;
        if (got == 0) return ReadStatus::read;
        text.append(block, static_cast<std::size_t>(got));
        at += got;
        if (at > kMaxPositionsSize) return ReadStatus::too_large;
    }
}

// Hex digits, and nothing else, in `field` (16 of them: the value always fits).
bool hex_field(std::string_view field, std::uint64_t& value) {
    value = 0;
    for (char c : field) {
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) return false;
        value = value * 16 + static_cast<std::uint64_t>(digit);
    }
    return true;
}

// Decimal digits of an offset that a file can have: 20 digits can hold more.
bool decimal_field(std::string_view field, std::int64_t& value) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    value = 0;
    for (char c : field) {
        if (c < '0' || c > '9') return false;
        const int digit = c - '0';
        if (value > (kMax - digit) / 10) return false;
        value = value * 10 + digit;
    }
    return true;
}

// The DOS directory part of a log's name, separator included: "LOGS\" of "LOGS\MAILER.LOG".
std::string_view dos_directory(std::string_view name) {
    const std::size_t cut = name.find_last_of("\\/:");
    return cut == std::string_view::npos ? std::string_view() : name.substr(0, cut + 1);
}

// The hash of the first `size` bytes of the file; nothing when they cannot all be read.
std::optional<std::uint64_t> hash_of_start(TextReader& log, std::int64_t size) {
    constexpr std::size_t kBlock = 64 * 1024;
    auto block = std::make_unique<char[]>(kBlock);
    std::uint64_t hash = kFnvStart;
    for (std::int64_t at = 0; at < size;) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(size - at, kBlock));
        long got = log.read_raw_at(at, block.get(), want);
        if (got <= 0) return std::nullopt;
        hash = fnv_on(hash, block.get(), static_cast<std::size_t>(got));
        at += got;
    }
    return hash;
}

}  // namespace

LogPositions::~LogPositions() {
    if (fd_ >= 0) host::close_file(fd_);
}

PositionsStatus LogPositions::open(bool dry_run) {
    dry_run_ = dry_run;
    if (dry_run) {
        // A dry run sees where a real run would begin, and changes nothing, not even the lock;
        // it fails where the real run could not open the file for update, or make it.
        fd_ = host::open_file(kPositionsFile, host::OpenMode::read, &host_path_);
        if (fd_ < 0) {
            if (host::last_open_error() != host::OpenError::missing) return PositionsStatus::failed;
            auto path = host::resolve(kPositionsFile);
            if (!path || !host::could_write(*path, 0)) return PositionsStatus::failed;
            host_path_ = *path;
            return PositionsStatus::ready;
        }
        if (!host::could_write(host_path_, -1)) return PositionsStatus::failed;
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
    std::string text;
    if (read_whole(fd_, text) != ReadStatus::read || !parse(text)) {
        records_.clear();
        say_error(messages::kPositionsUnreadable);
        return PositionsStatus::ready;
    }
    on_disk_ = std::move(text);
    return PositionsStatus::ready;
}

// Every field has its width, so that the name behind them is kept exactly, blanks and all. A
// file from before logs were known by their identity may hold one file under two names: the
// record that was counted further stands for it.
bool LogPositions::parse(const std::string& text) {
    constexpr std::size_t kNameAt = kVolumeAndFile + kOffsetAndHash + 1;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) return false;
        std::string_view line(text.data() + at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == ';') continue;
        Record record;
        if (line.size() <= kNameAt || line[16] != ' ' || line[33] != ' ' || line[54] != ' ' ||
            line[71] != ' ')
            return false;
        if (!hex_field(line.substr(0, 16), record.volume) ||
            !hex_field(line.substr(17, 16), record.file) ||
            !decimal_field(line.substr(34, 20), record.offset) ||
            !hex_field(line.substr(55, 16), record.hash))
            return false;
        record.name = line.substr(kNameAt);
        bool merged = false;
        for (Record& known : records_) {
            if (known.volume != record.volume || known.file != record.file) continue;
            if (record.offset > known.offset) known = record;
            merged = true;
            break;
        }
        if (!merged) records_.push_back(std::move(record));
    }
    return true;
}

// The file's text, and in `places` where each record's offset stands in it (-1: not written).
std::string LogPositions::text(std::vector<std::int64_t>* places) const {
    std::string text(kHeader);
    char fixed[64];
    places->assign(records_.size(), -1);
    for (std::size_t i = 0; i < records_.size(); ++i) {
        const Record& record = records_[i];
        if (record.dropped) continue;
        std::snprintf(fixed, sizeof fixed, "%016" PRIx64 " %016" PRIx64 " ", record.volume,
                      record.file);
        (*places)[i] = static_cast<std::int64_t>(text.size() + kVolumeAndFile);
        text += fixed + fixed_part(record.offset, record.hash) + " " + record.name + "\r\n";
    }
    return text;
}

// The new file is locked before it takes the old one's name: no run can come in between.
bool LogPositions::write_whole() {
    if (fd_ < 0) return false;
    std::vector<std::int64_t> places;
    const std::string bytes = text(&places);
    std::string new_host_path;
    int fresh = host::create_copy(kNewPositionsFile, fd_, &new_host_path);
    if (fresh < 0) return false;
    bool ok = host::lock_new_file(fresh) &&
              host::write_bytes(fresh, bytes.data(), bytes.size()) && host::sync_file(fresh);
    if (!ok) {
        host::close_file(fresh);
        host::remove_copy(new_host_path);
        return false;
    }
    // The old file goes with its descriptor; a run that waited for it finds it replaced, and
    // the new one locked.
    if (!host::replace_locked(new_host_path, host_path_, fd_)) {
        host::close_file(fresh);
        host::remove_copy(new_host_path);
        fd_ = -1;
        return false;
    }
    fd_ = fresh;
    for (std::size_t i = 0; i < records_.size(); ++i) records_[i].at = places[i];
    on_disk_ = bytes;
    whole_needed_ = false;
    return true;
}

// The records in the layout they keep for the rest of the run: written whole when that is not
// the file as it stands.
bool LogPositions::layout_on_disk() {
    std::vector<std::int64_t> places;
    const std::string bytes = text(&places);
    bool old_files = false;
    for (const auto& readings : readings_)
        for (const LogReading& reading : readings) old_files = old_files || reading.old_file;
    if (dry_run_) {
        // The real run writes the file whole now, and once more at its end after an old file.
        const bool written = bytes != on_disk_ || old_files;
        return !written || host::could_write(host_path_, static_cast<std::int64_t>(bytes.size()));
    }
    if (bytes != on_disk_) return write_whole();
    for (std::size_t i = 0; i < records_.size(); ++i) records_[i].at = places[i];
    return true;
}

// The record of the file, under the name it has now; a new one when the file is new.
std::size_t LogPositions::record_for(const host::FileState& state, const std::string& name) {
    for (std::size_t i = 0; i < records_.size(); ++i) {
        Record& record = records_[i];
        if (record.dropped || record.volume != state.volume || record.file != state.file) continue;
        record.name = name;
        return i;
    }
    Record fresh;
    fresh.volume = state.volume;
    fresh.file = state.file;
    fresh.hash = kFnvStart;
    fresh.name = name;
    records_.push_back(std::move(fresh));
    return records_.size() - 1;
}

// A log cut shorter, or rewritten before the point counted to, is read from its start. False
// when its first bytes cannot be read to tell.
bool LogPositions::check_record(Record& record, TextReader& log, std::int64_t size) {
    if (record.offset > 0 && record.offset <= size) {
        std::optional<std::uint64_t> hash = hash_of_start(log, record.offset);
        if (!hash) return false;
        if (*hash == record.hash) return true;
    }
    record.offset = 0;
    record.hash = kFnvStart;
    return true;
}

// The files that the log's name stood for at earlier runs, when it stands for another file now
// (the log was moved aside and a new one begun): looked for in the log's directory under any
// name, by their identity and the bytes counted of them, for the rest behind the point counted.
void LogPositions::find_old_files(std::size_t log, const std::string& name, TextReader& log_reader,
                                  const std::vector<std::optional<host::FileState>>& states) {
    const std::string directory = host::directory_of(log_reader.host_path());
    for (std::size_t i = 0; i < records_.size(); ++i) {
        Record& record = records_[i];
        if (record.dropped || !equals_ignoring_case(record.name, name)) continue;
        bool in_this_run = false;
        for (const auto& state : states)
            in_this_run = in_this_run || (state && state->volume == record.volume &&
                                          state->file == record.file);
        if (in_this_run) continue;

        LogReading reading{name, nullptr, i, true, true};
        if (auto found = host::find_same_file(directory, record.volume, record.file)) {
            reading.name = std::string(dos_directory(name)) + *found;
            TextReader& old_file = old_files_.emplace_back();
            std::optional<host::FileState> state;
            if (old_file.open(reading.name))
                state = host::file_state(old_file.descriptor());
            if (state && state->volume == record.volume && state->file == record.file &&
                record.offset <= state->size) {
                reading.reader = &old_file;
                std::optional<std::uint64_t> hash = hash_of_start(old_file, record.offset);
                reading.verified = hash.has_value();
                if (!hash || *hash == record.hash) {
                    readings_[log].push_back(reading);
                    continue;
                }
            }
        }
        say_error(messages::old_log_lost(name, record.offset));
        record.dropped = true;
    }
}

bool LogPositions::prepare(const std::vector<std::string>& names, std::vector<TextReader>& logs) {
    const std::size_t count = names.size();
    readings_.assign(count, {});
    same_file_.assign(count, std::nullopt);
    std::vector<std::optional<host::FileState>> states(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (logs[i].is_open()) states[i] = host::file_state(logs[i].descriptor());
        if (!states[i]) logs[i].close();
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (!states[i]) continue;
        for (std::size_t j = 0; j < i && !same_file_[i]; ++j)
            if (states[j] && states[j]->same_file(*states[i])) same_file_[i] = j;
        if (same_file_[i]) continue;
        find_old_files(i, names[i], logs[i], states);
        const std::size_t record = record_for(*states[i], names[i]);
        LogReading reading{names[i], &logs[i], record, false, true};
        reading.verified = check_record(records_[record], logs[i], states[i]->size);
        readings_[i].push_back(reading);
    }
    return layout_on_disk();
}

bool LogPositions::begin(const LogReading& reading) {
    if (log_ != nullptr) log_->follow_raw(nullptr);
    log_ = nullptr;
    current_ = reading.record;
    if (!reading.verified) return false;
    const Record& record = records_[current_];
    TextReader& log = *reading.reader;
    if (record.offset > 0 && !log.seek(record.offset)) return false;
    hash_ = record.hash;
    hashed_to_ = record.offset;
    pending_.clear();
    pending_at_ = 0;
    log.follow_raw(this);
    log_ = &log;
    return true;
}

void LogPositions::passed(const char* bytes, std::size_t size) {
    // Told while counted_up_to follows the reader up to the offset, behind the bytes already
    // waiting: each of them is before the offset, and goes into the hash as it comes.
    if (hashing_through_ && pending_at_ == pending_.size()) {
        hash_ = fnv_on(hash_, bytes, size);
        hashed_to_ += static_cast<std::int64_t>(size);
        return;
    }
    if (pending_at_ == pending_.size()) {
        pending_.clear();
        pending_at_ = 0;
    } else if (pending_at_ > pending_.size() / 2) {
        pending_.erase(0, pending_at_);
        pending_at_ = 0;
    }
    pending_.append(bytes, size);
}

bool LogPositions::counted_up_to(std::int64_t offset) {
    // Only the bytes before the offset go into the hash; those behind it wait for their count.
    // The bytes waiting come first, then those the reader has not told yet.
    const auto counted = std::min(static_cast<std::size_t>(offset - hashed_to_),
                                  pending_.size() - pending_at_);
    hash_ = fnv_on(hash_, pending_.data() + pending_at_, counted);
    pending_at_ += counted;
    hashed_to_ += static_cast<std::int64_t>(counted);
    hashing_through_ = true;
    log_->follow_up_to(offset);
    hashing_through_ = false;
    if (hashed_to_ < offset) {
        const auto more = std::min(static_cast<std::size_t>(offset - hashed_to_),
                                   pending_.size() - pending_at_);
        hash_ = fnv_on(hash_, pending_.data() + pending_at_, more);
        pending_at_ += more;
    }
    hashed_to_ = offset;
    Record& record = records_[current_];
    record.offset = offset;
    record.hash = hash_;
    if (dry_run_) return true;
    char fixed[kOffsetAndHash];
    put_fixed_part(fixed, offset, hash_);
    if (fd_ >= 0 && record.at >= 0 && host::write_bytes_at(fd_, record.at, fixed, sizeof fixed))
        return true;
    whole_needed_ = true;
    return false;
}

void LogPositions::read_to_end() { records_[current_].dropped = true; }

bool LogPositions::finish() {
    if (log_ != nullptr) log_->follow_raw(nullptr);
    log_ = nullptr;
    if (dry_run_) return true;
    bool changed = whole_needed_;
    for (const Record& record : records_) changed = changed || (record.dropped && record.at >= 0);
    if (changed) return write_whole();
    return fd_ >= 0 && host::sync_file(fd_);
}

}  // namespace marvolen
