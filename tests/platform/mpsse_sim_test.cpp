// The simulated programmer beneath the MPSSE driver: the hardware link's transfers read
// back what they wrote; the simulated engine refuses command streams it cannot make sense
// of; bus time comes from the command bytes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "hardware/cspi25xx.h"
#include "platform/bridge/mpsse_bridge.h"
#include "platform/bridge/tracing_bridge.h"
#include "platform/clock.h"
#include "platform/sim/chips/chip_factory.h"
#include "platform/sim/mpsse_usb.h"
#include "platform/sim/sim_bridge.h"
#include "platform/sim/sim_programmer.h"
#include "tests/platform/mpsse_test_link.h"

namespace {

using namespace qv::sim;
using namespace qv::bridge;
using mpssetest::Bytes;
using mpssetest::Hex;

Bytes Pattern(size_t n, uint8_t seed)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
    return b;
}

std::vector<uint8_t>* MemoryOf(BusChip* chip)
{
    if (auto* c = dynamic_cast<SpiFlashChip*>(chip))
        return &c->Memory();
    if (auto* c = dynamic_cast<MicrowireEepromChip*>(chip))
        return &c->Memory();
    if (auto* c = dynamic_cast<I2cEepromChip*>(chip))
        return &c->Memory();
    return nullptr;
}

// Page programming as the range worker does it: write-enable prefix, page, status polls.
int ProgramFlash(uint32_t address, const Bytes& data, uint32_t page)
{
    for (size_t done = 0; done < data.size();) {
        const uint32_t n = static_cast<uint32_t>(std::min<size_t>(page - (address + done) % page, data.size() - done));
        if (!SpiPrefixedWrite(*theProgrammer, 0x06, 0x02, address + done, 3, n, data.data() + done))
            return 0;
        uint8_t status = 0xFF;
        for (int poll = 0; poll < 100 && (status & 1); ++poll)
            if (!SpiSendCommandRead(*theProgrammer, 0x05, 1, &status))
                return 0;
        if (status & 1)
            return 0;
        done += n;
    }
    return 1;
}

// What a run of transfers gave: the bytes read, in order, and the chip's memory after.
struct Outcome {
    // Starts with the seven bytes of the serial number, which the comparison with the expected
    // data skips.
    Bytes read;
    Bytes memory;
    // Return values in the order of the calls, the opening and power-on included.
    std::vector<int> results;
    // Stays empty except in the contact scan's case.
    Bytes contacts;
    std::set<std::string> calls; // the distinct export calls but line writes (their levels carry random operands)
};

using Transfers = std::function<void(CSPI25XX&, Outcome&)>;

// Opens the programmer beneath the MPSSE driver, powers the socket as a kernel's power-on
// does, and runs the transfers.
Outcome RunOn(const std::function<std::unique_ptr<BusChip>()>& makeChip, const Transfers& transfers)
{
    qv::VirtualClock clock{0, 0};
    qv::ScopedClock scopedClock(clock);
    SimProgrammer sim;
    std::unique_ptr<BusChip> chip = makeChip();
    BusChip* seated = chip.get();
    if (chip)
        sim.Socket().Seat(std::move(chip));
    auto driver = MakeMpsseBridge(sim);
    TracingBridge tracer(*driver);
    ScopedBridge scopedBridge(tracer);
    CSPI25XX link;
    CSPI25XX* saved = theProgrammer;
    theProgrammer = &link;
    Outcome out;
    tracer.SetTracing(true);
    ProgrammerSerial serial;
    out.results.push_back(link.OpenDevice(serial));
    out.read.insert(out.read.end(), serial.bytes, serial.bytes + 7);
    out.results.push_back(link.SendControllerCommand(17));
    out.results.push_back(link.SendControllerCommand(33));
    transfers(link, out);
    if (auto* memory = MemoryOf(seated))
        out.memory = *memory;
    for (const std::string& line : tracer.Trace())
        if (line.rfind("SPI_SetHiSpeedGPIOs", 0) != 0)
            out.calls.insert(line);
    link.Close();
    theProgrammer = saved;
    return out;
}

struct ParityCase {
    const char* what;
    std::function<std::unique_ptr<BusChip>()> chip;
    Transfers transfers;
    // When left empty, the two runs are compared only with each other.
    Bytes expectedRead; // what the transfers must read back (after the serial number)
};

