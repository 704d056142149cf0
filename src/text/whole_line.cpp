#include "text/whole_line.h"

namespace marvolen {

LineRead read_whole_line(PieceReader& reader, std::string& line, std::size_t limit,
                         const std::function<void(std::string_view)>& rest) {
    // One character more than the limit tells a line that fits from one that does not.
    const ReadResult read = reader.read_piece(line, limit + 2);
    if (read == ReadResult::end) return LineRead::end;
    if (read == ReadResult::failed) return LineRead::failed;
    if (line.back() == '\n' || line.size() <= limit) return LineRead::line;

    // The rest goes by in pieces of a bounded size, to the line's end or the text's.
    if (rest) rest(std::string_view(line).substr(limit));
    line.resize(limit);
    constexpr std::size_t kPassOver = 65536;
    std::string more;
    for (;;) {
        const ReadResult read_more = reader.read_piece(more, kPassOver);
        if (read_more == ReadResult::failed) return LineRead::failed;
        if (read_more == ReadResult::end) return LineRead::too_long;
        if (rest) rest(more);
        if (more.back() == '\n') return LineRead::too_long;
    }
}

}  // namespace marvolen
