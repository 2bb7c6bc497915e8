// Target bus transfers of the hardware link against the simulated programmer and the
// chip models seated in its socket.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "hardware/cspi25xx.h"
#include "hardware/cspi25xx_microwire_transfer.h"
#include "platform/clock.h"
#include "platform/sim/chips/chip_factory.h"
#include "platform/sim/sim_programmer.h"
#include "hw_fixture.h"
#include "tests/support/message_recorder.h"

using namespace qv::sim;
using Bytes = std::vector<uint8_t>;

namespace {

Bytes Pattern(size_t n, uint8_t seed)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
    return b;
}

class TransferTest : public qvtest::HardwareTest {
protected:
    qvtest::MessageRecorder messages;

    void SetUp() override
    {
        ProgrammerSerial serial;
        ASSERT_EQ(link->OpenDevice(serial), 1);
    }

    template <class Chip>
    Chip* Seat(std::unique_ptr<Chip> chip)
    {
        Chip* raw = chip.get();
        sim.Socket().Seat(std::move(chip));
        // Ground driver and switched supply on, as a kernel's power-on does.
        EXPECT_EQ(link->SendControllerCommand(17), 1);
        EXPECT_EQ(link->SendControllerCommand(33), 1);
        EXPECT_TRUE(sim.Socket().Powered());
        return raw;
    }
    int Count(const std::string& call) const
    {
        return static_cast<int>(std::count_if(tracer.Trace().begin(), tracer.Trace().end(),
                                              [&](const std::string& l) { return l.rfind(call, 0) == 0; }));
    }
    // Page programming as the range worker does it: write-enable prefix, page, status polls.
    int ProgramFlash(uint32_t address, const Bytes& data, uint32_t page)
    {
        for (size_t done = 0; done < data.size();) {
            const uint32_t n =
                static_cast<uint32_t>(std::min<size_t>(page - (address + done) % page, data.size() - done));
            if (!SpiPrefixedWrite(*theProgrammer, 0x06, 0x02, address + done, 3, n, data.data() + done))
                return 0;
            uint8_t status = 0xFF;
            for (int poll = 0; poll < 101 && (status & 1); ++poll) {
                if (!SpiSendCommandRead(*theProgrammer, 0x05, 1, &status))
                    return 0;
                clock.Advance(100);
            }
            if (status & 1)
                return 0;
            done += n;
        }
        return 1;
    }
};

TEST_F(TransferTest, SpiFlashRoundTripAndIds)
{
    SpiFlashChip* chip = Seat(MakeDefaultSpiFlash());
    const Bytes data = Pattern(600, 3);
    ASSERT_EQ(ProgramFlash(0x1F0, data, 256), 1) << messages.AllText();
    Bytes back(600, 0);
    ASSERT_EQ(SpiFlashRead(*theProgrammer, 0x03, 0x1F0, 3, back.data(), back.size()), 1);
    EXPECT_EQ(back, data);
    std::fill(back.begin(), back.end(), 0);
    ASSERT_EQ(SpiFlashRead(*theProgrammer, 0x0B, 0x1F0, 3, back.data(), back.size()), 1);
    EXPECT_EQ(back, data);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), chip->Memory().begin() + 0x1F0));

    // clang-format off
    struct IdCase { uint8_t op; uint16_t id; uint8_t byte; int m1, m2; } cases[] = {
        {0x9F, 0x405A, 0x12, 1, 1}, {0x9F, 0x405A, 0x13, 1, 0}, {0x9F, 0x4059, 0x12, 0, 1},
        {0x90, 0x005A, 0x11, 1, 1}, {0xAB, 0, 0x11, 1, 1},       {0xAB, 0, 0x12, 1, 0},
        {0x15, 0x115A, 0, 1, 1},    {0x15, 0x1159, 0, 0, 1},
    };
    // clang-format on
    const uint8_t address[3] = {0, 0, 0};
    for (const IdCase& c : cases) {
        int m1 = -1, m2 = -1;
        uint16_t id = 0;
        uint8_t byte = 0;
        EXPECT_EQ(link->ReadChipId(c.op, address, c.id, c.byte, &m1, &m2, &id, &byte), 1);
        EXPECT_EQ(m1, c.m1) << std::hex << int(c.op);
        EXPECT_EQ(m2, c.m2) << std::hex << int(c.op);
    }
}

