// The MPSSE driver's command bytes for representative calls of each export, against the
// command set of FTDI's application notes (AN_108 opcodes: 0x80/0x82 set the low/high
// port's value and direction, 0x81/0x83 read them, 0x86 sets the divisor, 0x8A/0x8B the
// master clock, 0x8C/0x8D three-phase clocking, 0x85 loopback off, 0x87 send immediate,
// 0x10-0x3F shift data with bit 0 = out on the falling edge, bit 1 = bits, bit 2 = in on
// the falling edge, bit 3 = LSB first, bit 4 = write, bit 5 = read; 0xAA is answered
// with 0xFA 0xAA). Lines: low bit 0 clock, 1 data out, 2 data in, 3 and 4 chip selects.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/bridge/mpsse_bridge.h"
#include "platform/bridge/notices.h"
#include "platform/clock.h"
#include "tests/platform/mpsse_test_link.h"

namespace {

using namespace qv::bridge;
using namespace mpssetest;

class MpsseBytes : public ::testing::Test {
protected:
    void SetUp() override
    {
        uint32_t count = 0;
        ASSERT_EQ(bridge.SPI_GetNumHiSpeedDevices(&count), 0u);
        ASSERT_EQ(count, 1u);
        char name[100], channel[5];
        uint32_t location = 0, type = 0;
        ASSERT_EQ(bridge.SPI_GetHiSpeedDeviceNameLocIDChannel(0, name, 100, &location, channel, 5, &type), 0u);
        ASSERT_EQ(bridge.SPI_OpenHiSpeedDevice(name, location, channel, &h), 0u);
        script.Reply(Hex("FA AA"));
        ASSERT_EQ(bridge.SPI_SetBitMode(h, 0, 2), 0u);
        enteringMpsse = script.TakeWritten();
        TakeNotices();
    }

