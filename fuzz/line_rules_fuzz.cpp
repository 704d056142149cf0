// File list lines through the line rules of `all` and `strip` and through the insertion's
// composition of an entry, under settings that the configuration could give, held against a
// model of the field place written here from the rules of the format. A rewritten line keeps
// every byte of the original besides the inserted field; read again as the list would be, it
// is left alone by `all`, and `strip` gives back the original, but for a line that `all`
// completed with the default description.
//
// Input: opener, flags (bit 0: three digits, bit 1: a closer), closer, length of the default
// description, the description, then the file list text, cut into pieces of at most 511
// characters as a list is read.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "bulk/line_rules.h"
#include "filelist/counter_insertion.h"
#include "filelist/download_count.h"
#include "filelist/list_lookup.h"
#include "support.h"

namespace {

using namespace marvolen;

constexpr std::size_t kPieceLimit = kListCapacity - 1;

// A configuration value holds neither a line end nor a Ctrl-Z.
char value_char(std::uint8_t byte) {
    char c = static_cast<char>(byte);
    return c == '\n' || c == fuzz::kCtrlZ ? 'x' : c;
}

bool is_gap(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// An opener that is a blank, a tab or a CR would read as the gap behind a name, where the
// field place is looked for past it: the configuration refuses it.
char opener_char(std::uint8_t byte) {
    char c = value_char(byte);
    return is_gap(c) ? '[' : c;
}

CounterFormat format_from(std::string_view& input) {
    auto take = [&input]() -> std::uint8_t {
        if (input.empty()) return 0;
        auto byte = static_cast<std::uint8_t>(input.front());
        input.remove_prefix(1);
        return byte;
    };
    char opener = opener_char(take());
    std::uint8_t flags = take();
    char closer_char = value_char(take());
    std::string closer = (flags & 2) ? std::string(1, closer_char) : std::string();
    unsigned digits = (flags & 1) ? 3 : 2;
    std::size_t description_size = take() % 40;
    std::string description;
    for (std::size_t i = 0; i < description_size && !input.empty(); ++i)
        description += value_char(take());
    CounterFormat format = make_counter_format(opener, closer, digits, description);
    // The style a --from names: three bytes, kept when they make one.
    std::string from(1, value_char(take()));
    const std::uint8_t from_flags = take();
    from += (from_flags & 1) ? "000" : "00";
    if (from_flags & 2) from += value_char(take());
    format.from = parse_counter_style(from);
    return format;
}

// ---------------------------------------------------------------------------------------------
// The model.

struct Piece {
    std::string_view text;  // without its "\n"
    bool ends_line;
    bool goes_on;  // the first piece of a line longer than one read
};

Piece piece_of(std::string_view line) {
    bool ends = !line.empty() && line.back() == '\n';
    std::string_view text = ends ? line.substr(0, line.size() - 1) : line;
    return {text, ends, !ends && line.size() == kPieceLimit};
}

// A line that begins with a blank or a tab continues the entry above; an empty one has none.
bool has_name(std::string_view text) {
    return !text.empty() && text.front() != ' ' && text.front() != '\t';
}

std::size_t name_length(std::string_view text) {
    std::size_t n = 0;
    while (n < text.size() && !is_gap(text[n]) && text[n] != '\n') ++n;
    return n;
}

// The name padded with blanks to column 14, or a line that ends before it.
bool padded(std::string_view text, std::size_t n) {
    if (n > 12) return false;
    for (std::size_t i = n; i < 13 && i < text.size(); ++i)
        if (text[i] != ' ') return false;
    return true;
}

std::size_t field_place(std::string_view text) {
    std::size_t n = name_length(text);
    if (padded(text, n)) return 13;
    std::size_t p = n;
    while (p < text.size() && is_gap(text[p])) ++p;
    return p;
}

bool field_at(std::string_view text, std::size_t p, const CounterFormat& s) {
    if (p >= text.size() || text[p] != s.opener || text.size() - p < 1 + s.digits) return false;
    bool digit = false;
    for (char c : text.substr(p + 1, s.digits)) {
        if (c >= '0' && c <= '9') digit = true;
        else if (c != ' ') return false;
    }
    return digit;
}

struct Insertion {
    std::string line;        // the piece with the field
    std::size_t at;          // where the field stands in it
    bool completed = false;  // with the default description: nothing stood behind the name
};

Insertion insert_field(std::string_view line, std::string_view field,
                       std::string_view description) {
    const Piece piece = piece_of(line);
    const std::string_view c = piece.text;
    const std::size_t p = field_place(c);
    const std::string end = piece.ends_line ? "\n" : "";
    auto at_place = [&](std::size_t at) {
        return Insertion{std::string(c.substr(0, at)) + std::string(field) +
                             std::string(c.substr(at)) + end,
                         at};
    };
    if (piece.goes_on) return at_place(p);
    if (padded(c, name_length(c))) {
        if (line.size() > 13) return at_place(13);
        std::string name(c);
        name.resize(13, ' ');
        return {name + std::string(field) + std::string(description) + "\n", 13, true};
    }
    if (p < c.size()) return at_place(p);
    const bool gap_at_end = !c.empty() && is_gap(c.back());
    std::string before = std::string(c) + (gap_at_end ? "" : " ");
    return {before + std::string(field) + std::string(description) + "\n", before.size(), true};
}

// The first piece a read of the list gives of a rewritten line.
std::string_view first_piece(std::string_view line) {
    std::size_t size = std::min(kPieceLimit, line.size());
    std::size_t feed = line.substr(0, size).find('\n');
    return feed == std::string_view::npos ? line.substr(0, size) : line.substr(0, feed + 1);
}

// ---------------------------------------------------------------------------------------------
// The checks.

std::string all_of(std::string_view line, const CounterFormat& s) {
    std::string out;
    add_zero_counter(line, s, out);
    return out;
}

std::string strip_of(std::string_view line, const CounterFormat& s) {
    std::string out;
    strip_counter_field(line, s, out);
    return out;
}

// The rewritten line `out`, read again: `all` leaves it alone and `strip` takes out the field
// at `at`, giving `original`.
void check_read_again(std::string_view out, std::size_t at, std::string_view field,
                      std::string_view original, const CounterFormat& s) {
    FUZZ_CHECK(at + field.size() <= kPieceLimit);
    std::string_view first = first_piece(out);
    FUZZ_CHECK(all_of(first, s) == first);
    std::string stripped = strip_of(first, s) + std::string(out.substr(first.size()));
    FUZZ_CHECK(stripped == original);
}

void check_add_zero_counter(std::string_view line, const CounterFormat& s) {
    const std::string out = all_of(line, s);
    const Piece piece = piece_of(line);
    if (!has_name(piece.text) || field_at(piece.text, field_place(piece.text), s)) {
        FUZZ_CHECK(out == line);
        return;
    }
    const Insertion want = insert_field(line, s.zero_counter, s.default_description);
    // A field that the line's first read would cut is not put in: no read could find it again.
    if (want.at + s.zero_counter.size() > kPieceLimit) {
        FUZZ_CHECK(out == line);
        return;
    }
    FUZZ_CHECK(out == want.line);
    // Every byte of the original stays: ahead of the field, and behind it or, for a completed
    // line, as the start of the line.
    FUZZ_CHECK(out.compare(want.at, s.zero_counter.size(), s.zero_counter) == 0);
    if (!want.completed)
        FUZZ_CHECK(std::string(out).erase(want.at, s.zero_counter.size()) == line);
    else
        FUZZ_CHECK(std::string_view(out).substr(0, piece.text.size()) == piece.text);

    // What `strip` gives back: the line itself, or a completed line without its field.
    std::string original(line);
    if (want.completed) original = std::string(out).erase(want.at, s.zero_counter.size());
    check_read_again(out, want.at, s.zero_counter, original, s);
}

void check_strip_counter_field(std::string_view line, const CounterFormat& s) {
    const std::string out = strip_of(line, s);
    const Piece piece = piece_of(line);
    const std::size_t width = s.zero_counter.size();
    if (!has_name(piece.text)) {
        FUZZ_CHECK(out == line);
        return;
    }
    const std::size_t p = field_place(piece.text);
    // Only a whole field at its place goes, and nothing else.
    if (!field_at(piece.text, p, s) || piece.text.size() - p < width)
        FUZZ_CHECK(out == line);
    else
        FUZZ_CHECK(out == std::string(line).erase(p, width));
}

// The insertion of a download composes the entry as `all` does, with the new counter; the
// next download of the entry finds that field and raises it from 1 to 2.
void check_compose_entry(std::string_view line, const CounterFormat& s) {
    const Piece piece = piece_of(line);
    if (!has_name(piece.text)) return;  // no entry a lookup could find
    const auto composed =
        compose_entry(line, piece.goes_on, s.new_counter, s.default_description);
    const Insertion want = insert_field(line, s.new_counter, s.default_description);
    if (want.at + s.new_counter.size() > kPieceLimit) {
        FUZZ_CHECK(!composed);
        return;
    }
    FUZZ_CHECK(composed && *composed == want.line);
    std::string_view again = piece_of(first_piece(*composed)).text;
    FUZZ_CHECK(field_place(again) == want.at);
    FUZZ_CHECK(field_at(again, want.at, s));
    std::string next = next_counter_digits(again.substr(want.at + 1, s.digits));
    FUZZ_CHECK(next == (s.digits == 3 ? "002" : "02"));
}

// The quick looks of the copies answer as the rules do: a line that stays gets no edit from
// the rule, one that takes the common splice gets exactly that edit. A look sees only lines
// that end, without their line end.
void check_look(Look look, const std::optional<LineEdit>& edit,
                const LineEdit& common) {
    if (look == Look::stays) FUZZ_CHECK(!edit);
    if (look != Look::takes_splice) return;
    FUZZ_CHECK(edit && edit->at == common.at && edit->remove == common.remove &&
               edit->insert == common.insert && edit->add_line_end == common.add_line_end);
}

void apply_rule_of(EditRule rule, std::string_view line, const CounterFormat& s,
                   std::string& out) {
    std::string scratch;
    auto edit = rule(line, s, scratch);
    if (!edit) {
        out.assign(line);
        return;
    }
    apply_edit(line, *edit, out);
}

// A conversion's look and its rule make the same line of it (the rule writes the whole field
// anew, the look only the bytes that differ); a line converted once is converted.
void check_conversion(std::string_view line, const CounterFormat& s) {
    if (!s.from) return;
    const Piece piece = piece_of(line);
    std::string scratch;
    std::string once;
    std::string twice;
    apply_rule_of(convert_counter_edit, line, s, once);
    if (!piece.ends_line) return;
    // Within one read, the converted line is converted.
    if (once.size() <= kListCapacity) {
        apply_rule_of(convert_counter_edit, once, s, twice);
        FUZZ_CHECK(twice == once);
    }
    const std::optional<LineEdit> common = convert_counter_splice(s);
    const Look look = convert_counter_look(piece.text, s, common.has_value());
    if (look == Look::stays) FUZZ_CHECK(once == line);
    if (look == Look::takes_splice) {
        std::string spliced;
        apply_edit(line, *common, spliced);
        FUZZ_CHECK(spliced == once);
    }
    check_look(strip_from_look(piece.text, s), strip_from_edit(line, s, scratch),
               strip_from_splice(s));
}

void check_quick_looks(std::string_view line, const CounterFormat& s) {
    const Piece piece = piece_of(line);
    if (!piece.ends_line) return;
    std::string scratch;
    check_look(zero_counter_look(piece.text, s), zero_counter_edit(line, s, scratch),
               zero_counter_splice(s));
    check_look(strip_counter_look(piece.text, s), strip_counter_edit(line, s, scratch),
               strip_counter_splice(s));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    CounterFormat format = format_from(input);
    for (const std::string& line : fuzz::pieces_of(input, kListCapacity)) {
        check_add_zero_counter(line, format);
        check_strip_counter_field(line, format);
        check_compose_entry(line, format);
        check_quick_looks(line, format);
        check_conversion(line, format);
    }
    return 0;
}
