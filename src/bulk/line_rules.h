// The line rules of the bulk modes: what each file list line becomes in the copy.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "filelist/counter_format.h"
#include "filelist/line_edit.h"

namespace marvolen {

// The change a rule makes to `line` (a piece that begins a line, with its "\n" when it has
// one), or nothing when the line is copied as it stands. Inserted text lives in the format or
// in `scratch`.
using EditRule = std::optional<LineEdit> (*)(std::string_view line, const CounterFormat& format,
                                             std::string& scratch);

// `all`: a zero counter into every entry that has no counter field at its place.
std::optional<LineEdit> zero_counter_edit(std::string_view line, const CounterFormat& format,
                                          std::string& scratch);

// `strip`: the counter field out of every entry that has one at its place.
std::optional<LineEdit> strip_counter_edit(std::string_view line, const CounterFormat& format,
                                           std::string& scratch);

// The same rules giving the text that takes the place of `line`.
using LineRule = void (*)(std::string_view line, const CounterFormat& format, std::string& out);
void add_zero_counter(std::string_view line, const CounterFormat& format, std::string& out);
void strip_counter_field(std::string_view line, const CounterFormat& format, std::string& out);

}  // namespace marvolen
