// Discovery, opening, initialisation, pins and closing of the hardware link.
#include <cstring>

#include "hw_fixture.h"

namespace {

using qvtest::HardwareTest;
using Trace = std::vector<std::string>;

TEST_F(HardwareTest, InitDeviceGoldenTrace)
{
    // Open without initialising, then trace InitDevice alone.
    ASSERT_EQ(link->OpenDeviceAt(), 1);
    tracer.SetTracing(true);
    const uint64_t before = clock.TotalSleptMicros();
    ASSERT_EQ(link->InitDevice(), 1);
    const Trace expected = {
        "SPI_SetBitMode 0 0",
        "SPI_SetBitMode 0 2",
        "SPI_SetHiSpeedGPIOs 00/00 00/00", // pin 15 input
        "SPI_SetHiSpeedGPIOs 00/00 00/00", // pin 16 input
        "SPI_SetHiSpeedGPIOs 00/00 08/00", // pin 12 low
        "SPI_SetHiSpeedGPIOs 00/00 18/10", // pin 13 high
        "SPI_SetHiSpeedGPIOs 00/00 38/10", // pin 14 low: controller reset
        "SPI_SetHiSpeedGPIOs 00/00 38/30", // pin 14 high after 100 ms
        "SPI_InitDevice 0",
        "SPI_GetDeviceLatencyTimer",
        "SPI_SetDeviceLatencyTimer 50",
        "SPI_GetDeviceLatencyTimer",
        "SPI_SetDeviceLatencyTimer 16",
        "SPI_GetDeviceLatencyTimer",
        "SPI_GetHiSpeedDeviceClock 0",
        "SPI_TurnOnDivideByFiveClockingHiSpeedDevice",
        "SPI_GetHiSpeedDeviceClock 0",
        "SPI_SetClock 0",
        "SPI_TurnOffDivideByFiveClockingHiSpeedDevice",
        "SPI_SetClock 0",
        "SPI_SetLoopback 0",
    };
    EXPECT_EQ(tracer.Trace(), expected);
    EXPECT_EQ(clock.TotalSleptMicros() - before, 200'000u);
    EXPECT_EQ(link->m_nLatencyMs, 16);
    EXPECT_EQ(link->m_nClockHz, 30'000'000u);
}

TEST_F(HardwareTest, InitDeviceFailsWhenTheControllerCannotBeReset)
{
    ASSERT_EQ(link->OpenDeviceAt(), 1);
    faults->FailCallAfter(4); // the second pin write of the reset chain
    tracer.SetTracing(true);
    EXPECT_EQ(link->InitDevice(), 0);
    for (const auto& line : tracer.Trace())
        EXPECT_EQ(line.find("SPI_InitDevice"), std::string::npos);
}

TEST_F(HardwareTest, InitDeviceFailsOnALostLink)
{
    ASSERT_EQ(link->OpenDeviceAt(), 1);
    sim.DropLink();
    EXPECT_EQ(link->InitDevice(), 0);
}

TEST_F(HardwareTest, OpenAdoptsTheProgrammerAndItsSerial)
{
    ProgrammerSerial serial;
    ASSERT_EQ(link->OpenDevice(serial), 1);
    EXPECT_EQ(link->m_bConnected, 1);
    EXPECT_NE(link->m_hDevice, 0u);
    EXPECT_EQ(ProgrammerSerialText(serial), "QV2026120001");
    EXPECT_STREQ(link->m_szDeviceInfo, "Type = FT2232H, Name = Quorvex-R720 A");
    EXPECT_STREQ(link->m_szChannel, "A");
    EXPECT_STREQ(link->m_szDllVersion, "2.0.1");
}

TEST_F(HardwareTest, OpenOfAnotherProgrammerStaysOpenButNotConnected)
{
    ProgrammerSerial other;
    std::memcpy(other.bytes, "QV\x01\x02\x03\x04\x05", 7);
    EXPECT_EQ(link->OpenDevice(other), 1);
    EXPECT_EQ(link->m_bConnected, 0);
    EXPECT_NE(link->m_hDevice, 0u);
    EXPECT_EQ(other.bytes[2], 0x01); // the caller's serial is left alone
}

TEST_F(HardwareTest, OpenFailures)
{
    ProgrammerSerial serial;
    link->m_bConnected = 1;
    sim.SetDeviceCount(0);
    EXPECT_EQ(link->OpenDevice(serial), 0);
    EXPECT_EQ(link->m_bConnected, 0);

    sim.SetDeviceCount(1);
    sim.SetChannel("B");
    link->m_bConnected = 1;
    EXPECT_EQ(link->OpenDevice(serial), 0);
    EXPECT_EQ(link->m_bConnected, 0);
    EXPECT_EQ(link->m_hDevice, 0u);
}

TEST_F(HardwareTest, OpenClosesTheBridgeWhenTheControllerDoesNotAnswer)
{
    sim.Controller().SetWrongHandshake(true);
    ProgrammerSerial serial;
    EXPECT_EQ(link->OpenDevice(serial), 0);
    EXPECT_EQ(link->m_bConnected, 0);
    EXPECT_EQ(link->m_hDevice, 0u);
    EXPECT_EQ(sim.OpenHandle(), 0u); // handed back to the bridge
    EXPECT_TRUE(serial.Empty());
}

TEST_F(HardwareTest, NoBridgeMeansDemoMode)
{
    qv::bridge::SetBridge(nullptr); // the environment's choice: nothing set here
    unsetenv("QVR720_BRIDGE");
    ProgrammerSerial serial;
    EXPECT_EQ(link->OpenDevice(serial), 0);
    EXPECT_EQ(link->m_nDeviceCount, 0u);
    qv::bridge::SetBridge(&tracer);
}

TEST_F(HardwareTest, PinModesAndImages)
{
    Open(); // the pins are written through the serial engine, which InitDevice turns on
    tracer.SetTracing(true);
    EXPECT_EQ(link->SetPinMode(0, 1), 1);
    EXPECT_EQ(link->SetPinMode(17, 1), 1);
    EXPECT_TRUE(tracer.Trace().empty());
    uint8_t level = 9;
    EXPECT_EQ(link->ReadPin(17, &level), 0);
    EXPECT_EQ(link->ReadPin(0, &level), 0);

    // Pin 9 is high-port bit 0: input keeps the level entry, the next drive sets both.
    EXPECT_EQ(link->SetPinMode(9, 1), 1);
    EXPECT_EQ(link->SetPinMode(9, 2), 1);
    EXPECT_EQ(link->m_HighPins[0].direction, 0u);
    EXPECT_EQ(link->m_HighPins[0].level, 1u);
    EXPECT_EQ(link->SetPinMode(9, 0), 1);
    EXPECT_EQ(link->m_HighPins[0].direction, 1u);
    EXPECT_EQ(link->m_HighPins[0].level, 0u);

    // Pin 1 is low-port bit 4 and reads back what it drives.
    EXPECT_EQ(link->SetPinMode(1, 1), 1);
    EXPECT_EQ(link->m_LowPins[4].direction, 1u);
    EXPECT_EQ(link->ReadPin(1, &level), 1);
    EXPECT_EQ(level, 1);
    uint8_t low = 0, high = 0;
    EXPECT_EQ(link->ReadPinBytes(&low, &high), 1);
    EXPECT_EQ(low & 0x01, 0x01);
}

TEST_F(HardwareTest, CloseReleasesTheHandleOnce)
{
    Open();
    EXPECT_EQ(link->Close(), 1);
    EXPECT_EQ(link->m_hDevice, 0u);
    EXPECT_EQ(link->m_bConnected, 1); // kept
    tracer.SetTracing(true);
    EXPECT_EQ(link->Close(), 1);
    EXPECT_TRUE(tracer.Trace().empty());
}

TEST_F(HardwareTest, I2cSetUpReturnsTheLibraryStatus)
{
    EXPECT_NE(link->SetI2cMode(1), 0); // not open
    Open();
    tracer.SetTracing(true);
    EXPECT_EQ(link->SetI2cMode(2), 0);
    EXPECT_EQ(link->SetI2cChipType(5), 0);
    EXPECT_EQ(tracer.Trace(), (Trace{"I2C_SetMode 2", "I2C_SetChipType 5"})); // passed on as given
}

} // namespace