    qv::VirtualClock clock{0, 0};
    qv::ScopedClock scoped{clock};
    Script script;
    MpsseBridge bridge{std::make_unique<ScriptedHost>(script)};
    BridgeHandle h = 0;
    std::string enteringMpsse;
};

TEST_F(MpsseBytes, OpeningEnteringMpsseAndClockSetUp)
{
    // Bit mode, purge, then the bad-command round trip that finds the replies' start.
    EXPECT_EQ(script.calls, (std::vector<std::string>{"bitmode 0 2", "purge"}));
    EXPECT_EQ(enteringMpsse, "AA 87");
    // The link test is a USB request that works in any bit mode.
    uint32_t type = 0;
    ASSERT_EQ(bridge.SPI_GetHiSpeedDeviceType(h, &type), 0u);
    EXPECT_EQ(type, kTypeFT232H);
    EXPECT_EQ(script.TakeWritten(), "");

    struct Case {
        const char* what;
        std::function<BridgeStatus()> call;
        const char* bytes;
        uint32_t hz; // the clock the call reports, 0 for none
    };
    uint32_t hz = 0;
    const Case cases[] = {
        {"init: 60 MHz master clock, adaptive and three-phase clocking off, divisor",
         [&] { return bridge.SPI_InitDevice(h, 1); }, "8A 97 8D 86 01 00", 0},
        {"divisor 4: 60 MHz / 10", [&] { return bridge.SPI_SetClock(h, 4, &hz); }, "86 04 00", 6'000'000},
        {"divide by five on", [&] { return bridge.SPI_TurnOnDivideByFiveClockingHiSpeedDevice(h); }, "8B", 0},
        {"divisor 1 of 12 MHz", [&] { return bridge.SPI_SetClock(h, 1, &hz); }, "86 01 00", 3'000'000},
        {"divide by five off", [&] { return bridge.SPI_TurnOffDivideByFiveClockingHiSpeedDevice(h); }, "8A", 0},
        {"divisor 0x1234", [&] { return bridge.SPI_SetClock(h, 0x1234, &hz); }, "86 34 12", 6'436},
        {"loopback off", [&] { return bridge.SPI_SetLoopback(h, 0); }, "85", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hz = 0;
        ASSERT_EQ(c.call(), 0u);
        EXPECT_EQ(script.TakeWritten(), c.bytes);
        EXPECT_EQ(hz, c.hz);
    }
    uint8_t ms = 0;
    ASSERT_EQ(bridge.SPI_SetDeviceLatencyTimer(h, 2), 0u);
    ASSERT_EQ(bridge.SPI_GetDeviceLatencyTimer(h, &ms), 0u);
    EXPECT_EQ(ms, 2);
    EXPECT_EQ(script.TakeWritten(), ""); // the latency timer is a USB request, no engine command
}

TEST_F(MpsseBytes, LinesSetWithASettleReadOrQueuedInFastMode)
{
    GpioLine low[8] = {}, high[8] = {};
    low[3] = {1, 1};  // P02 out high
    low[6] = {1, 0};  // P05 out low
    high[3] = {1, 0}; // controller clock out low
    high[4] = {1, 1}; // frame out high
    script.Reply(Hex("48 F0"));
    ASSERT_EQ(bridge.SPI_SetHiSpeedGPIOs(h, low, high), 0u);
    EXPECT_EQ(script.TakeWritten(), "80 08 48 82 10 18 81 83 87");

    // Only a port that changes is sent; the settle read is always there.
    high[3].level = 1;
    script.Reply(Hex("48 F8"));
    ASSERT_EQ(bridge.SPI_SetHiSpeedGPIOs(h, low, high), 0u);
    EXPECT_EQ(script.TakeWritten(), "82 18 18 81 83 87");

    // Fast mode: the writes wait for the end of fast mode and go out in one write.
    ASSERT_EQ(bridge.SPI_SetGPIOFast(h, 1, 0), 0u);
    high[3].level = 0;
    ASSERT_EQ(bridge.SPI_SetHiSpeedGPIOs(h, low, high), 0u);
    high[6] = {1, 1};
    ASSERT_EQ(bridge.SPI_SetHiSpeedGPIOs(h, low, high), 0u);
    ASSERT_EQ(bridge.SPI_SetGPIOFast(h, 1, 1), 0u);
    EXPECT_TRUE(script.writes.empty());
    ASSERT_EQ(bridge.SPI_SetGPIOFast(h, 0, 0), 0u);
    ASSERT_EQ(script.writes.size(), 1u);
    EXPECT_EQ(script.TakeWritten(), "82 10 18 82 50 58");

    // Fast-mode writes go out ahead of a read of the lines.
    ASSERT_EQ(bridge.SPI_SetGPIOFast(h, 1, 0), 0u);
    high[3].level = 1;
    ASSERT_EQ(bridge.SPI_SetHiSpeedGPIOs(h, low, high), 0u);
    script.Reply(Hex("80"));
    uint32_t levels[8] = {};
    ASSERT_EQ(bridge.SPI_GetHiSpeedDeviceGPIOs(h, levels), 0u);
    EXPECT_EQ(script.TakeWritten(), "82 58 58 83 87");
    EXPECT_EQ(levels[7], 1u);
    EXPECT_EQ(levels[6], 0u);
    ASSERT_EQ(bridge.SPI_SetGPIOFast(h, 0, 0), 0u);

    uint32_t lowLevels[8] = {}, highLevels[8] = {};
    script.Reply(Hex("04 01"));
    ASSERT_EQ(bridge.SPI_GetHiSpeedGPIOs(h, lowLevels, highLevels), 0u);
    EXPECT_EQ(script.TakeWritten(), "81 83 87");
    EXPECT_EQ(lowLevels[2], 1u);
    EXPECT_EQ(lowLevels[3], 0u);
    EXPECT_EQ(highLevels[0], 1u);
    EXPECT_EQ(bridge.SPI_SetGPIOFast(h, 0, 1), kStatusInvalidParameter);
}

// The controller's clock is paced by the number of writes: in fast mode each one is a
// set command of its own, in the order written, a write that repeats the lines included.
TEST_F(MpsseBytes, FastModeSendsEveryWriteRepeatsIncluded)
{
    GpioLine low[8] = {}, high[8] = {};
    high[3] = {1, 0}; // controller clock low
    high[4] = {1, 1}; // frame high
    high[6] = {1, 0}; // data to the controller low
    script.Reply(Hex("00 10"));
    ASSERT_EQ(bridge.SPI_SetHiSpeedGPIOs(h, low, high), 0u);
    script.TakeWritten();
    auto lines = [&](uint32_t clock, uint32_t data) {
        high[3].level = clock;
        high[6].level = data;
        ASSERT_EQ(bridge.SPI_SetHiSpeedGPIOs(h, low, high), 0u);
    };
    auto fast = [&](uint32_t a, uint32_t b) { ASSERT_EQ(bridge.SPI_SetGPIOFast(h, a, b), 0u); };

    // A bit from the controller: clock low, low again, then high.
    fast(1, 0);
    lines(0, 0);
    lines(0, 0);
    fast(1, 1);
    lines(1, 0);
    fast(0, 0);
    EXPECT_EQ(script.TakeWritten(), "82 10 58 82 10 58 82 18 58");

    // Two 0 bits to the controller, then the data line released.
    fast(1, 0);
    for (int bit = 0; bit < 2; ++bit) {
        lines(0, 0); // the data line at the bit's level: no change
        lines(1, 0);
        lines(0, 0);
    }
    fast(1, 1);
    high[6] = {0, 0};
    ASSERT_EQ(bridge.SPI_SetHiSpeedGPIOs(h, low, high), 0u);
    fast(0, 0);
    EXPECT_EQ(script.TakeWritten(), "82 10 58 82 18 58 82 10 58 82 10 58 82 18 58 82 10 58 82 10 18");
}

// A write may wait while the engine clocks out what it holds: its time-out covers the
// bits of the write, and the next call's covers what the bridge may still hold of it.
TEST_F(MpsseBytes, TimeOutsGrowWithTheBitsClocked)
{
    const uint8_t program = 0x02;
    const std::vector<uint8_t> stage(0x8000, 0x5A);
    struct Case {
        const char* what;
        uint32_t divisor;
        double bitMicros;
    };
    const Case cases[] = {
        {"30 MHz", 0, 1.0 / 30},
        {"10 kHz", 2999, 100},
        {"the slowest clock, 458 Hz", 0xFFFF, 1e6 * 65536 * 2 / 60e6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(bridge.SPI_InitDevice(h, c.divisor), 0u);
        script.writeTimeouts.clear();
        ASSERT_EQ(bridge.SPI_WriteHiSpeedDevice(h, SpiStart{}, 1, 0, 8, &program, 1, 1, 8 * 0x8000, stage.data(),
                                                0x8000, {}, {}),
                  0u);
        ASSERT_EQ(script.writeTimeouts.size(), 1u);
        const double frameMs = (8 + 8 * 0x8000) * c.bitMicros / 1000;
        EXPECT_GE(script.writeTimeouts[0], MpsseBridge::kWriteTimeoutMs + frameMs);
        // The bridge's receive buffer may still hold clocking from the frame.
        const double heldMs = std::min(frameMs, 8 * MpsseBridge::kBridgeBufferBytes * c.bitMicros / 1000);
        uint32_t levels[8];
        script.Reply(Hex("00"));
        ASSERT_EQ(bridge.SPI_GetHiSpeedDeviceGPIOs(h, levels), 0u);
        EXPECT_GE(script.writeTimeouts.back(), MpsseBridge::kWriteTimeoutMs + heldMs);
        EXPECT_GE(script.readTimeouts.back(), MpsseBridge::kReadTimeoutMs + heldMs);
        // Once answered, nothing is left in the bridge.
        script.Reply(Hex("00"));
        ASSERT_EQ(bridge.SPI_GetHiSpeedDeviceGPIOs(h, levels), 0u);
        EXPECT_LT(script.readTimeouts.back(), MpsseBridge::kReadTimeoutMs + 1);
        script.TakeWritten();
    }
}

TEST_F(MpsseBytes, SpiFramesOfEachKind)
{
    // Frame lines: clock (bit 0), data out (bit 1) and the chip select driven, data in
    // (bit 2) an input; chip-select line 0 idle high is 08. A frame ends at the idle
    // levels, which the next frame then starts from.
    const uint8_t wren = 0x06;
    const uint8_t program[4] = {0x02, 0x01, 0x23, 0x45};
    const uint8_t data[3] = {0xDE, 0xAD, 0x81};
    const uint8_t rdid = 0x9F;
    const uint8_t microwire[2] = {0x98, 0x80};
    SpiStart spi; // idle high on line 0
    SpiStart microwireStart;
    microwireStart.chipSelectIdleHigh = 0;
    SpiStart line1;
    line1.chipSelectLine = 1; // P01: bit 4
    uint8_t in[8] = {};
    uint32_t n = 0;
    struct Case {
        const char* what;
        std::function<BridgeStatus()> call;
        const char* reply;
        const char* bytes;
        const char* read; // the bytes the call hands back
    };
    const Case cases[] = {
        {"one command byte, MSB first, out on the falling edge",
         [&] { return bridge.SPI_WriteHiSpeedDevice(h, spi, 1, 0, 8, &wren, 1, 0, 0, nullptr, 0, {}, {}); }, "",
         "80 08 0B 80 00 0B 11 00 00 06 80 08 0B", ""},
        {"control bytes, then data bytes: data out ends high and goes back low",
         [&] { return bridge.SPI_WriteHiSpeedDevice(h, spi, 1, 0, 32, program, 4, 1, 24, data, 3, {}, {}); }, "",
         "80 00 0B 11 03 00 02 01 23 45 11 02 00 DE AD 81 80 08 0B", ""},
        {"LSB first, out on the rising edge",
         [&] { return bridge.SPI_Write(h, spi, 0, 1, 8, &wren, 1, 0, 0, nullptr, 0, {}, {}); }, "",
         "80 00 0B 18 00 00 06 80 08 0B", ""},
        {"read: data out back low before the chip answers, in on the rising edge",
         [&] { return bridge.SPI_ReadHiSpeedDevice(h, spi, 1, 0, 8, &rdid, 1, 1, 0, 32, in, &n, {}); }, "5A 40 12 00",
         "80 00 0B 11 00 00 9F 80 00 0B 20 03 00 80 08 0B 87", "5A 40 12 00"},
        {"read LSB first, in on the falling edge",
         [&] { return bridge.SPI_ReadHiSpeedDevice(h, spi, 1, 0, 8, &wren, 1, 0, 1, 8, in, &n, {}); }, "01",
         "80 00 0B 11 00 00 06 2C 00 00 80 08 0B 87", "01"},
        {"Microwire: chip select idle low, 9 bits as a byte and a bit",
         [&] { return bridge.SPI_Write(h, microwireStart, 1, 0, 9, microwire, 2, 0, 0, nullptr, 0, {}, {}); }, "",
         "80 00 0B 80 08 0B 11 00 00 98 13 00 80 80 00 0B", ""},
        {"Microwire read of 9 bits: the ninth bit comes back in bit 0 and is put first",
         [&] { return bridge.SPI_ReadHiSpeedDevice(h, microwireStart, 1, 0, 8, &wren, 1, 1, 0, 9, in, &n, {}); },
         "AB 01", "80 08 0B 11 00 00 06 20 00 00 22 00 80 00 0B 87", "AB 80"},
        {"chip-select line 1 (bit 4); line 0 keeps its level",
         [&] { return bridge.SPI_Write(h, line1, 1, 0, 8, &wren, 1, 0, 0, nullptr, 0, {}, {}); }, "",
         "80 10 1B 80 00 1B 11 00 00 06 80 10 1B", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script.Reply(Hex(c.reply));
        n = 0;
        ASSERT_EQ(c.call(), 0u);
        EXPECT_EQ(script.TakeWritten(), c.bytes);
        EXPECT_EQ(HexOf(Bytes(in, in + n)), c.read);
    }
}

TEST_F(MpsseBytes, QueuedFramesGoOutInOneWrite)
{
    const uint8_t wren = 0x06;
    const uint8_t page[4] = {0x02, 0x00, 0x01, 0x00};
    const uint8_t data[2] = {0x55, 0xAA};
    ASSERT_EQ(bridge.SPI_AddHiSpeedDeviceWriteCmd(h, SpiStart{}, 1, 0, 8, &wren, 1, 0, 0, nullptr, 0, {}), 0u);
    ASSERT_EQ(bridge.SPI_AddHiSpeedDeviceWriteCmd(h, SpiStart{}, 1, 0, 32, page, 4, 1, 16, data, 2, {}), 0u);
    EXPECT_TRUE(script.writes.empty());
    uint8_t readBack[4];
    uint32_t count = 9;
    ASSERT_EQ(bridge.SPI_ExecuteDeviceCmdSequence(h, readBack, &count), 0u);
    EXPECT_EQ(count, 0u);
    ASSERT_EQ(script.writes.size(), 1u);
    EXPECT_EQ(script.TakeWritten(), "80 08 0B 80 00 0B 11 00 00 06 80 08 0B "
                                    "80 00 0B 11 03 00 02 00 01 00 11 01 00 55 AA 80 08 0B");
    // The queue holds at most kMaxQueuedFrames frames.
    for (uint32_t i = 0; i < MpsseBridge::kMaxQueuedFrames; ++i)
        ASSERT_EQ(bridge.SPI_AddHiSpeedDeviceWriteCmd(h, SpiStart{}, 1, 0, 8, &wren, 1, 0, 0, nullptr, 0, {}), 0u);
    EXPECT_EQ(bridge.SPI_AddHiSpeedDeviceWriteCmd(h, SpiStart{}, 1, 0, 8, &wren, 1, 0, 0, nullptr, 0, {}),
              kStatusBufferTooSmall);
}

// Closing leaves no line driven: both ports all inputs, then the engine off (bit mode 0),
// before the channel closes; what was still queued is dropped.
TEST_F(MpsseBytes, ClosingReleasesEveryLineAndLeavesTheEngine)
{
    GpioLine low[8] = {}, high[8] = {};
    for (GpioLine& line : low)
        line = {1, 1};
    for (GpioLine& line : high)
        line = {1, 0};
    script.Reply(Hex("FF 00"));
    ASSERT_EQ(bridge.SPI_SetHiSpeedGPIOs(h, low, high), 0u);
    ASSERT_EQ(bridge.SPI_SetGPIOFast(h, 1, 0), 0u);
    high[0].level = 1;
    ASSERT_EQ(bridge.SPI_SetHiSpeedGPIOs(h, low, high), 0u); // queued
    script.TakeWritten();
    script.calls.clear();
    ASSERT_EQ(bridge.SPI_Close(h), 0u);
    EXPECT_EQ(script.TakeWritten(), "80 00 00 82 00 00");
    EXPECT_EQ(script.calls, (std::vector<std::string>{"bitmode 0 0"}));

    auto open = [&](MpsseBridge& b) {
        BridgeHandle handle = 0;
        EXPECT_EQ(b.SPI_OpenHiSpeedDevice("Test Bridge A", 0x01200000, "A", &handle), 0u);
        return handle;
    };
    // Never put in MPSSE mode: nothing to release.
    script.calls.clear();
    h = open(bridge);
    ASSERT_EQ(bridge.SPI_Close(h), 0u);
    EXPECT_EQ(script.TakeWritten(), "");
    EXPECT_TRUE(script.calls.empty());

    // A bridge library that goes away with the channel open closes it the same way.
    {
        MpsseBridge other{std::make_unique<ScriptedHost>(script)};
        uint32_t count = 0;
        ASSERT_EQ(other.SPI_GetNumHiSpeedDevices(&count), 0u);
        const BridgeHandle o = open(other);
        script.Reply(Hex("FA AA"));
        ASSERT_EQ(other.SPI_SetBitMode(o, 0, 2), 0u);
        script.TakeWritten();
        script.calls.clear();
    }
    EXPECT_EQ(script.TakeWritten(), "80 00 00 82 00 00");
    EXPECT_EQ(script.calls, (std::vector<std::string>{"bitmode 0 0"}));
}

// I2C on the engine's lines: SCL = bit 0, SDA out = bit 1 (released as an input for the
// chip's acknowledge and data), SDA in = bit 2; three-phase clocking at 400 kHz (divisor
// 49 of 60 MHz); START and STOP as set-bits commands held four times (AN_255).
std::string Held(const char* command)
{
    std::string out;
    for (int i = 0; i < 4; ++i)
        out += std::string(i ? " " : "") + command;
    return out;
}
const std::string kEnter = "8A 8C 86 31 00";
const std::string kStart = "80 02 03 " + Held("80 03 03") + " " + Held("80 01 03") + " " + Held("80 00 03");
const std::string kStop = Held("80 00 03") + " " + Held("80 01 03") + " " + Held("80 03 03");
const std::string kLeave = "8D 86 00 00"; // back to the SPI divisor (0 here)

TEST_F(MpsseBytes, I2cWriteAndRead)
{
    const uint8_t write[2] = {0xA0, 0x05};
    // The control byte alone (so that it can be retried), then the rest with the STOP.
    script.Reply(Hex("00 00"));
    ASSERT_EQ(bridge.I2C_GHKFF(h, write, 2, 1, 20, 2, nullptr, 0), 0u);
    EXPECT_EQ(script.TakeWritten(), kEnter + " " + kStart
                                        + " 80 02 03 11 00 00 A0 80 00 01 22 00 87"
                                          " 80 00 03 11 00 00 05 80 02 01 22 00 "
                                        + kStop + " " + kLeave + " 87");

    // A read of one byte: control | 1, the byte in, the master's not-acknowledge out.
    const uint8_t control = 0xA1;
    uint8_t byte = 0;
    script.Reply(Hex("00 5C"));
    ASSERT_EQ(bridge.I2C_GHKFF(h, &control, 1, 1, 20, 2, &byte, 1), 0u);
    EXPECT_EQ(byte, 0x5C);
    EXPECT_EQ(script.TakeWritten(), kEnter + " " + kStart
                                        + " 80 02 03 11 00 00 A1 80 02 01 22 00 87"
                                          " 20 00 00 80 02 03 13 00 80 "
                                        + kStop + " " + kLeave + " 87");
}

TEST_F(MpsseBytes, I2cControlByteIsRetriedOneMillisecondApart)
{
    const uint8_t control = 0xA1;
    uint8_t byte = 0;
    // Not acknowledged twice (the chip is busy writing), then acknowledged.
    script.Reply(Hex("01 01 00 77"));
    const uint64_t slept = clock.TotalSleptMicros();
    ASSERT_EQ(bridge.I2C_GHKFF(h, &control, 1, 1, 20, 2, &byte, 1), 0u);
    EXPECT_EQ(byte, 0x77);
    EXPECT_EQ(clock.TotalSleptMicros() - slept, 2000u);
    const std::string written = script.TakeWritten();
    size_t stops = 0;
    for (size_t at = written.find(kStop); at != std::string::npos; at = written.find(kStop, at + 1))
        ++stops;
    EXPECT_EQ(stops, 3u) << written; // after each refusal and at the end

    // Never acknowledged: the retries run out.
    script.Reply(Hex("01 01 01"));
    EXPECT_EQ(bridge.I2C_GHKFF(h, &control, 1, 1, 2, 2, &byte, 1), kStatusNack);
}

} // namespace
