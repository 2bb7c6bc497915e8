/*
 * Runs a virtual clock through the platform's time calls and checks that reads as well as sleeps
 * advance it.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

TEST(VirtualClock, AdvancesOnReadAndSleep)
{
    qv::VirtualClock clock(0, 1000);
    qv::ScopedClock guard(clock);
    uint32_t t0 = GetTickCount();
    Sleep(250);
    uint32_t t1 = GetTickCount();
    // 250 ms slept plus one 1000 µs step for a read.
    EXPECT_EQ(t1 - t0, 251u);
    // A busy-wait loop on the tick count ends.
    uint32_t start = GetTickCount();
    int reads = 0;
    while (GetTickCount() - start < 100)
        ++reads;
    EXPECT_LE(reads, 101);
    EXPECT_EQ(clock.TotalSleptMicros(), 250000u);
}
