// The MPSSE driver when the USB side goes wrong: a bridge that stops answering, one that is
// unplugged, and the read loop's time-out; and the lines it leaves for the log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bridge/mpsse_bridge.h"
#include "platform/bridge/notices.h"
#include "platform/bridge/transport.h"
#include "platform/clock.h"
#include "tests/platform/mpsse_test_link.h"

namespace {

using namespace qv::bridge;
using namespace mpssetest;

BridgeHandle OpenFirst(BridgeLibrary& lib)
{
    uint32_t count = 0;
    char name[100], channel[5];
    uint32_t location = 0, type = 0;
    BridgeHandle h = 0;
    if (lib.SPI_GetNumHiSpeedDevices(&count) != 0 || count == 0
        || lib.SPI_GetHiSpeedDeviceNameLocIDChannel(0, name, 100, &location, channel, 5, &type) != 0
        || lib.SPI_OpenHiSpeedDevice(name, location, channel, &h) != 0)
        return 0;
    return h;
}

bool Noticed(const std::vector<Notice>& notices, const std::string& fragment)
{
    for (const Notice& n : notices)
        if (n.text.find(fragment) != std::string::npos)
            return true;
    return false;
}

TEST(MpsseLink, ABridgeThatStopsAnsweringFailsTheCallAndStaysFailedUntilReopened)
{
    Script script;
    MpsseBridge bridge{std::make_unique<ScriptedHost>(script)};
    TakeNotices();
    BridgeHandle h = OpenFirst(bridge);
    ASSERT_NE(h, 0u);
    EXPECT_TRUE(Noticed(TakeNotices(), "USB bridge: FT232H \"Test Bridge A\" channel A at USB bus 1 port 2"));

    script.silent = true;
    uint32_t low[8], high[8];
    EXPECT_EQ(bridge.SPI_GetHiSpeedGPIOs(h, low, high), kStatusTimeout);
    const auto notices = TakeNotices();
    EXPECT_TRUE(Noticed(notices, "USB bridge \"Test Bridge A\": read failed (silent)")) << notices.size();
    // Nothing more goes to a bridge that is out of step, even once it answers again.
    script.silent = false;
    script.TakeWritten();
    uint32_t hz = 0, type = 0;
    EXPECT_EQ(bridge.SPI_SetClock(h, 2, &hz), kStatusIoError);
    EXPECT_EQ(bridge.SPI_GetHiSpeedDeviceType(h, &type), kStatusIoError);
    EXPECT_EQ(script.TakeWritten(), "");

    ASSERT_EQ(bridge.SPI_Close(h), 0u);
    EXPECT_EQ(bridge.SPI_Close(h), kStatusInvalidHandle);
    h = OpenFirst(bridge);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(bridge.SPI_GetHiSpeedDeviceType(h, &type), 0u);
}

TEST(MpsseLink, AnUnpluggedBridgeFailsEveryKindOfCall)
{
    Script script;
    MpsseBridge bridge{std::make_unique<ScriptedHost>(script)};
    const uint8_t byte = 0x06;
    uint8_t in[4];
    uint32_t n = 0, type = 0;
    GpioLine lines[8] = {};
    struct Case {
        const char* what;
        std::function<BridgeStatus(BridgeHandle)> call;
    };
    const Case cases[] = {
        {"link test", [&](BridgeHandle h) { return bridge.SPI_GetHiSpeedDeviceType(h, &type); }},
        {"lines", [&](BridgeHandle h) { return bridge.SPI_SetHiSpeedGPIOs(h, lines, lines); }},
        {"frame",
         [&](BridgeHandle h) {
             return bridge.SPI_WriteHiSpeedDevice(h, SpiStart{}, 1, 0, 8, &byte, 1, 0, 0, nullptr, 0, {}, {});
         }},
        {"read",
         [&](BridgeHandle h) {
             return bridge.SPI_ReadHiSpeedDevice(h, SpiStart{}, 1, 0, 8, &byte, 1, 1, 0, 32, in, &n, {});
         }},
        {"I2C", [&](BridgeHandle h) { return bridge.I2C_GHKFF(h, &byte, 1, 1, 20, 2, in, 1); }},
        {"bit mode", [&](BridgeHandle h) { return bridge.SPI_SetBitMode(h, 0, 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script.gone = false;
        BridgeHandle h = OpenFirst(bridge);
        ASSERT_NE(h, 0u);
        script.gone = true;
        EXPECT_EQ(c.call(h), kStatusIoError);
        EXPECT_EQ(bridge.SPI_Close(h), 0u);
    }
}

TEST(MpsseLink, OneChannelAtATimeByItsListedName)
{
    Script script;
    MpsseBridge bridge{std::make_unique<ScriptedHost>(script)};
    BridgeHandle h = 0;
    EXPECT_EQ(bridge.SPI_OpenHiSpeedDevice("Other Bridge A", 0x01200000, "A", &h), kStatusDeviceNotFound);
    EXPECT_EQ(bridge.SPI_OpenHiSpeedDevice("Test Bridge A", 0x01200000, "B", &h), kStatusDeviceNotFound);
    ASSERT_EQ(bridge.SPI_OpenHiSpeedDevice("Test Bridge A", 0x01200000, "A", &h), 0u);
    BridgeHandle again = 0;
    EXPECT_EQ(bridge.SPI_OpenHiSpeedDevice("Test Bridge A", 0x01200000, "A", &again), kStatusDeviceNotOpened);
    uint32_t version = 0;
    EXPECT_EQ(bridge.SPI_GetDriverVersion(h, &version), 0u);
    EXPECT_EQ(version, 0x01050000u);
    EXPECT_EQ(bridge.SPI_GetDriverVersion(h + 1, &version), kStatusInvalidHandle);
}

// The read loop of a real bridge: each empty read waits for a status packet (16 ms here).
TEST(MpsseLink, ReadsTimeOutWhenTheBridgeSendsNothing)
{
    qv::VirtualClock clock{0, 16'000};
    qv::ScopedClock scoped{clock};
    struct Case {
        const char* what;
        std::vector<int> answers; // bytes per read; -1 fails; past the end: nothing
        TransportResult result;
    };
    const Case cases[] = {
        {"all at once", {4}, TransportResult::Ok},
        {"in pieces with empty reads between", {1, 0, 0, 2, 1}, TransportResult::Ok},
        {"nothing ever comes", {}, TransportResult::Timeout},
        {"part of it, then nothing", {3}, TransportResult::Timeout},
        {"the USB read fails", {1, -1}, TransportResult::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        size_t call = 0;
        auto readSome = [&](uint8_t* out, size_t n) {
            const int answer = call < c.answers.size() ? c.answers[call] : 0;
            ++call;
            for (int i = 0; i < answer && size_t(i) < n; ++i)
                out[i] = 0x5A;
            return answer;
        };
        uint8_t out[4] = {};
        EXPECT_EQ(ReadFully(readSome, out, 4, 100), c.result);
        EXPECT_LE(call, 10u); // bounded by the time-out, never a hang
    }
}

} // namespace
