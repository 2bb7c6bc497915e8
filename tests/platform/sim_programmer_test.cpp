// The simulated programmer beneath the MPSSE driver: discovery, handles, link loss, bus
// routing to the seated chip, bus time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/attach/attach.h"
#include "platform/bridge/mpsse_bridge.h"
#include "platform/clock.h"
#include "platform/sim/chips/chip_factory.h"
#include "platform/sim/mpsse_usb.h"
#include "platform/sim/sim_bridge.h"
#include "platform/sim/sim_programmer.h"
#include "tests/platform/sim_open.h"

namespace {

using namespace qv::bridge;
using qv::sim::SimProgrammer;
using qv::sim::SimUsbHost;

using simtest::OpenFirst;

TEST(SimProgrammer, EnvironmentSelectsTheSimulatorWithAFlashSeated)
{
    // Has to come before the first CurrentBridge call, because the environment is read once in a
    // process.
    setenv("QVR720_BRIDGE", "sim", 1);
    // The real driver runs on top: the simulator sits beneath the MPSSE bytes.
    ASSERT_NE(dynamic_cast<MpsseBridge*>(&CurrentBridge()), nullptr);
    auto* sim = qv::sim::SimulatorBehind(CurrentBridge());
    ASSERT_NE(sim, nullptr);
    ASSERT_NE(sim->Socket().Chip(), nullptr);
    EXPECT_EQ(sim->Socket().Chip()->Bus(), qv::sim::ChipBus::Spi);
    uint32_t count = 0;
    EXPECT_EQ(CurrentBridge().SPI_GetNumHiSpeedDevices(&count), 0u);
    EXPECT_EQ(count, 1u);
}

TEST(SimProgrammer, HandlesAndLinkLoss)
{
    // Declared before the driver so that it is destroyed after it: the driver keeps reaching into
    // this object, which is how DropLink below shows up in the library calls.
    SimProgrammer sim;
    std::unique_ptr<MpsseBridge> driver = qv::sim::MakeMpsseBridge(sim);
    BridgeLibrary& lib = *driver;
    BridgeHandle h = OpenFirst(lib);
    ASSERT_NE(h, 0u);
    BridgeHandle again = 0;
    char name[100], channel[5];
    uint32_t location = 0, type = 0;
    ASSERT_EQ(lib.SPI_GetHiSpeedDeviceNameLocIDChannel(0, name, 100, &location, channel, 5, &type), 0u);
    EXPECT_STREQ(channel, "A");
    EXPECT_EQ(type, kTypeFT2232H);
    EXPECT_NE(lib.SPI_OpenHiSpeedDevice(name, location, channel, &again), 0u); // in use

    // The type query serves as the probe for a live handle: it succeeds here, fails once the link
    // drops and still fails after the link is back.
    EXPECT_EQ(lib.SPI_GetHiSpeedDeviceType(h, &type), 0u);
    sim.DropLink();
    EXPECT_NE(lib.SPI_GetHiSpeedDeviceType(h, &type), 0u);
    // Starts at a wrong value so that the zero below must have been written by the call. A lost
    // link is an empty list and not an error of the listing itself.
    uint32_t count = 9;
    EXPECT_EQ(lib.SPI_GetNumHiSpeedDevices(&count), 0u);
    EXPECT_EQ(count, 0u);
    sim.RestoreLink();
    EXPECT_NE(lib.SPI_GetHiSpeedDeviceType(h, &type), 0u); // the old handle stays dead
    lib.SPI_Close(h);                                      // as the link-lost path does before it opens again
    BridgeHandle fresh = OpenFirst(lib);
    ASSERT_NE(fresh, 0u);
    // A new open must not hand out the old number again, or code still holding the dead handle
    // would reach the new session.
    EXPECT_NE(fresh, h);
    EXPECT_EQ(lib.SPI_Close(fresh), 0u);
    EXPECT_NE(lib.SPI_Close(fresh), 0u);
}

// Of the pairs tried, (1, 0), (1, 1) and (0, 0) are accepted, while (0, 1) and (2, 0) are refused.
// The bus time test below relies on (1, 0) to start queueing pin changes and on (0, 0) to end it.
TEST(SimProgrammer, FastGpioPairs)
{
    SimProgrammer sim;
    std::unique_ptr<MpsseBridge> driver = qv::sim::MakeMpsseBridge(sim);
    BridgeLibrary& lib = *driver;
    BridgeHandle h = OpenFirst(lib);
    EXPECT_EQ(lib.SPI_SetGPIOFast(h, 1, 0), 0u);
    EXPECT_EQ(lib.SPI_SetGPIOFast(h, 1, 1), 0u);
    EXPECT_EQ(lib.SPI_SetGPIOFast(h, 0, 0), 0u);
    EXPECT_NE(lib.SPI_SetGPIOFast(h, 0, 1), 0u);
    EXPECT_NE(lib.SPI_SetGPIOFast(h, 2, 0), 0u);
}

TEST(SimProgrammer, SpiReachesOnlyAPoweredChipOnItsSelectLine)
{
    qv::VirtualClock clock{0, 0};
    qv::ScopedClock guard(clock);
    SimProgrammer sim;
    std::unique_ptr<MpsseBridge> driver = qv::sim::MakeMpsseBridge(sim);
    BridgeLibrary& lib = *driver;
    sim.Socket().Seat(qv::sim::MakeDefaultSpiFlash());
    BridgeHandle h = OpenFirst(lib);
    const uint8_t cmd = 0x9F;
    // Zeroed so that the 0xFF of the unpowered read has to come from the call.
    uint8_t id[3] = {};
    uint32_t n = 0;
    SpiStart start;
    // Sends 8 control bits from a one-byte buffer, then reads 24 bits into id. With no chip
    // answering, the call still succeeds and counts 3 bytes; the idle level 0xFF is the sole sign,
    // so callers have to judge the data and not the status.
    ASSERT_EQ(lib.SPI_ReadHiSpeedDevice(h, start, 1, 0, 8, &cmd, 1, 1, 0, 24, id, &n, {}), 0u);
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(id[0], 0xFF); // unpowered
    sim.Socket().UpdatePower(true, true);
    ASSERT_EQ(lib.SPI_ReadHiSpeedDevice(h, start, 1, 0, 8, &cmd, 1, 1, 0, 24, id, &n, {}), 0u);
    EXPECT_EQ(id[0], 0x5A);
    EXPECT_EQ(id[1], 0x40);
    EXPECT_EQ(id[2], 0x12);
    start.chipSelectLine = 1; // P01: nothing there
    ASSERT_EQ(lib.SPI_ReadHiSpeedDevice(h, start, 1, 0, 8, &cmd, 1, 1, 0, 24, id, &n, {}), 0u);
    // The previous read left 0x5A here, so 0xFF shows that the buffer was filled anew from a line
    // without a chip.
    EXPECT_EQ(id[0], 0xFF);
    // More control bits than bytes given is refused.
    EXPECT_NE(lib.SPI_ReadHiSpeedDevice(h, start, 1, 0, 16, &cmd, 1, 1, 0, 8, id, &n, {}), 0u);
}

TEST(SimProgrammer, I2cCallsAsBusTransactions)
{
    qv::VirtualClock clock{0, 0};
    qv::ScopedClock guard(clock);
    SimProgrammer sim;
    std::unique_ptr<MpsseBridge> driver = qv::sim::MakeMpsseBridge(sim);
    BridgeLibrary& lib = *driver;
    sim.Socket().Seat(qv::sim::MakeDefaultI2cEeprom());
    BridgeHandle h = OpenFirst(lib);
    sim.Socket().UpdatePower(true, true);

    uint8_t data[40];
    for (int i = 0; i < 40; ++i)
        data[i] = static_cast<uint8_t>(0xC0 + i);
    // Write control byte and start address. 0x10 lies on a 16-byte boundary, so the 32 bytes fill
    // two whole pages, 0x10 to 0x1F and 0x20 to 0x2F, which is the count expected in the record.
    const uint8_t command[2] = {0xA0, 0x10};
    I2cPageRecord pages{2, 16};
    ASSERT_EQ(lib.I2C_JGHGH(h, command, 2, 1, 1, 1, 2, data, 32, 1, 5, &pages), 0u);
    EXPECT_EQ(pages.count, 2u);

    const uint8_t read[2] = {0xA1, 0x10};
    uint8_t back[32] = {};
    // The test does not advance the clock after the write, so the data has to read back with just
    // the time that the calls themselves spend.
    ASSERT_EQ(lib.I2C_GHKFF(h, read, 2, 1, 20, 2, back, 32), 0u);
    EXPECT_EQ(std::memcmp(back, data, 32), 0);

    sim.Socket().UpdatePower(false, false);
    // On I2C a missing chip is visible to the caller, because nobody acknowledges the control
    // byte. The SPI read above succeeds in the same situation.
    EXPECT_EQ(lib.I2C_GHKFF(h, read, 2, 1, 20, 2, back, 1), kStatusNack);
}

} // namespace