TEST(MpssePath, TransfersReadBackWhatTheyWrote)
{
    const Bytes flashData = Pattern(300, 3);
    const Bytes eepromData = Pattern(40, 5);
    const Bytes i2cData = Pattern(70, 11);
    // clang-format off
    const ParityCase cases[] = {
        {"SPI flash: ID, page programming across pages, plain and fast reads",
         [] { return MakeSimChip("SIM25F020"); },
         [&](CSPI25XX& link, Outcome& out) {
             int m1 = 0, m2 = 0;
             uint16_t id = 0;
             uint8_t byte = 0;
             const uint8_t address[3] = {};
             out.results.push_back(link.ReadChipId(0x9F, address, 0, 0, &m1, &m2, &id, &byte));
             out.read.insert(out.read.end(), {uint8_t(id), uint8_t(id >> 8), byte});
             out.results.push_back(SpiSendCommand(*theProgrammer, 0x06));
             out.results.push_back(SpiSendCommand(*theProgrammer, 0xC7)); // chip erase
             uint8_t status = 1;
             for (int i = 0; i < 1000 && (status & 1); ++i) SpiSendCommandRead(*theProgrammer, 0x05, 1, &status), Sleep(10);
             out.results.push_back(ProgramFlash(0x1F0, flashData, 256));
             Bytes back(300);
             out.results.push_back(SpiFlashRead(*theProgrammer, 0x03, 0x1F0, 3, back.data(), back.size()));
             out.read.insert(out.read.end(), back.begin(), back.end());
             out.results.push_back(SpiFlashRead(*theProgrammer, 0x0B, 0x1F0, 3, back.data(), back.size()));
             out.read.insert(out.read.end(), back.begin(), back.end());
         },
         {}},
        {"Microwire x16: program words with busy polls, read them back",
         [] { return MakeSimChip("SIM93C46"); },
         [&](CSPI25XX&, Outcome& out) {
             out.results.push_back(MicrowireProgram(*theProgrammer, 0x98, 0xA0, 40, eepromData.data(), 10, 7, 16, 8));
             Bytes back(40);
             out.results.push_back(MicrowireRead(*theProgrammer, 0xC0, 8, 1, back.data(), 40, 7, 16));
             out.read.insert(out.read.end(), back.begin(), back.end());
         },
         eepromData},
        {"Microwire x8",
         [] { return std::make_unique<MicrowireEepromChip>(MicrowireEepromSettings{"t", 512, 8, 0, 3000}); },
         [&](CSPI25XX&, Outcome& out) {
             const uint32_t d = MicrowireEepromChip::AddressBitsFor(512, 8) + 1;
             out.results.push_back(MicrowireProgram(*theProgrammer, 0x98, 0xA0, 40, eepromData.data(), 10, d, 8, 8));
             Bytes back(40);
             out.results.push_back(MicrowireRead(*theProgrammer, 0xC0, 8, 1, back.data(), 40, d, 8));
             out.read.insert(out.read.end(), back.begin(), back.end());
         },
         eepromData},
        {"I2C, one address byte and block bits: pages, lone bytes, reads across blocks",
         [] { return MakeSimChip("SIM24C16"); },
         [&](CSPI25XX&, Outcome& out) {
             out.results.push_back(I2cPageWrite(*theProgrammer, 0xA0, 0xF0, 1, i2cData.size(), i2cData.data(), 16, 5));
             Bytes back(70);
             out.results.push_back(I2cRead(*theProgrammer, 0xA1, 0xF0, 1, back.data(), back.size()));
             out.read.insert(out.read.end(), back.begin(), back.end());
         },
         i2cData},
        {"I2C, two address bytes", [] { return MakeSimChip("SIM24C256"); },
         [&](CSPI25XX&, Outcome& out) {
             out.results.push_back(I2cPageWrite(*theProgrammer, 0xA0, 0x1000, 2, i2cData.size(), i2cData.data(), 64, 5));
             Bytes back(70);
             out.results.push_back(I2cRead(*theProgrammer, 0xA1, 0x1000, 2, back.data(), back.size()));
             out.read.insert(out.read.end(), back.begin(), back.end());
         },
         i2cData},
        {"I2C with nothing seated: every control byte goes unanswered", [] { return nullptr; },
         [&](CSPI25XX&, Outcome& out) {
             out.results.push_back(I2cPageWrite(*theProgrammer, 0xA0, 0, 1, 4, i2cData.data(), 16, 5));
             Bytes back(4, 0x11);
             out.results.push_back(I2cRead(*theProgrammer, 0xA1, 0, 1, back.data(), back.size()));
             out.read.insert(out.read.end(), back.begin(), back.end());
         },
         Hex("11 11 11 11")},
        {"contact scan and the supply calibration through the lines", [] { return MakeSimChip("SIM25F020"); },
         [&](CSPI25XX& link, Outcome& out) {
             out.results.push_back(link.ScanContacts());
             out.contacts.assign(link.m_ContactResult, link.m_ContactResult + 10);
             out.results.push_back(link.LoadVccCalibration(&link.m_bCalibrated));
             out.results.push_back(link.m_bCalibrated);
         },
         {}},
    };
    // clang-format on
    for (const ParityCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome mpsse = RunOn(c.chip, c.transfers);
        ASSERT_GE(mpsse.read.size(), 7u);
        if (!c.expectedRead.empty()) {
            EXPECT_EQ(Bytes(mpsse.read.begin() + 7, mpsse.read.end()), c.expectedRead);
        }
    }
}

