#include "text/locked_text.h"

#include "host/console.h"
#include "host/faults.h"
#include "text/byte_scan.h"
#include "text/messages.h"

namespace marvolen {

bool LockedText::open(std::string_view dos_path,
                      const std::optional<host::FileState>& clean_state, host::ReadAhead* ahead) {
    stop();
    ends_clean_ = false;
    const int seconds = lock_wait_seconds();
    const host::LockedFile::Open opened = file_.open(dos_path, seconds, ahead);
    locked_out_ = opened == host::LockedFile::Open::busy;
    if (locked_out_) say_error(messages::list_locked(dos_path, seconds));
    if (opened != host::LockedFile::Open::opened) return false;
    if (settle(clean_state)) return true;
    close();
    return false;
}

// The Ctrl-Z is a rule of DOS text, not of files: the locked file knows bytes only.
bool LockedText::settle(const std::optional<host::FileState>& clean_state) {
    start(file_.descriptor());
    ends_clean_ = false;
    const host::FileState& locked = *file_.state();
    if (locked == clean_state) {
        ends_clean_ = true;
        return true;
    }

    // A DOS editor may have left a Ctrl-Z as the last byte; updating the file drops it.
    const std::int64_t size = locked.size;
    char last = 0;
    if (size > 0 && file_.read_at(size - 1, &last, 1) != 1) return false;
    if (size == 0 || last != kCtrlZ) {
        ends_clean_ = true;
        return true;
    }
    // What stands before the dropped one is not known: it may be a Ctrl-Z too.
    return file_.truncate(size - 1) && file_.take_state_from_file();
}

bool LockedText::take_state_again(const std::optional<host::FileState>& clean_state,
                                  host::ReadAhead* ahead) {
    stop();
    if (!file_.take_state_again(ahead)) return false;
    if (settle(clean_state)) return true;
    close();
    return false;
}

bool LockedText::write_at(std::int64_t offset, std::string_view bytes) {
    if (!file_.write_at(offset, bytes)) return false;
    const std::optional<host::FileState>& state = file_.state();
    const std::int64_t end = offset + static_cast<std::int64_t>(bytes.size());
    if (!bytes.empty() && bytes.back() == kCtrlZ && state && end == state->size)
        ends_clean_ = false;
    restart_at(end);
    return true;
}

bool LockedText::replace_with(const std::string& copy_host_path) {
    stop();
    return file_.replace(copy_host_path);
}

bool LockedText::close() {
    stop();
    return file_.close();
}

}  // namespace marvolen