TEST_F(TransferTest, PageProgramIsDoneAfterAFewPollsWithoutWaits)
{
    // The bus takes time on the virtual clock, so a busy flash gets ready while the range
    // worker's polls (72 status bytes each, no wait between them) run.
    SpiFlashChip* chip = Seat(MakeDefaultSpiFlash());
    const Bytes data = Pattern(256, 4);
    for (uint32_t divisor : {0u, 14u}) { // 30 MHz and 2 MHz
        link->m_nClockDivisor = divisor;
        ASSERT_EQ(link->InitDevice(), 1); // resets the controller: power the socket again
        ASSERT_EQ(link->SendControllerCommand(17), 1);
        ASSERT_EQ(link->SendControllerCommand(33), 1);
        const uint32_t address = divisor * 0x100;
        ASSERT_EQ(SpiPrefixedWrite(*theProgrammer, 0x06, 0x02, address, 3, 256, data.data()), 1);
        Bytes status(72, 0xFF);
        int polls = 0;
        while (polls < 101 && (status[71] & 1)) {
            ASSERT_EQ(SpiSendCommandRead(*theProgrammer, 0x05, 72, status.data()), 1);
            ++polls;
        }
        EXPECT_EQ(status[71] & 1, 0) << divisor;
        EXPECT_GE(polls, 2) << "the 0.7 ms page program is not over at the first poll";
        EXPECT_LE(polls, 10) << divisor;
        EXPECT_TRUE(std::equal(data.begin(), data.end(), chip->Memory().begin() + address));
    }
}

TEST_F(TransferTest, LongReadsAreChunkedWithAdvancingAddress)
{
    SpiFlashChip* chip = Seat(MakeDefaultSpiFlash());
    const Bytes data = Pattern(0x10001, 9);
    std::copy(data.begin(), data.end(), chip->Memory().begin() + 0x100);
    Bytes back(data.size(), 0);
    tracer.SetTracing(true);
    ASSERT_EQ(SpiFlashRead(*theProgrammer, 0x03, 0x100, 3, back.data(), back.size()), 1);
    EXPECT_EQ(Count("SPI_ReadHiSpeedDevice"), 3);
    EXPECT_EQ(back, data);
}

TEST_F(TransferTest, ReadOpcodeTables)
{
    SpiFlashChip* chip = Seat(MakeDefaultSpiFlash());
    const Bytes data = Pattern(16, 21);
    std::copy(data.begin(), data.end(), chip->Memory().begin() + 0x40);
    // clang-format off
    struct Case { bool alt; uint8_t opcode; int ok; int controlBits; bool sameData; } cases[] = {
        {false, 0x03, 1, 32, true}, {false, 0x13, 1, 32, true}, {false, 0x0B, 1, 40, true},
        {false, 0x77, 1, 48, false}, {false, 0x83, 0, 0, false}, {false, 0x02, 0, 0, false},
        {true, 0x00, 1, 32, true},  {true, 0x83, 1, 32, false}, {true, 0x68, 1, 40, true},
        {true, 0x77, 1, 48, false}, {true, 0x93, 1, 0, false},  {true, 0x05, 0, 0, false},
    }; // controlBits 0: no read on the bus
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE((c.alt ? "alt " : "") + std::to_string(c.opcode));
        Bytes back(16, 0);
        tracer.ClearTrace();
        tracer.SetTracing(true);
        const int result = c.alt ? SpiFlashReadAlt(*theProgrammer, c.opcode, 0x40, 3, back.data(), 16, 0x03)
                                 : SpiFlashRead(*theProgrammer, c.opcode, 0x40, 3, back.data(), 16);
        tracer.SetTracing(false);
        EXPECT_EQ(result, c.ok);
        if (!c.ok || c.controlBits == 0) {
            EXPECT_EQ(Count("SPI_ReadHiSpeedDevice"), 0);
            if (c.ok) {
                EXPECT_EQ(back, Bytes(16, 0));
            }
            continue;
        }
        ASSERT_EQ(tracer.Trace().size(), 1u);
        EXPECT_EQ(tracer.Trace()[0],
                  "SPI_ReadHiSpeedDevice cs=0 idle=1 ctl=" + std::to_string(c.controlBits) + " read=128");
        if (c.sameData) {
            EXPECT_EQ(back, data);
        }
    }
}

TEST_F(TransferTest, StagedBytesGoOutFirst)
{
    Seat(MakeDefaultSpiFlash());
    tracer.SetTracing(true);
    link->m_nStageLength = CSPI25XX::kStageCapacity;
    EXPECT_EQ(SpiSendCommand(*theProgrammer, 0x04), 1);
    EXPECT_EQ(Count("SPI_WriteHiSpeedDevice"), 2) << "the full stage, then a one-byte frame";
    EXPECT_EQ(link->m_nStageLength, 0u);
}

