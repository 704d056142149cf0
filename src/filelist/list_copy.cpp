/*
 * Carries over what stands behind the text of a list, reading raw blocks from the Ctrl-Z on.
 */
#include "filelist/list_copy.h"

#include <memory>

namespace marvolen {

bool copy_behind_text(PieceReader& list, CopyWriter& copy) {
    std::optional<std::int64_t> offset = list.ctrl_z_offset();
    if (!offset) return true;
    constexpr std::size_t kBlock = 64 * 1024;
    auto block = std::make_unique_for_overwrite<char[]>(kBlock);
    for (;;) {
        // A read may give less than a block; only 0 ends the copy.
        long got = list.read_raw_at(*offset, block.get(), kBlock);
        if (got < 0) return false;
        if (got == 0) return true;
        if (!copy.write_unbroken(std::string_view(block.get(), static_cast<std::size_t>(got))))
            return false;
        *offset += got;
    }
}

}  // namespace marvolen
