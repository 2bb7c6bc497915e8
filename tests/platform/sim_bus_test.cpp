// The simulated programmer's bus beneath the MPSSE driver: the bus-time counter, Microwire
// frames whose bit counts do not fall on byte boundaries, and the switched supply as the
// seated chip sees it.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/bridge/no_bridge.h"
#include "platform/bridge/protocol.h"
#include "platform/clock.h"
#include "platform/sim/chips/chip_factory.h"
#include "platform/sim/mpsse_usb.h"
#include "platform/sim/sim_bridge.h"
#include "tests/platform/sim_open.h"

namespace {

using namespace qv::bridge;
using namespace qv::sim;
namespace proto = qv::bridge::protocol;

using simtest::OpenFirst;

// A programmer with a chip seated and powered, on a virtual clock.
class BusTest : public ::testing::Test {
protected:
    qv::VirtualClock clock{0, 0};
    qv::ScopedClock scoped{clock};
    SimProgrammer sim;
    std::unique_ptr<MpsseBridge> driver = MakeMpsseBridge(sim);
    BridgeLibrary& lib = *driver;
    BridgeHandle h = 0;

    template <class Chip>
    Chip* Seat(std::unique_ptr<Chip> chip)
    {
        Chip* raw = chip.get();
        sim.Socket().Seat(std::move(chip));
        sim.Socket().UpdatePower(true, true);
        h = OpenFirst(lib);
        return raw;
    }
    uint64_t ReadMicros(uint32_t controlBits, uint32_t readBits)
    {
        static const uint8_t command[4] = {0x03, 0, 0, 0};
        std::vector<uint8_t> in((readBits + 7) / 8);
        uint32_t n = 0;
        const uint64_t before = sim.BusMicros();
        EXPECT_EQ(
            lib.SPI_ReadHiSpeedDevice(h, SpiStart{}, 1, 0, controlBits, command, 4, 1, 0, readBits, in.data(), &n, {}),
            0u);
        return sim.BusMicros() - before;
    }
};

TEST_F(BusTest, BusMicrosGrowsByTheBitsAtTheSetClock)
{
    Seat(MakeDefaultSpiFlash());
    struct Case {
        uint32_t divisor;
        uint32_t controlBits, readBits;
    } cases[] = {
        {9, 32, 8 * 0x8000}, // 3 MHz, a long read
        {0, 8, 24},          // 30 MHz: 32 bits take 1.07 us
        {299, 8, 8},         // 100 kHz
        {29, 32, 8 * 256},   // 1 MHz
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.divisor);
        uint32_t hz = 0;
        ASSERT_EQ(lib.SPI_SetClock(h, c.divisor, &hz), 0u);
        ASSERT_EQ(hz, ClockForDivisor(c.divisor));
        const uint64_t bits = c.controlBits + c.readBits;
        const uint64_t onClock = clock.PeekMicros();
        // Whole microseconds: the engine carries what is left to the next command.
        const uint64_t micros = ReadMicros(c.controlBits, c.readBits);
        EXPECT_NEAR(double(micros), double(SimUsbHost::kRoundTripMicros + bits * 1'000'000 / hz), 1.0);
        EXPECT_EQ(clock.PeekMicros() - onClock, micros) << "the clock moves by the same time";
    }
    // Queued frames count when the sequence runs, as their bits go out.
    const uint8_t wren = 0x06;
    uint64_t before = sim.BusMicros();
    ASSERT_EQ(lib.SPI_AddHiSpeedDeviceWriteCmd(h, SpiStart{}, 1, 0, 8, &wren, 1, 0, 0, nullptr, 0, {}), 0u);
    EXPECT_EQ(sim.BusMicros(), before);
    uint8_t none[1];
    uint32_t n = 0;
    ASSERT_EQ(lib.SPI_ExecuteDeviceCmdSequence(h, none, &n), 0u);
    EXPECT_EQ(sim.BusMicros() - before, 8u); // 8 bits at 1 MHz, written without an answer

    // Counted on any clock, though only a virtual one is advanced.
    qv::SetClock(nullptr);
    before = sim.BusMicros();
    const uint64_t micros = ReadMicros(32, 8 * 1000);
    qv::SetClock(&clock);
    EXPECT_EQ(micros, SimUsbHost::kRoundTripMicros + 8032);
}

