// Closes, beside the run, files whose last close costs more than the run need wait for.
#pragma once

namespace marvolen::host {

// Closes `fd`, a file that another has just replaced under its name, on a thread of its own:
// the last close of such a file frees its blocks, a millisecond and more for a list of
// megabytes, while the run can go on with the next. One close is under way at a time; the
// next one, and the end of the run, wait for it. Where no thread can be started, it closes
// `fd` at once.
void close_beside_run(int fd);

}  // namespace marvolen::host
