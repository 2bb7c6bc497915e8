// The machine search's lock file and the hardware link's re-open share one lock: the one
// process never refuses itself, another holder refuses both.
#include "app/search_lock.h"
#include "hardware/link_checks.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

namespace {

namespace fs = std::filesystem;

TEST(MachineSearchLock, HeldByOneHolderAtATimeAndDeletedWhenLetGo)
{
    std::string path = (fs::temp_directory_path() / ("qv_search_lock_" + std::to_string(::getpid()))).string();
    fs::remove(path);
    {
        std::optional<MachineSearchLock> first;
        first.emplace(path.c_str());
        EXPECT_TRUE(first->Held());
        EXPECT_TRUE(fs::exists(path));
        // A second holder, in this process or another, is refused; so is the link's lock.
        MachineSearchLock second(path.c_str());
        EXPECT_FALSE(second.Held());
        LinkLockFile link(path.c_str());
        EXPECT_FALSE(link.Held());
        first.reset();
        EXPECT_FALSE(fs::exists(path)); // a refused holder deletes nothing
    }
    EXPECT_FALSE(fs::exists(path));
    {
        // The link's lock leaves its file behind; the search takes it over and deletes it.
        {
            LinkLockFile link(path.c_str());
            ASSERT_TRUE(link.Held());
        }
        ASSERT_TRUE(fs::exists(path));
        MachineSearchLock search(path.c_str());
        EXPECT_TRUE(search.Held());
    }
    EXPECT_FALSE(fs::exists(path));

    EXPECT_FALSE(MachineSearchLock("").Held());
    EXPECT_FALSE(MachineSearchLock(nullptr).Held());
    EXPECT_FALSE(MachineSearchLock("/nonexistent-dir/x.tkn").Held());
}

TEST(MachineSearchLock, AnotherOpenerHoldingTheFileRefusesTheSearch)
{
    std::string path = (fs::temp_directory_path() / ("qv_search_lock2_" + std::to_string(::getpid()))).string();
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    {
        MachineSearchLock search(path.c_str());
        EXPECT_FALSE(search.Held());
    }
    EXPECT_TRUE(fs::exists(path)); // the other holder's file stays
    ::close(fd);
    fs::remove(path);
}

} // namespace
