#include "filelist/download_count.h"

#include <algorithm>

#include "filelist/entry_line.h"
#include "filelist/line_edit.h"
#include "host/console.h"
#include "host/faults.h"
#include "text/messages.h"

namespace marvolen {

namespace {

int next_counter_value(std::string_view digits) {
    std::size_t i = 0;
    while (i < digits.size() && (digits[i] == ' ' || digits[i] == '\t')) ++i;
    bool negative = false;
    if (i < digits.size() && (digits[i] == '+' || digits[i] == '-')) {
        negative = digits[i] == '-';
        ++i;
    }
    int value = 0;
    for (; i < digits.size() && digits[i] >= '0' && digits[i] <= '9'; ++i)
        value = value * 10 + (digits[i] - '0');
    if (negative) value = -value;

    ++value;
    int top = digits.size() == 3 ? 999 : 99;
    if (value > top) value = 0;
    return value;
}

// The decimal text of `value`, sign and all, at the end of `room` (of kDecimalRoom bytes): gives
// where it begins.
constexpr std::size_t kDecimalRoom = 12;
std::size_t decimal_into(int value, char* room) {
    auto magnitude = static_cast<unsigned>(value);
    if (value < 0) magnitude = 0u - magnitude;
    std::size_t at = kDecimalRoom;
    do {
        room[--at] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) room[--at] = '-';
    return at;
}

}  // namespace

std::string next_counter_digits(std::string_view digits) {
    char room[kDecimalRoom];
    const std::size_t at = decimal_into(next_counter_value(digits), room);
    std::string text(room + at, kDecimalRoom - at);
    if (text.size() < digits.size()) text.insert(0, digits.size() - text.size(), '0');
    return text;
}

// next_counter_digits written over the digits at `at` in `line`, with no string of their own:
// gives how many characters it wrote (as many as the field has, but for a text longer than it).
static std::size_t raise_digits(std::string& line, std::size_t at, std::size_t count) {
    const std::string_view digits = std::string_view(line).substr(at, count);
    char room[kDecimalRoom];
    const std::size_t begin = decimal_into(next_counter_value(digits), room);
    const std::size_t length = kDecimalRoom - begin;
    const std::size_t zeros = length < digits.size() ? digits.size() - length : 0;
    if (at + zeros + length > line.size()) {
        line.replace(at, zeros + length, next_counter_digits(digits));
        return zeros + length;
    }
    std::fill_n(line.begin() + static_cast<std::ptrdiff_t>(at), zeros, '0');
    std::copy_n(room + begin, length, line.begin() + static_cast<std::ptrdiff_t>(at + zeros));
    return zeros + length;
}

// Writes the piece `line` back at `offset`: its characters and the line end it had on disk, in
// one write. Only CR LF differs from the piece; the line becomes those bytes for the write and
// then the piece again, so that the write needs no room of its own.
static bool write_back(LockedText& list, std::int64_t offset, std::string& line, LineEnd end) {
    if (end != LineEnd::crlf) return list.write_at(offset, line);
    line.back() = '\r';
    line += '\n';
    const bool written = list.write_at(offset, line);
    line.pop_back();
    line.back() = '\n';
    return written;
}

// The bytes a piece stands for on disk.
static std::string as_on_disk(std::string_view piece, LineEnd end) {
    std::string bytes(split_line_end(piece).text);
    if (end == LineEnd::crlf) bytes += "\r\n";
    if (end == LineEnd::lf) bytes += '\n';
    return bytes;
}

// The run's own write changed a field's digits only: the list's index stays true.
static void note_written_in_place(ListSession& session) {
    const LockedText& list = session.list();
    if (list.state())
        session.indexes().written_in_place(list.host_path(), *list.state(),
                                           list.clean_state().has_value());
    else
        session.indexes().drop(list.host_path());
}

// The field stands at the entry's field place; an entry without one gets it inserted.
CountResult bump_counter(ListSession& session, FoundEntry& entry, const DownloadTarget& target,
                         const CounterFormat& format) {
    std::string& line = entry.line;
    std::string_view text = split_line_end(line).text;
    const std::size_t name_length = entry.name_length;
    const std::optional<FieldPlace> place = entry_field_place(text);
    const std::size_t field_at = place ? place->at : field_place(text, name_length);
    if (!format.field_at(text, field_at)) return insert_counter(session, entry, target, format);

    // The line goes back where it was read from, and only while it still stands there. A line
    // read just before the list's state was taken under the lock needs no second look, unless
    // the run was held here meanwhile.
    LockedText& list = session.list();
    const bool held = fault_pause(PausePoint::before_write_back);
    const bool vouched = entry.vouched && !held;
    if (!vouched &&
        (!list.unchanged() || !list.holds_at(entry.offset, as_on_disk(line, entry.end))))
        return CountResult::list_changed;

    const std::size_t digits_at = field_at + 1;
    const std::size_t written = raise_digits(line, digits_at, format.digits);
    const bool wrapped = std::string_view(line).substr(digits_at, written).find_first_not_of('0') ==
                         std::string_view::npos;

    if (!write_back(list, entry.offset, line, entry.end) || !list.check_writes()) {
        say(messages::kRewriteFailed);
        return CountResult::not_counted;
    }
    note_written_in_place(session);
    say(line);
    // Past its largest value the count starts again at 0: the sysop hears of it, with the way
    // to more digits while there is one.
    if (wrapped) {
        CounterStyle two_digits = format.style;
        two_digits.digits = 2;
        say_error(messages::counter_wrapped(target.list_path,
                                            std::string_view(line).substr(0, name_length),
                                            format.digits, two_digits.field(0)));
    }
    return CountResult::counted_in_place;
}

static ListCount as_list_count(CountResult counted) {
    switch (counted) {
    case CountResult::counted_in_place: return ListCount::counted_in_place;
    case CountResult::counted_by_insertion: return ListCount::counted_by_insertion;
    case CountResult::not_counted:
    case CountResult::list_changed: break;
    }
    return ListCount::not_counted;
}

DownloadCount count_download(ListSession& session, const DownloadTarget& target,
                             const CounterFormat& format) {
    constexpr int kAttempts = 3;
    DownloadCount outcome{ListCount::not_counted, Miss::failed};
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const EntryAnswer found = find_entry(session, target);
        if (!found) {
            outcome = {ListCount::not_found, found.miss};
            break;
        }
        const CountResult counted = bump_counter(session, *found.entry, target, format);
        if (counted != CountResult::list_changed) {
            outcome.count = as_list_count(counted);
            outcome.miss = was_counted(outcome.count) ? Miss::none : Miss::failed;
            break;
        }
        session.let_go();
        if (attempt + 1 == kAttempts) say(messages::kRewriteFailed);
    }
    // A list that was looked in, or counted in in place, stays held for the next download,
    // which is often in the same list, as long as what the run says meanwhile waits within a
    // few kilobytes.
    constexpr std::size_t kHeldOutput = 4096;
    if (outcome.count == ListCount::not_counted || !session.holds_a_list() ||
        held_output() > kHeldOutput)
        session.let_go();
    return outcome;
}

}  // namespace marvolen