TEST(SimProgrammer, CallsTakeBusTimeOnAVirtualClock)
{
    qv::VirtualClock clock{0, 0};
    qv::ScopedClock guard(clock);
    SimProgrammer sim;
    std::unique_ptr<MpsseBridge> driver = qv::sim::MakeMpsseBridge(sim);
    BridgeLibrary& lib = *driver;
    BridgeHandle h = OpenFirst(lib);
    ASSERT_NE(h, 0u);
    // Returns the virtual time that passed during the call. Zero therefore means the call was free
    // or was merely queued.
    auto spent = [&](auto call) {
        const uint64_t before = clock.PeekMicros();
        call();
        return clock.PeekMicros() - before;
    };
    GpioLine low[8] = {}, high[8] = {};
    uint32_t hz = 0;
    EXPECT_EQ(spent([&] { lib.SPI_SetHiSpeedGPIOs(h, low, high); }), SimUsbHost::kRoundTripMicros);
    EXPECT_EQ(spent([&] { lib.SPI_SetGPIOFast(h, 1, 0); }), 0u);
    EXPECT_EQ(spent([&] { lib.SPI_SetHiSpeedGPIOs(h, low, high); }), 0u); // queued until the next read
    // Ends the queueing begun above, so that the calls measured next are charged on their own.
    lib.SPI_SetGPIOFast(h, 0, 0);

    // An SPI frame adds its bits at the set clock: 3 MHz, 8 + 24 bits = 10.7 us, in whole
    // microseconds (the engine carries what is left).
    ASSERT_EQ(lib.SPI_SetClock(h, 9, &hz), 0u);
    // The FT2232H divides 60 MHz by 2 * (1 + divisor), so divisor 9 gives 60 / 20 = 3 MHz.
    EXPECT_EQ(hz, 3'000'000u);
    const uint8_t cmd = 0x9F;
    uint8_t id[3] = {};
    uint32_t n = 0;
    // 32 bits at 3 MHz take 10.67 us on top of the round trip. The tolerance of 1 admits 10 as
    // well as 11, depending on how the fraction is carried.
    EXPECT_NEAR(
        double(spent([&] { lib.SPI_ReadHiSpeedDevice(h, SpiStart{}, 1, 0, 8, &cmd, 1, 1, 0, 24, id, &n, {}); })),
        double(SimUsbHost::kRoundTripMicros + 11), 1.0);
    // Queued frames take no time until the sequence runs.
    const uint8_t data[4] = {};
    // 8 control bits and 32 data bits are queued here and paid for by the execute call below. A
    // fraction of 0.67 us carried over from the read makes 13.33 come to 14.0, hence the centre of
    // that check.
    EXPECT_EQ(spent([&] { lib.SPI_AddHiSpeedDeviceWriteCmd(h, SpiStart{}, 1, 0, 8, &cmd, 1, 1, 32, data, 4, {}); }),
              0u);
    // The sequence is written without an answer: its 40 bits alone, 13.3 us.
    EXPECT_NEAR(double(spent([&] { lib.SPI_ExecuteDeviceCmdSequence(h, id, &n); })), 14.0, 1.0);

    // Any other clock (the system clock among them) is never slept on.
    struct WatchedClock final : qv::Clock {
        uint64_t NowMicros() override { return 0; }
        uint64_t PeekMicros() override { return 0; }
        // Adds up the requests without waiting, so a single sleep by the simulator would leave a
        // non-zero sum.
        void SleepMicros(uint64_t us) override { slept += us; }
        uint64_t slept = 0;
    } watched;
    qv::SetClock(&watched);
    lib.SPI_SetHiSpeedGPIOs(h, low, high);
    lib.SPI_ReadHiSpeedDevice(h, SpiStart{}, 1, 0, 8, &cmd, 1, 1, 0, 24, id, &n, {});
    EXPECT_EQ(watched.slept, 0u);
    // watched is declared after guard and dies first, so the virtual clock must be put back before
    // the scope ends; otherwise the current clock would point to a destroyed object.
    qv::SetClock(&clock);
}
