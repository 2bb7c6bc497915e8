// Small pieces the bench programs share: the clock in seconds, one figure line, and a
// private data directory for the buffers' segment files.
#pragma once
#include "core/system_state.h"
#include "platform/clock.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <stdlib.h>

namespace qv::bench {

// Seconds on the program clock.
inline double Now() { return static_cast<double>(GetMicroTicks()) * 1e-6; }

// One "name value unit" line.
inline void Figure(const char* name, double value, const char* unit) { std::printf("%s %.1f %s\n", name, value, unit); }

// A private data directory for the buffers' segment files, removed at the end.
struct DataDir {
    std::string path;
    DataDir()
    {
        std::string base = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
        std::string pattern = base + "/qvbenchXXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        path = pattern + "/";
        std::snprintf(theSystemState.dataDir, sizeof theSystemState.dataDir, "%s", path.c_str());
    }
    ~DataDir() { std::filesystem::remove_all(path); }
    DataDir(const DataDir&) = delete;
    DataDir& operator=(const DataDir&) = delete;
};

} // namespace qv::bench
