// The controller channel: frames, code commands, indicator, serial number, calibration
// and supply levels.
#include <cmath>
#include <cstring>
#include <limits>

#include "hw_fixture.h"
#include "platform/bridge/protocol.h"

namespace {

using qvtest::HardwareTest;
using Trace = std::vector<std::string>;
namespace proto = qv::bridge::protocol;

class ControllerTest : public HardwareTest {
protected:
    void SetUp() override { Open(); }
    const std::vector<uint8_t>& Codes() { return sim.Controller().CodeHistory(); }
};

// The calls of one frame 0x10 as the channel defines them, built from the pin images.
Trace ExpectedCodeFrame(uint8_t code, uint8_t highDir, uint8_t highLvl)
{
    Trace t;
    // Mode 0 drives the pin low, 1 drives it high and 2 releases it. Each call sends the state of
    // all eight high pins, so direction and level carry over from step to step: from 00/00,
    // gpio(4, 0) gives 10/00 and gpio(4, 1) then 10/10.
    auto gpio = [&](int bit, int mode) {
        if (mode < 2) {
            highDir |= uint8_t(1u << bit);
            highLvl = mode ? uint8_t(highLvl | (1u << bit)) : uint8_t(highLvl & ~(1u << bit));
        } else {
            // Releasing a pin clears only its direction bit; the level bit keeps its last value
            // and still shows in the line.
            highDir &= uint8_t(~(1u << bit));
        }
        char line[64];
        std::snprintf(line, sizeof line, "SPI_SetHiSpeedGPIOs 00/00 %02X/%02X", highDir, highLvl);
        t.push_back(line);
    };
    gpio(4, 0); // pin 13 low: frame
    // Both bytes go out highest bit first, with the data set before the clock rises: 33 = 0x21 is
    // sent as 0, 0, 1, 0, 0, 0, 0, 1.
    for (uint8_t byte : {uint8_t(0x10), code}) {
        t.push_back("SPI_SetGPIOFast 1 0");
        for (int b = 7; b >= 0; --b) {
            gpio(6, (byte >> b) & 1); // pin 15 data
            gpio(3, 1);               // pin 12 clock
            gpio(3, 0);
        }
        t.push_back("SPI_SetGPIOFast 1 1");
        // The data line is released after each byte sent, so that the other side can drive it for
        // the reply.
        gpio(6, 2);
        t.push_back("SPI_SetGPIOFast 0 0");
    }
    // The reply is three bytes long. Each bit is sampled after the clock has gone high, and the
    // clock is put low again after the eighth.
    for (int byte = 0; byte < 3; ++byte) {
        for (int b = 0; b < 8; ++b) {
            t.push_back("SPI_SetGPIOFast 1 0");
            gpio(3, 0);
            // The second low write changes no level, but it is a call of its own, and the traces
            // are compared line by line.
            gpio(3, 0);
            t.push_back("SPI_SetGPIOFast 1 1");
            gpio(3, 1);
            t.push_back("SPI_SetGPIOFast 0 0");
            t.push_back("SPI_GetHiSpeedDeviceGPIOs");
        }
        gpio(3, 0);
    }
    gpio(4, 1); // pin 13 high: end of frame
    return t;
}

TEST_F(ControllerTest, CodeFrameGoldenTrace)
{
    // Direction and level of the eight pins are packed from the link's own record, pin k to bit k.
    // This has to happen before the frame, which changes them; they are the starting point of the
    // expected trace.
    const uint8_t dir = [&] {
        uint8_t d = 0;
        for (int k = 0; k < 8; ++k)
            d |= uint8_t(link->m_HighPins[k].direction << k);
        return d;
    }();
    const uint8_t lvl = [&] {
        uint8_t l = 0;
        for (int k = 0; k < 8; ++k)
            l |= uint8_t(link->m_HighPins[k].level << k);
        return l;
    }();
    // Switched on only now, so that the calls made while opening the link stay out of the
    // comparison.
    tracer.SetTracing(true);
    const uint64_t before = clock.TotalSleptMicros();
    ASSERT_EQ(link->SendControllerCommand(33), 1);
    EXPECT_EQ(tracer.Trace(), ExpectedCodeFrame(33, dir, lvl));
    // The clock counts requested sleep, so the frame's 1 ms can be checked exactly and doesn't
    // depend on the speed of the machine.
    EXPECT_EQ(clock.TotalSleptMicros() - before, 1000u);
    EXPECT_TRUE(sim.Controller().Switches().supply);
    EXPECT_EQ(Codes().back(), 33);
}

TEST_F(ControllerTest, FailedFrameIsZeroAndEndsWithPin13High)
{
    // Here the controller fails the frame while the USB calls work; further down a call itself
    // fails. Both have to end with pin 13 high, or the next frame would have no falling edge to
    // start on.
    sim.Controller().FailNextFrames(1);
    EXPECT_EQ(link->SendControllerCommand(17), 0);
    EXPECT_EQ(link->m_HighPins[4].level, 1u);
    // Checks the simulated line as well as the link's record, since the two could drift apart when
    // a write fails.
    EXPECT_EQ(sim.HighLines()[4].level, 1u);

    // A step failing inside the frame: the frame is still ended.
    faults->FailCallAfter(30);
    EXPECT_EQ(link->SendControllerCommand(17), 0);
    EXPECT_EQ(sim.HighLines()[4].level, 1u);
    EXPECT_EQ(link->SendControllerCommand(17), 1); // the next frame starts clean
}

TEST_F(ControllerTest, AFailedPinStepStillLeavesFastMode)
{
    // Calls of a code frame: pin 13, then per bit fast(1,0) and three pin writes.
    struct Case {
        int failAt;
    } cases[] = {{3}, {7}, {30}, {60}, {120}};
    // Counted along ExpectedCodeFrame, calls 2 to 29 send the first byte, 30 to 57 the code, and
    // the reply starts at 58. The cases thus break off in both sent bytes and at two places in the
    // reply.
    for (const Case& c : cases) {
        tracer.ClearTrace();
        tracer.SetTracing(true);
        faults->FailCallAfter(c.failAt);
        EXPECT_EQ(link->SendControllerCommand(17), 0) << c.failAt;
        tracer.SetTracing(false);
        std::string lastBracket;
        // Counts fast mode entries against exits. The "1 1" lines change neither count, but they
        // do move lastBracket, so a frame that stops after one of them is noticed.
        int open = 0;
        for (const auto& line : tracer.Trace()) {
            if (line == "SPI_SetGPIOFast 1 0")
                ++open;
            if (line == "SPI_SetGPIOFast 0 0")
                --open;
            if (line.rfind("SPI_SetGPIOFast", 0) == 0)
                lastBracket = line;
        }
        EXPECT_EQ(lastBracket, "SPI_SetGPIOFast 0 0") << c.failAt;
        EXPECT_EQ(open, 0) << c.failAt;
        EXPECT_EQ(sim.HighLines()[4].level, 1u) << c.failAt; // the frame ended
    }
    // After five broken frames a plain command must work without reopening the link.
    EXPECT_EQ(link->SendControllerCommand(17), 1);
}

TEST_F(ControllerTest, LostLinkFailsEveryFrame)
{
    sim.DropLink();
    EXPECT_EQ(link->SendControllerCommand(1), 0);
    EXPECT_EQ(link->SetIndicator(65), 0);
    // The outputs start with values no read would have to produce by chance, so a failed read that
    // still writes to them shows up.
    uint8_t value = 0x77;
    EXPECT_EQ(link->ReadControllerMemory(0x4000, &value), 0);
    EXPECT_EQ(value, 0x77);
    uint16_t adc = 5;
    EXPECT_EQ(ReadAdc(&adc), 0);
    EXPECT_EQ(adc, 5);
}

// The code is sent, but without a valid reply the command counts as failed, the same as a broken
// frame.
TEST_F(ControllerTest, UnknownCodeGetsNoReply) { EXPECT_EQ(link->SendControllerCommand(2), 0); }

TEST_F(ControllerTest, IndicatorSequences)
{
    sim.Controller().ClearHistory();
    EXPECT_EQ(link->SetIndicator(72), 1);
    // State 72 succeeds without a single code going out, so a return of 1 does not prove that the
    // indicator changed.
    EXPECT_TRUE(Codes().empty());
    EXPECT_EQ(link->SetIndicator(71), 1);
    // Code 69 comes first in both sequences, followed by the code of the state; 71 needs one more
    // code after that, 66 does not.
    EXPECT_EQ(Codes(), (std::vector<uint8_t>{69, 67, 68}));
    sim.Controller().ClearHistory();
    EXPECT_EQ(link->SetIndicator(66), 1);
    EXPECT_EQ(Codes(), (std::vector<uint8_t>{69, 66}));
    EXPECT_EQ(sim.Controller().Switches().indicator, 66);
}

TEST_F(ControllerTest, MemoryReads)
{
    sim.Controller().Memory()[0x4000] = 0xA7;
    tracer.SetTracing(true);
    uint8_t value = 0;
    // Addresses below 0x4000 are refused before the link is touched, as the empty trace shows.
    EXPECT_EQ(link->ReadControllerMemory(0x3FFF, &value), 0);
    EXPECT_TRUE(tracer.Trace().empty());
    EXPECT_EQ(link->ReadControllerMemory(0x4000, &value), 1);
    EXPECT_EQ(value, 0xA7);
}

TEST_F(ControllerTest, FirmwareVersion)
{
    char text[32];
    ASSERT_EQ(link->ReadFirmwareVersion(text, sizeof text), 1);
    EXPECT_STREQ(text, "QV-R720 FW 1.07");
    // A length beyond the 64-byte reply buffer fails the frame instead of overrunning it.
    sim.Controller().SetFirmwareText(std::string(200, 'x'));
    // The controller now announces 200 bytes, a length the reader can't take on trust because it
    // comes from the device.
    sim.Controller().SetFirmwareLengthOverride(200);
    // A sentinel: the failed read must leave the caller's text as it was.
    std::strcpy(text, "kept");
    EXPECT_EQ(link->ReadFirmwareVersion(text, sizeof text), 0);
    EXPECT_STREQ(text, "kept");
    EXPECT_EQ(sim.HighLines()[4].level, 1u);
    // A bad acknowledge is refused.
    sim.Controller().SetFirmwareLengthOverride(-1);
    sim.Controller().SetFirmwareText("1.0");
    sim.Controller().FailNextFrames(1);
    EXPECT_EQ(link->ReadFirmwareVersion(text, sizeof text), 0);
    EXPECT_EQ(link->ReadFirmwareVersion(text, sizeof text), 1);
    EXPECT_STREQ(text, "1.0");
}

TEST_F(ControllerTest, SerialNumberRoundTrip)
{
    sim.Controller().SetSerial({'A', 'B', 1, 2, 3, 4, 0xFE});
    ProgrammerSerial s;
    ASSERT_EQ(link->ReadSerialNumber(&s), 1);
    // The first two bytes are shown as characters, the other five as two lower-case hex digits
    // each, so 1 becomes "01" and 0xFE "fe".
    EXPECT_EQ(ProgrammerSerialText(s), "AB01020304fe");

    sim.Controller().SetSerial({'A', 'B', 1, 2, 3, 4, 5}, /*correctSum=*/false);
    ProgrammerSerial untouched;
    // The bytes arrive before the sum can be checked, so they must not reach the caller's struct
    // until it has matched.
    untouched.bytes[0] = 'Z';
    EXPECT_EQ(link->ReadSerialNumber(&untouched), 0);
    EXPECT_EQ(untouched.bytes[0], 'Z');
}

TEST_F(ControllerTest, SerialWithAFailedFinalHandshakeIsRefused)
{
    // 7 x (handshake, read), the sum read, then the final handshake: 16 frames.
    sim.Controller().ClearHistory();
    ProgrammerSerial s;
    ASSERT_EQ(link->ReadSerialNumber(&s), 1);
    EXPECT_EQ(sim.Controller().FramesStarted(), 16);

    // The 16th frame is the last one: all seven bytes and the sum have already been read correctly
    // when it fails, and the serial is refused all the same.
    sim.Controller().FailFrameAfter(16);
    s.bytes[0] = 'Z';
    EXPECT_EQ(link->ReadSerialNumber(&s), 0);
    EXPECT_EQ(s.bytes[0], 'Z');
}

TEST_F(ControllerTest, CalibrationRecord)
{
    sim.Controller().SetCalibration(0.05f, 0.1f, 77);
    int32_t state = 0;
    // Two answers come back: the return value says whether the record could be read, `state`
    // whether it can be used. A caller that looks only at the first would go on with a bad record.
    ASSERT_EQ(link->LoadVccCalibration(&state), 1);
    EXPECT_EQ(state, 1);
    EXPECT_FLOAT_EQ(link->m_fVccSlope, 0.05f);
    EXPECT_FLOAT_EQ(link->m_fVccOffset, 0.1f);
    EXPECT_EQ(link->m_nVccCalWord, 77);

    // Bad sum: read fine, state 0, members kept.
    sim.Controller().SetCalibration(0.07f, 0.2f, 5, /*correctSum=*/false);
    EXPECT_EQ(link->LoadVccCalibration(&state), 1);
    EXPECT_EQ(state, 0);
    EXPECT_FLOAT_EQ(link->m_fVccSlope, 0.05f);

    // A record of zeros passes its sum but is no calibration.
    sim.Controller().SetCalibrationBytes({});
    // Set to 1 before each call that expects 0, so that the 0 must have been written by the call.
    state = 1;
    EXPECT_EQ(link->LoadVccCalibration(&state), 1);
    EXPECT_EQ(state, 0);
    EXPECT_FLOAT_EQ(link->m_fVccSlope, 0.05f);

    // Negative and not-a-number slopes likewise.
    for (float bad : {-0.05f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        // The slope takes the first four bytes of the record and is copied in as raw float bits.
        // Infinity is tried as well because it would pass a plain test for greater than zero.
        std::array<uint8_t, 10> bytes{};
        std::memcpy(&bytes[0], &bad, 4);
        sim.Controller().SetCalibrationBytes(bytes);
        state = 1;
        EXPECT_EQ(link->LoadVccCalibration(&state), 1);
        EXPECT_EQ(state, 0);
    }

    sim.DropLink();
    state = 1;
    EXPECT_EQ(link->LoadVccCalibration(&state), 0);
    // On a lost link the state is cleared too, so an old 1 can't be mistaken for a valid
    // calibration.
    EXPECT_EQ(state, 0);
}

TEST(VccLevel, Table)
{
    struct Case {
        float volts, offset, slope;
        int ok;
        int level;
    };
    // clang-format off
    const Case cases[] = {
        {0.1f + 10.25f * 0.05f, 0.1f, 0.05f, 1, 11}, // fraction 0.25 rounds up
        {0.1f + 10.19f * 0.05f, 0.1f, 0.05f, 1, 10}, // fraction 0.19 rounds down
        {3.3f, 0.043f, 0.05108f, 1, 64},
        {0.0f, 0.043f, 0.05108f, 1, 0},
        {-5.0f, 0.043f, 0.05108f, 1, 0},            // no wrap to a high level
        {40.0f, 0.043f, 0.05108f, 1, 255},          // held to the top level
        {13.0f, 0.0f, 0.05108f, 1, 255},
        {3.3f, 0.043f, 0.0f, 0, 0},                 // no slope: refused
        {3.3f, 0.043f, -0.05f, 0, 0},
        {std::nanf(""), 0.043f, 0.05f, 0, 0},
    };
    // clang-format on
    for (const auto& c : cases) {
        uint8_t level = 0xEE;
        EXPECT_EQ(VccLevelFor(c.volts, c.offset, c.slope, &level), c.ok) << c.volts;
        // On refusal the level keeps its 0xEE, so a caller must check the result before using it.
        EXPECT_EQ(level, c.ok ? c.level : 0xEE) << c.volts;
    }
}

TEST_F(ControllerTest, SetVccVolts)
{
    sim.Controller().SetCalibration(0.05f, 0.0f, 19);
    // With the flag at 0, SetVccVolts has to load the calibration itself first, and sets the flag
    // once that has worked.
    link->m_bCalibrated = 0;
    ASSERT_EQ(SetVccVolts(2.5f), 1);
    EXPECT_EQ(link->m_bCalibrated, 1);
    ASSERT_FALSE(sim.Controller().RampHistory().empty());
    auto r = sim.Controller().RampHistory().back();
    // 2.5 V / 0.05 V per level = 50. Start and end are equal, so a plain set goes out as a ramp
    // that covers no distance.
    EXPECT_EQ(r.from, 50);
    EXPECT_EQ(r.to, 50);
    EXPECT_EQ(r.step, 4096);

    // Invalid calibration: nothing sent and a failure.
    sim.Controller().SetCalibrationBytes({});
    // Without this reset the calibration loaded above would still count as valid and the zeroed
    // record would go unnoticed.
    link->m_bCalibrated = 0;
    sim.Controller().ClearHistory();
    EXPECT_EQ(SetVccVolts(3.3f), 0);
    EXPECT_TRUE(sim.Controller().RampHistory().empty());
}

TEST_F(ControllerTest, MeasureTheSupply)
{
    sim.Controller().SetCalibration(0.05f, 0.0f, 19);
    ASSERT_EQ(link->SendControllerCommand(17), 1);
    ASSERT_EQ(link->SendControllerCommand(33), 1);
    ASSERT_EQ(SetVccVolts(3.3f), 1);
    uint16_t mv = 0;
    ASSERT_EQ(ReadAdc(&mv), 1);
    // 3.3 V / 0.05 = level 66, which is 3300 mV again, so setting and measuring agree. Codes 17
    // and 33 come first to switch the supply through.
    EXPECT_EQ(mv, 3300);
}

TEST_F(ControllerTest, RampTable)
{
    // Slope 0.05 V per level, offset 0: level = mV / 50.
    link->m_fVccSlope = 0.05f;
    link->m_fVccOffset = 0.0f;
    struct Case {
        int32_t from, to, time;
        uint8_t lf, lt;
        uint16_t step;
        uint64_t waitMs;
    };
    // clang-format off
    const Case cases[] = {
        {0, 0, 1000, 0, 0, 1, 1},
        {0, 500, 640, 0, 10, 1, 11},          // (640 / 10 - 64) x 12 = 0, raised to 1
        {0, 500, 100000, 0, 10, 0xFFFF, 11},   // 119232 lowered
        {500, 0, 1000, 10, 0, 432, 11},        // falling ramps compute the same step
        {0, 500, 100, 0, 10, 1, 11},           // (10 - 64) x 12 is negative: raised to 1
        {0, 500, 5000, 0, 10, 5232, 11},
        {10000, 500, 0, 200, 10, 1, 191},      // waits |200 - 10| + 1 ms
        {500, 10000, 0, 10, 200, 1, 191},
        {-300, 500, 0, 0, 10, 1, 11},          // a negative voltage is level 0
    };
    // clang-format on
    for (const auto& c : cases) {
        sim.Controller().ClearHistory();
        const uint64_t before = clock.TotalSleptMicros();
        ASSERT_EQ(RampVcc(c.from, c.to, c.time), 1) << c.from << "->" << c.to;
        ASSERT_EQ(sim.Controller().RampHistory().size(), 1u);
        auto r = sim.Controller().RampHistory()[0];
        EXPECT_EQ(r.from, c.lf) << c.from;
        EXPECT_EQ(r.to, c.lt) << c.to;
        EXPECT_EQ(r.step, c.step) << c.from << "->" << c.to << " in " << c.time;
        // Besides the wait for the ramp, 2 ms of sleep belong to the call itself: 0 to 500 mV
        // takes 2 + 11 = 13 ms.
        EXPECT_EQ(clock.TotalSleptMicros() - before, (2 + c.waitMs) * 1000) << c.from << "->" << c.to;
    }
}

TEST_F(ControllerTest, ConnectProgrammerRunsTheLampTest)
{
    sim.Controller().ClearHistory();
    ProgrammerSerial s;
    ASSERT_EQ(ConnectProgrammer(&s), 1);
    EXPECT_EQ(ProgrammerSerialText(s), "QV2026120001");
    // The states 65, 66 and 67 are shown in turn with 64 between them, and the test ends on 65
    // again.
    EXPECT_EQ(sim.Controller().IndicatorHistory(), (std::vector<uint8_t>{65, 64, 66, 64, 67, 64, 65}));
    EXPECT_EQ(link->m_bConnected, 1);
}

TEST_F(ControllerTest, FailedLampTestIsNotAConnection)
{
    // The open reads the serial in 16 frames; the lamp test's third frame fails.
    sim.Controller().FailFrameAfter(16 + 3);
    ProgrammerSerial s;
    EXPECT_EQ(ConnectProgrammer(&s), 0);
    // The serial was read in full by then, but the failure must undo everything: flag, device
    // handle and the caller's serial.
    EXPECT_EQ(link->m_bConnected, 0);
    EXPECT_EQ(link->m_hDevice, 0u);
    EXPECT_TRUE(s.Empty());
}

} // namespace
