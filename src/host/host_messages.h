// The notes host itself writes. They belong with the program's other messages in
// text/messages.h, which includes this file, but host stands below text and cannot see it.
#pragma once

#include <string>
#include <string_view>

namespace marvolen::messages {

// On standard error, once per drive letter: a DOS path on a drive with no directory for it.
inline std::string drive_unmapped(std::string_view program, char letter) {
    return std::string(program) + ": schijf " + letter +
           ": is niet gekoppeld (zet MARVOLEN_DRIVE_" + letter + ")\n";
}

}  // namespace marvolen::messages