TEST_F(TransferTest, FailuresAreReportedNotPassed)
{
    SpiFlashChip* chip = Seat(MakeDefaultSpiFlash());
    const uint8_t address[3] = {0, 0, 0};
    int m1 = -1, m2 = -1;
    uint16_t id = 0;
    uint8_t byte = 0;

    // Unknown read opcode: nothing read, failure.
    Bytes out(4, 0x5A);
    EXPECT_EQ(SpiFlashRead(*theProgrammer, 0x02, 0, 3, out.data(), out.size()), 0);
    EXPECT_EQ(out, Bytes(4, 0x5A));
    EXPECT_TRUE(messages.Logged("0x02"));
    EXPECT_EQ(link->ReadChipId(0x00, address, 0, 0, &m1, &m2, &id, &byte), 0);
    EXPECT_EQ(m1 + m2, 0);

    // Wrong ID: the read works, the ID does not match.
    chip->Faults().wrongId = true;
    EXPECT_EQ(link->ReadChipId(0x9F, address, 0x405A, 0x12, &m1, &m2, &id, &byte), 1);
    EXPECT_EQ(m1, 0);
    EXPECT_EQ(m2, 0);

    // Empty socket: the lines float high, no match.
    sim.Socket().Remove();
    EXPECT_EQ(link->ReadChipId(0x9F, address, 0x405A, 0x12, &m1, &m2, &id, &byte), 1);
    EXPECT_EQ(m1 + m2, 0);

    // Dead link: every transfer fails with a message; the ID check does not pass.
    messages.Clear();
    sim.DropLink();
    m1 = m2 = -1;
    EXPECT_EQ(link->ReadChipId(0x9F, address, 0x405A, 0x12, &m1, &m2, &id, &byte), 0);
    EXPECT_EQ(m1, 0);
    EXPECT_EQ(m2, 0);
    EXPECT_EQ(SpiFlashRead(*theProgrammer, 0x03, 0, 3, out.data(), out.size()), 0);
    EXPECT_EQ(SpiPrefixedWrite(*theProgrammer, 0x06, 0x02, 0, 3, 4, out.data()), 0);
    EXPECT_EQ(I2cRead(*theProgrammer, 0xA1, 0, 1, out.data(), out.size()), 0);
    EXPECT_EQ(MicrowireRead(*theProgrammer, 0xC0, 0, 1, out.data(), 2, 7, 16), 0);
    EXPECT_TRUE(messages.Logged("transfer failed"));
}

TEST_F(TransferTest, FlashThatNeverGetsReadyTimesOut)
{
    SimChipFaults faults;
    faults.neverReady = true;
    Seat(MakeDefaultSpiFlash(faults));
    EXPECT_EQ(ProgramFlash(0, Pattern(16, 1), 256), 0);
    EXPECT_EQ(link->EraseChip(), 0);
    EXPECT_TRUE(messages.Logged("did not finish"));
}

TEST(MicrowirePacking, TopAlignedForAnyBitCount)
{
    using qv::transfer::PackMicrowireCommand;
    // The old packing (valid for 8 to 15 address bits) and the new one agree there.
    for (uint32_t d = 8; d <= 14; ++d) {
        const uint64_t v = 0x5A5A & ((1u << d) - 1);
        const uint32_t s = uint32_t(v) << (14 - d);
        const Bytes old{static_cast<uint8_t>((s >> 8) | 0xC0), static_cast<uint8_t>(s)};
        EXPECT_EQ(PackMicrowireCommand(0xC0, v, d + 2), old) << d;
    }
    EXPECT_EQ(PackMicrowireCommand(0xC0, 0x2A, 8), Bytes{0xEA}) << "6 address bits";
    EXPECT_EQ(PackMicrowireCommand(0xA0, 0x3, 5), Bytes{0xB8}) << "3 bits";
    EXPECT_EQ(PackMicrowireCommand(0xC0, 0xFFFF, 18), (Bytes{0xFF, 0xFF, 0xC0})) << "16 address bits";
}

