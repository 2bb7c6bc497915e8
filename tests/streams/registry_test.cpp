/*
 * Checks that the library's stored classes can be registered twice with the same result, and that
 * TCollection, unlike TResourceCollection, has no registration.
 */
#include <gtest/gtest.h>

#include "streams/registry.h"

TEST(StreamableRegistry, LibraryClassesRegistered)
{
    EXPECT_EQ(RegisterStreamsStreamables(), 1);
    EXPECT_EQ(RegisterStreamsStreamables(), 1);
    EXPECT_NE(FindStreamableRegistration("TResourceCollection"), nullptr);
    EXPECT_EQ(FindStreamableRegistration("TCollection"), nullptr);
}