TEST_F(BusTest, ClockTimeIsBusTimePlusWaits)
{
    Seat(MakeDefaultI2cEeprom());
    const uint64_t clockBefore = clock.PeekMicros(), busBefore = sim.BusMicros();
    const uint64_t sleptBefore = clock.TotalSleptMicros();
    uint8_t data[32] = {};
    const uint8_t command[2] = {0xA0, 0x00};
    I2cPageRecord pages{2, 16};
    ASSERT_EQ(lib.I2C_JGHGH(h, command, 2, 1, 1, 1, 2, data, 32, 1, 5, &pages), 0u);
    GpioLine low[8] = {}, high[8] = {};
    lib.SPI_SetHiSpeedGPIOs(h, low, high);
    const uint64_t bus = sim.BusMicros() - busBefore, slept = clock.TotalSleptMicros() - sleptBefore;
    EXPECT_EQ(slept, 10'000u) << "two page waits of 5 ms";
    EXPECT_EQ(clock.PeekMicros() - clockBefore, bus + slept);
    EXPECT_GT(bus, 2 * SimUsbHost::kRoundTripMicros);
}

TEST_F(BusTest, MicrowireBitStreamsKeepTheirBits)
{
    auto* eeprom = Seat(MakeDefaultMicrowireEeprom());
    SpiStart start;
    start.chipSelectIdleHigh = 0;
    const uint8_t ewen[2] = {0x98, 0x00}; // 1 00 110000
    ASSERT_EQ(lib.SPI_Write(h, start, 1, 0, 9, ewen, 2, 0, 0, nullptr, 0, {}, {}), 0u);
    const uint8_t write[1] = {0xA7};            // 1 01 00 and junk
    const uint8_t rest[3] = {0x6B, 0xEE, 0xFF}; // 0110, BEEF, junk
    ASSERT_EQ(lib.SPI_Write(h, start, 1, 0, 5, write, 1, 1, 20, rest, 3, {}, {}), 0u);
    EXPECT_EQ(eeprom->Memory()[12], 0xEF);
    EXPECT_EQ(eeprom->Memory()[13], 0xBE);
    clock.Advance(10'000);
    const uint8_t read[2] = {0xC3, 0x7F}; // 1 10 000110 and junk
    uint8_t word[2] = {};
    uint32_t n = 0;
    ASSERT_EQ(lib.SPI_ReadHiSpeedDevice(h, start, 1, 0, 9, read, 2, 1, 0, 16, word, &n, {}), 0u);
    EXPECT_EQ(word[0], 0xBE);
    EXPECT_EQ(word[1], 0xEF);
}

// Sends one request on the controller channel (platform/bridge/protocol.h).
void ControllerRequest(BridgeLibrary& lib, BridgeHandle h, qv::VirtualClock& clock,
                       std::initializer_list<uint8_t> request)
{
    clock.Advance(1'000'000); // past any busy time of the previous request
    GpioLine low[8] = {}, high[8] = {};
    const int clk = proto::PinPortBit(proto::kPinCtrlClock).bit;
    const int frame = proto::PinPortBit(proto::kPinCtrlFrame).bit;
    const int reset = proto::PinPortBit(proto::kPinCtrlReset).bit;
    const int in = proto::PinPortBit(proto::kPinCtrlDataIn).bit;
    auto lines = [&](bool framed, bool clockHigh, bool data) {
        for (int k : {clk, frame, reset, in})
            high[k].direction = 1;
        high[clk].level = clockHigh;
        high[frame].level = !framed;
        high[reset].level = 1;
        high[in].level = data;
        lib.SPI_SetHiSpeedGPIOs(h, low, high);
    };
    lines(false, false, false);
    lines(true, false, false);
    for (uint8_t byte : request) {
        for (int b = 7; b >= 0; --b) {
            lines(true, false, (byte >> b) & 1);
            lines(true, true, (byte >> b) & 1);
        }
    }
    lines(false, false, false);
}

TEST_F(BusTest, ChipHearsTheSupplyTheControllerSets)
{
    SimChipFaults faults;
    faults.weakAddress = 0x10;
    faults.weakFlip = 0x01;
    faults.weakBelowMillivolts = 3200;
    auto* flash = Seat(MakeDefaultSpiFlash(faults));
    sim.Socket().UpdatePower(false, false); // the controller decides from here
    flash->Memory()[0x10] = 0x40;
    auto readCell = [&] {
        const uint8_t command[4] = {0x03, 0x00, 0x00, 0x10};
        uint8_t v = 0;
        uint32_t n = 0;
        EXPECT_EQ(lib.SPI_ReadHiSpeedDevice(h, SpiStart{}, 1, 0, 32, command, 4, 1, 0, 8, &v, &n, {}), 0u);
        return v;
    };
    auto ramp = [&](uint8_t from, uint8_t to) {
        ControllerRequest(lib, h, clock, {proto::kCmdSupplyRamp, from, to, 1, 0});
    };

    // Level set before the supply goes on: the chip hears it as it powers up.
    ControllerRequest(lib, h, clock, {proto::kCmdCode, CTRL_GroundOn});
    ramp(0, 61); // VCC - 5 % of 3.3 V
    ControllerRequest(lib, h, clock, {proto::kCmdCode, CTRL_SupplyOn});
    ASSERT_TRUE(sim.Socket().Powered());
    const uint32_t low = sim.Controller().SupplyMillivolts();
    ASSERT_LT(low, 3200u);
    EXPECT_EQ(flash->SupplyMillivolts(), low);
    EXPECT_EQ(readCell(), 0x41) << "weak cell read at the low supply";
    // Changes while powered reach it too.
    ramp(61, 64); // 3.3 V
    EXPECT_GE(flash->SupplyMillivolts(), 3200u);
    EXPECT_EQ(flash->SupplyMillivolts(), sim.Controller().SupplyMillivolts());
    EXPECT_EQ(readCell(), 0x40);
    ramp(64, 61);
    EXPECT_EQ(readCell(), 0x41);
    ControllerRequest(lib, h, clock, {proto::kCmdCode, CTRL_SupplyOff});
    EXPECT_FALSE(sim.Socket().Powered());
    EXPECT_EQ(flash->SupplyMillivolts(), low) << "an unpowered chip hears nothing";
}

} // namespace