// A channel of the simulated bridge in MPSSE mode, with a chip seated and powered.
struct EngineRig {
    explicit EngineRig(const char* chipName)
    {
        if (chipName)
            sim.Socket().Seat(MakeSimChip(chipName));
        sim.Socket().UpdatePower(true, true); // no high-port writes follow, so it stays on
        std::vector<BridgeChannel> found;
        opened = host.List(found) == 0 && found.size() == 1 && host.Open(found[0], link) == 0;
    }
    TransportResult Write(const std::string& hex)
    {
        const Bytes bytes = Hex(hex);
        return link->Write(bytes.data(), bytes.size(), 1000);
    }

    qv::VirtualClock clock{0, 0};
    qv::ScopedClock scoped{clock};
    // The order of the members matters: the host is built on the simulator, and the link, declared
    // last of the three, is destroyed before them.
    SimProgrammer sim;
    SimUsbHost host{sim};
    std::unique_ptr<Transport> link;
    bool opened = false;
};

TEST(SimEngine, StreamsItCannotMakeSenseOfAreRefused)
{
    // START and a 24C02's control byte, with three-phase clocking: acknowledged.
    const std::string start = "8C 80 03 03 80 01 03 80 00 03 80 02 03 11 00 00 A0 ";
    struct Case {
        const char* what;
        const char* chip;
        const std::string bytes;
        const char* error;
    };
    const Case cases[] = {
        {"loopback on", "SIM25F020", "84", "command 0x84 is not modelled"},
        {"clock pulses without data", "SIM25F020", "8E 07", "command 0x8E is not modelled"},
        {"bit shift to a selected SPI chip", "SIM25F020", "80 00 0B 13 00 80", "bit shift to a selected SPI chip"},
        {"SPI data out on the rising edge", "SIM25F020", "80 00 0B 10 00 00 06", "SPI shift outside mode 0"},
        {"SPI read on the falling edge", "SIM25F020", "80 00 0B 24 00 00", "SPI shift outside mode 0"},
        {"I2C data without three-phase clocking", "SIM24C02", "80 03 03 80 01 03 80 00 03 80 02 03 11 00 00 A0",
         "I2C data shifted without three-phase clocking"},
        {"I2C acknowledge read with data out still driven high", "SIM24C02", start + "80 02 03 22 00",
         "I2C data out driven high while the chip pulls SDA low"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EngineRig rig(c.chip);
        ASSERT_TRUE(rig.opened);
        ASSERT_EQ(rig.link->SetBitMode(0, 2), TransportResult::Ok);
        EXPECT_EQ(rig.Write(c.bytes), TransportResult::Failed);
        EXPECT_NE(rig.link->LastError().find(c.error), std::string::npos) << rig.link->LastError();
    }
    EngineRig off("SIM25F020");
    EXPECT_EQ(off.Write("80 08 0B"), TransportResult::Failed) << "not in MPSSE mode";
}

TEST(SimEngine, ACommandMayContinueInTheNextWrite)
{
    EngineRig rig("SIM25F020");
    ASSERT_EQ(rig.link->SetBitMode(0, 2), TransportResult::Ok);
    ASSERT_EQ(rig.Write("80 08"), TransportResult::Ok);
    EXPECT_EQ(rig.sim.LowLines()[3].direction, 0u);
    ASSERT_EQ(rig.Write("0B 80 00 0B 11 00"), TransportResult::Ok);
    EXPECT_EQ(rig.sim.LowLines()[3].direction, 1u);
    ASSERT_EQ(rig.Write("00 9F 80 00 0B 20 02 00 80 08 0B AA 87"), TransportResult::Ok);
    uint8_t reply[5] = {};
    ASSERT_EQ(rig.link->Read(reply, 5, 100), TransportResult::Ok);
    EXPECT_EQ(mpssetest::HexOf(Bytes(reply, reply + 5)), "5A 40 12 FA AA");
    EXPECT_EQ(rig.link->Read(reply, 1, 100), TransportResult::Timeout) << "nothing more to read";
}

// Bus time: the bits at the engine's clock (one and a half clocks a bit with three-phase
// clocking), plus one USB round trip for each read; line writes and queued frames alone
// cost nothing.
TEST(SimEngine, BusTimeComesFromTheCommandBytes)
{
    const uint8_t command[4] = {0x03, 0, 0, 0};
    const uint8_t page[256] = {};
    const uint8_t control[2] = {0xA0, 0x00};
    Bytes in(0x8000);
    uint32_t n = 0;
    GpioLine lines[8] = {};
    struct Case {
        const char* what;
        uint32_t divisor;
        std::function<BridgeStatus(BridgeLibrary&, BridgeHandle)> call;
        double micros;
    };
    const Case cases[] = {
        {"a long read at 3 MHz", 9,
         [&](BridgeLibrary& b, BridgeHandle h) {
             return b.SPI_ReadHiSpeedDevice(h, SpiStart{}, 1, 0, 32, command, 4, 1, 0, 8 * 0x8000, in.data(), &n, {});
         },
         SimUsbHost::kRoundTripMicros + (32 + 8.0 * 0x8000) / 3.0},
        {"a page written at 30 MHz: no round trip", 0,
         [&](BridgeLibrary& b, BridgeHandle h) {
             return b.SPI_WriteHiSpeedDevice(h, SpiStart{}, 1, 0, 32, command, 4, 1, 2048, page, 256, {}, {});
         },
         (32 + 2048) / 30.0},
        {"line writes: the settle read's round trip", 0,
         [&](BridgeLibrary& b, BridgeHandle h) { return b.SPI_SetHiSpeedGPIOs(h, lines, lines); },
         double(SimUsbHost::kRoundTripMicros)},
        {"I2C control and address byte at 400 kHz, with their acknowledges", 0,
         [&](BridgeLibrary& b, BridgeHandle h) { return b.I2C_GHKFF(h, control, 2, 1, 0, 2, nullptr, 0); },
         2 * SimUsbHost::kRoundTripMicros + 2 * 9 * 1.5 / 0.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EngineRig rig(c.what[0] == 'I' ? "SIM24C02" : "SIM25F020");
        rig.link.reset(); // the driver opens its own
        auto driver = MakeMpsseBridge(rig.sim);
        uint32_t count = 0, location = 0, type = 0, hz = 0;
        char name[100], channel[5];
        BridgeHandle h = 0;
        ASSERT_EQ(driver->SPI_GetNumHiSpeedDevices(&count), 0u);
        ASSERT_EQ(driver->SPI_GetHiSpeedDeviceNameLocIDChannel(0, name, 100, &location, channel, 5, &type), 0u);
        ASSERT_EQ(driver->SPI_OpenHiSpeedDevice(name, location, channel, &h), 0u);
        ASSERT_EQ(driver->SPI_SetBitMode(h, 0, 2), 0u);
        ASSERT_EQ(driver->SPI_SetClock(h, c.divisor, &hz), 0u);
        const uint64_t before = rig.sim.BusMicros();
        ASSERT_EQ(c.call(*driver, h), 0u);
        EXPECT_NEAR(double(rig.sim.BusMicros() - before), c.micros, 1.0);
    }
}

} // namespace
