// Test entry point: every test gets a home folder of its own, below one for the process,
// so tests never share the data directory, the lock file, log files or buffer segments,
// whether ctest runs them one by one and in parallel or a binary runs them all in one
// process, in any order. It also tells the tests where the sources and the build (with
// its sample library) are.
#include "core/system_state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

void SetHome(const std::string& home)
{
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    unsetenv("XDG_DOCUMENTS_DIR");
    theSystemState.InitDataDirectory();
}

// A fresh home (and so a fresh data directory) for each test; removed when it ends.
class HomePerTest : public testing::EmptyTestEventListener {
public:
    explicit HomePerTest(std::string processHome) : processHome_(std::move(processHome)) {}

    void OnTestStart(const testing::TestInfo&) override
    {
        std::string tmpl = processHome_ + "/test-XXXXXX";
        if (mkdtemp(tmpl.data())) {
            testHome_ = tmpl;
            SetHome(testHome_);
        }
    }
    void OnTestEnd(const testing::TestInfo&) override
    {
        if (testHome_.empty())
            return;
        SetHome(processHome_);
        std::error_code ec;
        std::filesystem::remove_all(testHome_, ec);
        testHome_.clear();
    }

private:
    std::string processHome_;
    std::string testHome_;
};

} // namespace

int main(int argc, char** argv)
{
    setenv("QV_SOURCE_DIR", QV_SOURCE_DIR_DEFAULT, 0);
    setenv("QV_BINARY_DIR", QV_BINARY_DIR_DEFAULT, 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string tmpl = (std::filesystem::temp_directory_path() / "qvtest-XXXXXX").string();
    char* home = mkdtemp(tmpl.data());
    testing::InitGoogleTest(&argc, argv);
    if (home) {
        SetHome(home);
        testing::UnitTest::GetInstance()->listeners().Append(new HomePerTest(home));
    }
    int rc = RUN_ALL_TESTS();
    if (home) {
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }
    return rc;
}
