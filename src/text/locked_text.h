// A DOS text file held for update under the run's lock: a piece reader over a host::LockedFile.
// Here the file becomes text: a Ctrl-Z that a DOS editor left as its very last byte is dropped
// once the file is locked, and the state in which the file is known to end in none is kept.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/host_files.h"
#include "host/locked_file.h"
#include "text/piece_reader.h"

namespace marvolen {

class LockedText : public PieceReader {
public:
    // Opens the file for update, waiting up to a minute for another run that holds it (which is
    // said), and drops a Ctrl-Z that stands as its last byte. When the locked file is in
    // `clean_state`, a state in which it was seen to end in no Ctrl-Z, its last byte is not read
    // again. `ahead` is read under the lock before the state is taken, which then vouches for
    // it (see host::open_locked). A file this one held is let go of first.
    bool open(std::string_view dos_path,
              const std::optional<host::FileState>& clean_state = std::nullopt,
              host::ReadAhead* ahead = nullptr);
    bool is_open() const { return file_.is_open(); }
    // Still locked: reads `ahead` and takes the file's state again, as open does once it has the
    // lock, for the next use of the file; reading starts again from its first byte. False when
    // the name no longer stands for the file or it cannot be looked at; the file is let go of.
    bool take_state_again(const std::optional<host::FileState>& clean_state,
                          host::ReadAhead* ahead);
    const std::string& host_path() const { return file_.host_path(); }
    // After a failed open: another run held the lock too long.
    bool locked_out() const { return locked_out_; }
    // Whether the file under the name is still the one opened, as it was opened (no other
    // program wrote it since), or as this run last wrote it.
    bool unchanged() const { return file_.unchanged(); }
    // The state the file was opened in, or last written to by this run.
    const std::optional<host::FileState>& state() const { return file_.state(); }
    // That state, when the file is known to end in no Ctrl-Z in it.
    std::optional<host::FileState> clean_state() const {
        return ends_clean_ ? file_.state() : std::nullopt;
    }
    // The descriptor, for the copy that takes over the file's attributes.
    int descriptor() const { return file_.descriptor(); }

    // Writes `bytes` over the file at `offset`, as they are to stand on disk; what was read
    // ahead is dropped, and reading goes on behind them.
    bool write_at(std::int64_t offset, std::string_view bytes);
    // Whether the writes made so far reached the file as far as its close would tell; the file
    // stays open and locked. close() checks what was written since.
    bool check_writes() { return file_.check_writes(); }
    // Puts the finished copy in the file's place and lets go of the file, holding the lock to
    // the end of that.
    bool replace_with(const std::string& copy_host_path);
    bool close();

private:
    // Reading starts over on the file once it is locked in the state it has now: a Ctrl-Z as
    // its last byte dropped, unless that state is `clean_state`.
    bool settle(const std::optional<host::FileState>& clean_state);

    host::LockedFile file_;
    bool ends_clean_ = false;  // the file ends in no Ctrl-Z in its state
    bool locked_out_ = false;
};

}  // namespace marvolen
