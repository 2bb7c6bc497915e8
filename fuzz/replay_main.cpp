// Runs the harness's entry point once per file of the folders (or files) named on the
// command line, as the normal test run does with the corpora and regression inputs. The
// run has a home folder of its own, so replays in parallel never share a data directory.
#include "core/system_state.h"

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fs = std::filesystem;

namespace {

int RunFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 0;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::string home = (fs::temp_directory_path() / "qvreplay-XXXXXX").string();
    if (mkdtemp(home.data())) {
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        unsetenv("XDG_DOCUMENTS_DIR");
        theSystemState.InitDataDirectory();
    } else {
        home.clear();
    }
    int failed = 0, run = 0;
    for (int i = 1; i < argc; ++i) {
        fs::path arg(argv[i]);
        std::error_code ec;
        if (fs::is_directory(arg, ec)) {
            for (const auto& entry : fs::recursive_directory_iterator(arg))
                if (entry.is_regular_file() && entry.path().filename() != "README.md") {
                    failed += !RunFile(entry.path());
                    ++run;
                }
        } else if (fs::exists(arg, ec)) {
            failed += !RunFile(arg);
            ++run;
        }
    }
    std::printf("%d inputs replayed\n", run);
    if (!home.empty()) {
        std::error_code ec;
        fs::remove_all(home, ec);
    }
    return failed ? 1 : 0;
}
