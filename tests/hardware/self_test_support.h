// The self test in the tests: a simulated programmer opened as the machine search opens
// it, the cells as letters, and reading a report back: its lines, and a decoder of its
// dump block (the inverse of the scramble) that recovers the three memory copies.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "hardware/cspi25xx.h"
#include "hardware/self_test.h"
#include "platform/clock.h"
#include "tests/support/fault_bridge.h"
#include "platform/sim/sim_bridge.h"

namespace qvtest {

// An empty socket on a clock of its own, beneath the MPSSE driver with a fault bridge above
// it; theProgrammer is the rig's link while it lives.
struct SelfTestRig {
    SelfTestRig() : clockGuard(clock), bridgeGuard(*faults), saved(theProgrammer)
    {
        theProgrammer = &link;
        ProgrammerSerial serial;
        link.OpenDevice(serial);
    }
    ~SelfTestRig()
    {
        sim.SetCallHook(nullptr);
        theProgrammer = saved;
    }
    SelfTestRig(const SelfTestRig&) = delete;
    SelfTestRig& operator=(const SelfTestRig&) = delete;
    // Runs `action` once, at the first USB transfer of the script step `code`.
    void AtStep(uint32_t code, std::function<void()> action)
    {
        sim.SetCallHook([code, action = std::move(action), done = false]() mutable {
            const int at = theSelfTest.scriptPosition;
            if (!done && at >= 0 && at < kSelfTestScriptSteps && kSelfTestScript[at].code == code) {
                done = true;
                action();
            }
        });
    }

    // The indicator states sent, as numbers.
    std::vector<int> Indicators()
    {
        const auto& history = sim.Controller().IndicatorHistory();
        return std::vector<int>(history.begin(), history.end());
    }

    qv::VirtualClock clock{0, 0};
    qv::ScopedClock clockGuard;
    qv::sim::SimProgrammer sim;
    std::unique_ptr<qv::bridge::MpsseBridge> driver = qv::sim::MakeMpsseBridge(sim);
    std::unique_ptr<qvtest::FaultBridge> faults = qvtest::MakeFaultBridge(*driver);
    qv::bridge::ScopedBridge bridgeGuard;
    CSPI25XX link;
    CSPI25XX* saved;
};

// The cells of theSelfTest as one letter each: '.' blank, T, P, F, A.
inline std::string SelfTestCells()
{
    std::string out;
    for (int32_t state : theSelfTest.cellStates)
        out += state >= 0 && state <= 4 ? ".TPFA"[state] : '?';
    return out;
}

// The lines of a file without their line feeds; empty when it cannot be read.
inline std::vector<std::string> ReportLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

inline const char kReportFrame[] = ":=============================================:";

struct DecodedReport {
    bool framed = false;        // the report ends with the framing lines around 129 lines of 16 bytes
    bool sumValid = false;      // the stored sum matches the unscrambled block
    size_t textLines = 0;       // lines before the first framing line
    std::vector<uint8_t> block; // unscrambled
    std::vector<uint8_t> memory, block12, block32;
};

inline DecodedReport DecodeReport(const std::vector<std::string>& lines)
{
    using namespace selftest;
    DecodedReport d;
    size_t first = 0;
    while (first < lines.size() && lines[first] != kReportFrame)
        ++first;
    d.textLines = first;
    if (first + kDumpLines + 2 != lines.size() || lines.back() != kReportFrame)
        return d;
    std::vector<uint8_t> b;
    for (int n = 0; n < kDumpLines; ++n) {
        const std::string& line = lines[first + 1 + n];
        if (line.size() != 16 * 3 - 1)
            return d;
        for (int k = 0; k < 16; ++k) {
            unsigned value = 0;
            char hex[3] = {line[k * 3], line[k * 3 + 1], 0};
            if (std::sscanf(hex, "%2x", &value) != 1 || (k < 15 && line[k * 3 + 2] != ' '))
                return d;
            b.push_back(static_cast<uint8_t>(value));
        }
    }
    d.framed = true;

    uint8_t key[64];
    std::memcpy(key, &b[kKeyTableTail], 32);
    std::memcpy(key + 32, &b[0], 32);
    for (int i = kScrambledFirst; i < kScrambledEnd; ++i) {
        b[i] ^= key[32 + i % kXorModulus];
        b[i] = static_cast<uint8_t>(b[i] - key[i % kAddModulus]);
    }
    uint32_t sum = 0;
    for (int i = 0; i < kBlockSize; ++i)
        if (i < kSumOffset || i >= kSumOffset + 4)
            sum += b[i];
    uint32_t stored = 0;
    for (int k = 0; k < 4; ++k)
        stored |= static_cast<uint32_t>(b[kSumOffset + k]) << (8 * k);
    d.sumValid = sum == stored;

    const uint8_t keyByte = b[kKeyBase + b[0]];
    const uint8_t rotation = b[kRotationBase + b[0]];
    const int r = rotation & 7;
    auto decode = [&](int offset, size_t count) {
        std::vector<uint8_t> out;
        for (size_t i = 0; i < count; ++i) {
            const uint8_t x = b[offset + i];
            // Undo the rotation (right when the top bit is set), then the key.
            const uint8_t back = rotation & 0x80 ? static_cast<uint8_t>((x << r) | (x >> (8 - r)))
                                                 : static_cast<uint8_t>((x >> r) | (x << (8 - r)));
            out.push_back(static_cast<uint8_t>(back ^ keyByte));
        }
        return out;
    };
    d.memory = decode(kMemoryOffset, 640);
    d.block12 = decode(kBlock12Offset, 12);
    d.block32 = decode(kBlock32Offset, 32);
    d.block = b;
    return d;
}

} // namespace qvtest
