/*
 * Adds one field to a record, leaving the commas between fields to the caller.
 */
#include "text/csv_field.h"

namespace marvolen {

void append_csv_field(std::string& record, std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        record += field;
        return;
    }
    record += '"';
    for (char c : field) {
        // The field a"b becomes "a""b".
        if (c == '"') record += '"';
        record += c;
    }
    record += '"';
}

}  // namespace marvolen
