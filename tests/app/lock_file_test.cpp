/*
 * Checks that a lock file can be held by one object at a time: a second opener is refused until
 * the holder closes, Close(true) deletes the file while Close(false) leaves it, and an empty, null
 * or unreachable path gives 0.
 */
#include "app/core/lock_file.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(ExclusiveLockFile, HeldByOneOpenerAtATimeAndDeletedOnRequest) {
    std::string path = (std::filesystem::temp_directory_path() / "qv_lock_test.tkn").string();
    std::filesystem::remove(path);
    ExclusiveLockFile first, second;
    EXPECT_EQ(first.Open(path.c_str()), 1);
    EXPECT_EQ(first.Open(path.c_str()), 1); // already held
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(second.Open(path.c_str()), 0);
    first.Close(false);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(second.Open(path.c_str()), 1);
    second.Close(true);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(first.Open(""), 0);
    EXPECT_EQ(first.Open(nullptr), 0);
    EXPECT_EQ(first.Open("/nonexistent-dir/x.tkn"), 0);
}

} // namespace
