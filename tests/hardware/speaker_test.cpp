// The PC-speaker beeper's port sequences.
#include <gtest/gtest.h>

#include "hardware/speaker.h"
#include "platform/clock.h"
#include "platform/sound/speaker_ports.h"

namespace {

using Ports = qv::sound::RecordingSpeakerPorts;
using Access = Ports::Access;

// Puts a port recorder and a virtual clock in place, so a test can compare the exact port accesses
// and the time slept. The destructor body takes the recorder out again while `ports` still exists,
// since members are destroyed after it.
class SpeakerTest : public ::testing::Test {
protected:
    SpeakerTest() : clockGuard(clock) { qv::sound::SetSpeakerPorts(&ports); }
    ~SpeakerTest() override { qv::sound::SetSpeakerPorts(nullptr); }

    // Turns each access into direction, port and value in hex, so 0xB6 written to port 0x43
    // becomes "out 43 B6".
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> out;
        for (const auto& a : ports.accesses) {
            char line[32];
            std::snprintf(line, sizeof line, "%s %02X %02X", a.write ? "out" : "in", a.port, a.value);
            out.push_back(line);
        }
        return out;
    }

    // Must stay declared before `clockGuard`, which is built on it and has to be destroyed first.
    qv::VirtualClock clock{0, 0};
    qv::ScopedClock clockGuard;
    Ports ports;
};

TEST_F(SpeakerTest, PassTone)
{
    SoundPassTone();
    // The divisor 264 is 0x0108 and goes out low byte first; port 61 is then read, gets its two
    // low bits set (30 to 33) and cleared again.
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"out 43 B6", "out 42 08", "out 42 01", "in 61 30", "out 61 33", "out 61 30"}));
    EXPECT_EQ(clock.TotalSleptMicros(), 100'000u);
    EXPECT_EQ(ports.registeredPorts, (std::vector<uint16_t>{0x42, 0x43, 0x61}));
    EXPECT_EQ(ports.opens, 1);
    EXPECT_EQ(ports.unregisters, 1);
    EXPECT_EQ(ports.closes, 1);
}

TEST_F(SpeakerTest, FailTone)
{
    ports.port61 = 0xFF; // other bits keep the value read, the speaker bits go off
    SoundFailTone();
    const std::vector<std::string> beep = {"out 43 B6", "out 42 BF", "out 42 07", "in 61 FF", "out 61 FF", "out 61 FC"};
    std::vector<std::string> expected = beep;
    std::vector<std::string> second = beep;
    // The second beep reads back what the first one wrote last, so it starts from FC instead of
    // FF.
    second[3] = "in 61 FC";
    second[4] = "out 61 FF";
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(Lines(), expected);
    EXPECT_EQ(clock.TotalSleptMicros(), (80 + 60 + 100) * 1000u);
}

TEST_F(SpeakerTest, DriverVersionGate)
{
    // A non-null start value shows that a refused open clears the pointer.
    SpeakerDevice* d = reinterpret_cast<SpeakerDevice*>(1);
    ports.version = 504;
    EXPECT_EQ(OpenSpeakerDevice(&d), 0);
    EXPECT_EQ(d, nullptr);
    EXPECT_EQ(ports.closes, 1);
    ports.version = 505;
    ASSERT_EQ(OpenSpeakerDevice(&d), 1);
    ASSERT_NE(d, nullptr);
    CloseSpeakerDevice(d);

    ports.available = false;
    EXPECT_EQ(OpenSpeakerDevice(&d), 0);
    ports.available = true;
    ports.refuseRegister = true;
    EXPECT_EQ(OpenSpeakerDevice(&d), 0);
    EXPECT_TRUE(ports.accesses.empty());
}

TEST_F(SpeakerTest, LowAndZeroFrequencies)
{
    EXPECT_EQ(SpeakerDivisor(4500), 264);
    EXPECT_EQ(SpeakerDivisor(600), 1983);
    EXPECT_EQ(SpeakerDivisor(19), 62631);
    EXPECT_EQ(SpeakerDivisor(18), 0xFFFF); // 66111 would not fit the timer
    EXPECT_EQ(SpeakerDivisor(1), 0xFFFF);
    EXPECT_EQ(SpeakerDivisor(0), 0);

    SpeakerDevice* d = nullptr;
    ASSERT_EQ(OpenSpeakerDevice(&d), 1);
    EXPECT_EQ(SpeakerBeep(d, 0, 100), 0);
    EXPECT_TRUE(ports.accesses.empty());
    EXPECT_EQ(SpeakerBeep(d, 10, 5), 1);
    // 10 Hz is clamped to 0xFFFF, so both divisor bytes are FF; entry 0 is the control write to
    // port 43.
    EXPECT_EQ(Lines()[1], "out 42 FF");
    EXPECT_EQ(Lines()[2], "out 42 FF");
    CloseSpeakerDevice(d);
    EXPECT_EQ(SpeakerBeep(nullptr, 600, 10), 0);
}

} // namespace
