// A fresh data directory per test and small segments, so segment crossings are cheap.
#pragma once
#include "core/system_state.h"
#include "buffer/buffer.h"
#include "tests/support/message_recorder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Tests derive from this to get a data directory and segment size of their own. Buffers should be
// locals of the test body, so that they are closed before TearDown removes the directory under
// them.
class BufferDirTest : public ::testing::Test {
protected:
    static constexpr uint32_t kSeg = 4096;

    void SetUp() override
    {
        // A writable array, because mkdtemp replaces the X characters in place.
        char tmpl[] = "/tmp/qvbuffer.XXXXXX";
        dir = ::mkdtemp(tmpl);
        // File names are appended directly to dir, so it has to end in a slash.
        dir += '/';
        std::snprintf(theSystemState.dataDir, sizeof theSystemState.dataDir, "%s", dir.c_str());
        TBuffer::SetDefaultSegmentSize(kSeg);
    }
    void TearDown() override
    {
        // Size 0 brings back the built-in default, so later tests in the process don't inherit 4
        // KiB segments.
        TBuffer::SetDefaultSegmentSize(0);
        std::filesystem::remove_all(dir);
    }
    std::vector<uint8_t> FileBytes(const std::string& path) const
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) const
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Lengths of the segment files "<name>.000", "<name>.001", ... up to the first missing.
    std::vector<uint64_t> SegmentLengths(const std::string& name) const
    {
        std::vector<uint64_t> lengths;
        for (;;) {
            char suffix[8];
            // The suffix is hexadecimal: the eleventh file ends in .00a.
            std::snprintf(suffix, sizeof suffix, ".%03zx", lengths.size());
            std::error_code error;
            // The overload with an error code reports a missing file through error instead of
            // throwing, which is what ends the loop.
            const auto length = std::filesystem::file_size(dir + name + suffix, error);
            if (error)
                return lengths;
            lengths.push_back(length);
        }
    }
    std::vector<uint8_t> ReadAll(TBuffer& b, uint64_t address, uint32_t count) const
    {
        std::vector<uint8_t> v(count);
        // A short read gives a shorter vector, so comparing the result checks the count as well as
        // the bytes.
        v.resize(b.Read(v.data(), address, count));
        return v;
    }

    std::string dir;
    qvtest::MessageRecorder recorder;
};