TEST_F(TransferTest, MicrowireRoundTripBothOrganisations)
{
    struct Case {
        uint32_t size;
        uint8_t width;
    } cases[] = {{128, 16}, {512, 8}, {128, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size * 100 + c.width);
        auto* chip =
            Seat(std::make_unique<MicrowireEepromChip>(MicrowireEepromSettings{"t", c.size, c.width, 0, 3000}));
        // The frames count the start bit's following opcode bit with the address bits.
        const uint32_t d = chip->AddressBits() + 1;
        const Bytes data = Pattern(40, 5);
        ASSERT_EQ(MicrowireProgram(*theProgrammer, 0x98, 0xA0, 40, data.data(), 10, d, c.width, 8), 1)
            << messages.AllText();
        EXPECT_TRUE(std::equal(data.begin(), data.end(), chip->Memory().begin() + 8));
        // The worker's closing write-disable: ceil(d / 8) bytes for d + 2 bits.
        EXPECT_TRUE(chip->WriteEnabled());
        const uint8_t wrdi[4] = {0x80};
        EXPECT_EQ(link->MicrowireWriteBits((d + 7) / 8, wrdi, d + 2), 1);
        EXPECT_FALSE(chip->WriteEnabled());
        Bytes back(40, 0);
        ASSERT_EQ(MicrowireRead(*theProgrammer, 0xC0, 8, 1, back.data(), 40, d, c.width), 1);
        EXPECT_EQ(back, data);
    }
}

TEST_F(TransferTest, MicrowireNeverReadyFails)
{
    SimChipFaults faults;
    faults.neverReady = true;
    auto* chip = Seat(MakeDefaultMicrowireEeprom(faults));
    const Bytes data = Pattern(4, 1);
    EXPECT_EQ(MicrowireProgram(*theProgrammer, 0x98, 0xA0, 4, data.data(), 5, chip->AddressBits() + 1, 16, 0), 0);
    EXPECT_TRUE(messages.Logged("still busy"));
    EXPECT_EQ(MicrowireRead(*theProgrammer, 0xC0, 0, 1, nullptr, 0, 7, 12), 0) << "width 12";
}

TEST_F(TransferTest, I2cRoundTripAcrossBlocks)
{
    I2cEepromChip* chip = Seat(MakeDefaultI2cEeprom());
    const Bytes data = Pattern(70, 11);
    ASSERT_EQ(I2cPageWrite(*theProgrammer, 0xA0, 0xF0, 1, data.size(), data.data(), 16, 5), 1) << messages.AllText();
    EXPECT_TRUE(std::equal(data.begin(), data.end(), chip->Memory().begin() + 0xF0));
    EXPECT_EQ(chip->Memory()[0x00], 0xFF) << "block 0 untouched";
    Bytes back(70, 0);
    ASSERT_EQ(I2cRead(*theProgrammer, 0xA1, 0xF0, 1, back.data(), back.size()), 1);
    EXPECT_EQ(back, data);
    std::fill(back.begin(), back.end(), 0);
    ASSERT_EQ(I2cRead(*theProgrammer, 0xA1, 0x100, 1, back.data(), 16), 1);
    EXPECT_TRUE(std::equal(back.begin(), back.begin() + 16, data.begin() + 16)) << "block bits on reads";

    // A write control byte reads nothing and succeeds; an unknown one and a zero page size fail.
    std::fill(back.begin(), back.end(), 0x5A);
    EXPECT_EQ(I2cRead(*theProgrammer, 0xA0, 0, 1, back.data(), 4), 1);
    EXPECT_EQ(back[0], 0x5A);
    EXPECT_EQ(I2cRead(*theProgrammer, 0x50, 0, 1, back.data(), 4), 0);
    EXPECT_EQ(I2cPageWrite(*theProgrammer, 0xA0, 0, 1, 4, data.data(), 0, 5), 0);
}

TEST_F(TransferTest, I2cTwoAddressBytesAndNeverReady)
{
    auto* big = Seat(std::make_unique<I2cEepromChip>(I2cEepromSettings{"t", 8192, 32, 2, 0, 5000}));
    const Bytes data = Pattern(70, 2);
    tracer.SetTracing(true);
    ASSERT_EQ(I2cPageWrite(*theProgrammer, 0xA0, 0x1000, 2, data.size(), data.data(), 32, 5), 1);
    tracer.SetTracing(false);
    // Two pages in one call, then the last 6 bytes one by one.
    ASSERT_EQ(Count("I2C_JGHGH"), 7);
    EXPECT_EQ(tracer.Trace()[0], "I2C_JGHGH 3 64 2x32");
    EXPECT_EQ(tracer.Trace()[1], "I2C_JGHGH 3 1 1x1");
    Bytes back(70, 0);
    ASSERT_EQ(I2cRead(*theProgrammer, 0xA1, 0x1000, 2, back.data(), back.size()), 1);
    EXPECT_EQ(back, data);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), big->Memory().begin() + 0x1000));

    big->Faults().neverReady = true;
    EXPECT_EQ(I2cPageWrite(*theProgrammer, 0xA0, 0, 2, 64, data.data(), 32, 5), 0) << "second page never acknowledged";
    EXPECT_TRUE(messages.Logged("I2C transfer failed"));
}

} // namespace
