// The close of a replaced list beside the run: each handed descriptor is closed, the one before
// by the time the next is handed over.
#ifndef _WIN32
#include "host/side_closer.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

namespace marvolen {
namespace {

// Whether the write end of the pipe that `read_end` reads is closed, within `wait_ms`.
bool writer_closed(int read_end, int wait_ms) {
    pollfd at{read_end, POLLIN, 0};
    if (::poll(&at, 1, wait_ms) != 1) return false;
    char byte;
    return ::read(read_end, &byte, 1) == 0;
}

TEST(SideCloser, ClosesEachDescriptorAndTheOneBeforeByTheNextHandOver) {
    int first[2];
    int second[2];
    ASSERT_EQ(::pipe(first), 0);
    ASSERT_EQ(::pipe(second), 0);

    host::close_beside_run(first[1]);
    host::close_beside_run(second[1]);
    EXPECT_TRUE(writer_closed(first[0], 0)) << "the earlier close was not waited for";
    EXPECT_TRUE(writer_closed(second[0], 10'000));

    ::close(first[0]);
    ::close(second[0]);
}

}  // namespace
}  // namespace marvolen
#endif
