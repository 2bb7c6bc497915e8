/*
 * Keeps one temporary file per process, made on the first call and rewritten on each later one, so
 * that a harness can hand its bytes to code that wants a path. It is removed at normal exit.
 */
#include "fuzz/fuzz_input.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace qv::fuzz {

std::string WriteScratch(const uint8_t* data, size_t size)
{
    static std::string path;
    if (path.empty()) {
        const char* dir = std::getenv("TMPDIR");
        std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/qvfuzz-XXXXXX";
        int fd = mkstemp(pattern.data());
        if (fd < 0)
            return {};
        close(fd);
        path = pattern;
        std::atexit([] { unlink(path.c_str()); });
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return {};
    // An empty input may come with a null pointer: nothing to write then.
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    // The close comes first in the test so that it runs even after a short write; a failed flush
    // counts too.
    ok = std::fclose(f) == 0 && ok;
    return ok ? path : std::string();
}

} // namespace qv::fuzz
