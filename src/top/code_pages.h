// The code pages a board's lists may be written in, and their bytes as UTF-8 for the table
// and the web page. Bytes below 0x80 are ASCII in each of them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace marvolen {

enum class CodePage { cp437, cp850, cp858, cp866, cp1252 };

// The code page of its number as the command line names it: "437", "850", "858", "866",
// "1252".
std::optional<CodePage> code_page_named(std::string_view number);

// The text in UTF-8. A byte that the code page leaves undefined (five in 1252) becomes
// U+FFFD.
std::string to_utf8(std::string_view bytes, CodePage code_page);

}  // namespace marvolen
