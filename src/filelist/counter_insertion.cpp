#include "filelist/counter_insertion.h"

#include "filelist/list_replacement.h"
#include "host/console.h"
#include "text/messages.h"
#include "text/string_ops.h"

namespace marvolen {

LineEdit counter_field_edit(std::string_view line, std::size_t key_index, std::string_view field,
                            std::string_view description, std::string& scratch) {
    std::string_view text = line;
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    if (line.size() - key_index > kNameColumn) return {key_index + kNameColumn, 0, field};
    // Nothing behind the name column: the name is padded to it and the description added.
    scratch.assign(key_index + kNameColumn - text.size(), ' ');
    scratch += field;
    scratch += description;
    return {text.size(), 0, scratch, true};
}

std::string compose_entry(std::string_view line, std::size_t key_index, std::string_view field,
                          std::string_view description) {
    std::string scratch;
    std::string composed;
    apply_edit(line, counter_field_edit(line, key_index, field, description, scratch), composed);
    return composed;
}

namespace {

enum class CopyResult { copied, key_missing, failed };

// Copies the whole list, the first line holding the key recomposed. The key is looked for in
// the first lines only, as the lookup did; every line after them is copied as it stands.
CopyResult copy_with_entry(ListLookup& lookup, CopyWriter& copy, const CounterFormat& format,
                           std::string& composed) {
    bool recomposed = false;
    std::string& line = lookup.current_line;
    for (long count = 0;; ++count) {
        ReadResult read = lookup.list_stream.read_piece(line, kListCapacity);
        if (read == ReadResult::end) break;
        if (read == ReadResult::failed) return CopyResult::failed;
        if (!recomposed && count < kMaxListLines) {
            if (auto at = find_text(lookup.search_key, line)) {
                composed = compose_entry(line, *at, format.new_counter,
                                         format.default_description);
                recomposed = true;
                if (!copy.write(composed)) return CopyResult::failed;
                continue;
            }
        }
        if (!copy.write(line)) return CopyResult::failed;
    }
    return recomposed ? CopyResult::copied : CopyResult::key_missing;
}

}  // namespace

CountResult insert_counter(ListLookup& lookup, const CounterFormat& format) {
    lookup.list_stream.close();
    if (!lookup.list_stream.open(lookup.list_path, TextReader::Mode::read)) {
        say(messages::cannot_open(lookup.list_path, false));
        return CountResult::not_counted;
    }
    CopyWriter copy;
    if (!copy.open(lookup.backup_path)) {
        say(messages::cannot_open(lookup.backup_path, true));
        return CountResult::not_counted;
    }

    std::string composed;
    CopyResult copied = copy_with_entry(lookup, copy, format, composed);
    if (copied == CopyResult::failed) {
        say(messages::kRewriteFailed);
        return CountResult::not_counted;
    }
    // The list no longer holds the entry the lookup found: there is nothing to count in it.
    if (copied == CopyResult::key_missing) return CountResult::not_counted;

    ReplaceStatus replaced = replace_with_copy(copy, lookup.list_stream);
    if (replaced != ReplaceStatus::done) {
        say_replace_failure(replaced);
        return CountResult::not_counted;
    }
    say(composed);
    return CountResult::counted;
}

}  // namespace marvolen
