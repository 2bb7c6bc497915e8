// Bus-level behaviour of the simulated memory chips.
#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"
#include "platform/sim/chips/chip_factory.h"

using namespace qv::sim;
using Bytes = std::vector<uint8_t>;

namespace {

// Sends one command as a single chip select cycle. What the chip returns while the command goes
// out is dropped; the reply is then clocked out with zero bytes. The opcode is the first byte
// after select, so a write enable and the command it permits need two calls.
Bytes Frame(SpiFlashChip& chip, const Bytes& out, size_t readCount = 0)
{
    chip.SpiSelect();
    for (uint8_t b : out)
        chip.SpiExchange(b);
    Bytes in;
    for (size_t i = 0; i < readCount; ++i)
        in.push_back(chip.SpiExchange(0));
    chip.SpiDeselect();
    return in;
}

class SpiFlashTest : public ::testing::Test {
protected:
    qv::VirtualClock clock;
    // Declared after the clock it refers to and before the chip, so that the chip is built and
    // destroyed while the virtual clock is in place.
    qv::ScopedClock scoped{clock};
    SpiFlashChip chip{DefaultSpiFlashSettings()};

    void Wren() { Frame(chip, {0x06}); }
    // Passing false for wren sends the program command without its enable, to show that it is
    // refused.
    void Program(uint32_t a, const Bytes& data, bool wren = true)
    {
        if (wren)
            Wren();
        // The address goes out high byte first: 0x1FE is sent as 00 01 FE.
        Bytes f{0x02, uint8_t(a >> 16), uint8_t(a >> 8), uint8_t(a)};
        f.insert(f.end(), data.begin(), data.end());
        Frame(chip, f);
        // One simulated second, in microseconds, so the cycle is over when the helper returns.
        // Tests that look at the busy time build their frames by hand.
        clock.Advance(1'000'000);
    }
    void Erase(uint8_t op, uint32_t a)
    {
        Wren();
        // The two chip erase opcodes stand alone, while the others need three address bytes to
        // pick the sector or block.
        if (op == 0xC7 || op == 0x60)
            Frame(chip, {op});
        else
            Frame(chip, {op, uint8_t(a >> 16), uint8_t(a >> 8), uint8_t(a)});
        clock.Advance(2'000'000);
    }
    void WriteStatus(uint8_t s)
    {
        Wren();
        Frame(chip, {0x01, s});
        clock.Advance(100'000);
    }
    Bytes Read(uint32_t a, size_t n) { return Frame(chip, {0x03, uint8_t(a >> 16), uint8_t(a >> 8), uint8_t(a)}, n); }
    // One byte is always asked for, so the first element exists.
    uint8_t Status() { return Frame(chip, {0x05}, 1)[0]; }
};

TEST_F(SpiFlashTest, ProgrammingClearsBitsOnlyAndNeedsWriteEnable)
{
    Program(0x100, {0x12}, false);
    EXPECT_EQ(Read(0x100, 1), Bytes{0xFF}) << "page program without write enable";
    Program(0x100, {0xF0, 0x3C});
    // 0xF0 & 0x0F leaves 0x00, and 0x3C & 0xFF leaves 0x3C: a one in the new data changes nothing.
    Program(0x100, {0x0F, 0xFF});
    EXPECT_EQ(Read(0x100, 2), (Bytes{0x00, 0x3C})) << "programming ANDs into the cell";
    EXPECT_EQ(Status() & SpiFlashChip::kStatusWel, 0) << "WEL clears after the cycle";
}

TEST_F(SpiFlashTest, PageProgramWrapsInsideThePage)
{
    // The page is 0x100 to 0x1FF. Two bytes fit at 0x1FE and 0x1FF, and the other two continue at
    // 0x100 instead of 0x200.
    Program(0x1FE, {1, 2, 3, 4});
    EXPECT_EQ(Read(0x1FE, 2), (Bytes{1, 2}));
    EXPECT_EQ(Read(0x100, 2), (Bytes{3, 4}));
    EXPECT_EQ(Read(0x200, 1), Bytes{0xFF}) << "next page untouched";
}

TEST_F(SpiFlashTest, EraseTable)
{
    // The address lies inside the unit on purpose, to show it is rounded down: 0x1234 erases from
    // 0x1000 and 0x12345 from 0x10000. Both first and last belong to the erased range.
    struct Case {
        uint8_t op;
        uint32_t at;
        uint32_t first, last;
    } cases[] = {
        {0x20, 0x1234, 0x1000, 0x1FFF},
        {0xD8, 0x12345, 0x10000, 0x1FFFF},
        {0xC7, 0, 0, 0x3FFFF},
        {0x60, 0, 0, 0x3FFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        // The samples sit on both sides of the sector and block borders. They are cleared directly
        // in the array, which undoes the previous case's erase without a program cycle.
        for (uint32_t a : {0x0FFFu, 0x1000u, 0x1FFFu, 0x2000u, 0xFFFFu, 0x10000u, 0x1FFFFu, 0x20000u, 0x3FFFFu})
            chip.Memory()[a] = 0x00;
        Erase(c.op, c.at);
        for (uint32_t a : {0x0FFFu, 0x1000u, 0x1FFFu, 0x2000u, 0xFFFFu, 0x10000u, 0x1FFFFu, 0x20000u, 0x3FFFFu})
            EXPECT_EQ(chip.Memory()[a], (a >= c.first && a <= c.last) ? 0xFF : 0x00) << std::hex << a;
    }
}

TEST_F(SpiFlashTest, BusyCycleIgnoresCommandsUntilDone)
{
    // Sent by hand because Erase would move the clock past the cycle under test.
    Wren();
    Frame(chip, {0x20, 0, 0, 0});
    EXPECT_EQ(Status() & 0x03, 0x03) << "WIP and WEL while erasing";
    // Placed behind the chip's back: a read that was obeyed would return 0x55, so the 0xFF below
    // comes from the ignored command.
    chip.Memory()[0x10] = 0x55;
    EXPECT_EQ(Read(0x10, 1), Bytes{0xFF}) << "read ignored while busy";
    // Stops 10 microseconds short of the end, where the chip must still be busy. The next step
    // lands exactly on the end, which already counts as done.
    clock.Advance(DefaultSpiFlashSettings().sectorEraseMicros - 10);
    EXPECT_TRUE(chip.Busy());
    clock.Advance(10);
    EXPECT_EQ(Status(), 0x00);
    // The status read streams live values while clocked.
    Wren();
    Frame(chip, {0x02, 0, 0, 0, 0x00});
    // Frame would raise chip select after the reply. Here the clock has to move while one status
    // read stays selected, so that its second byte can differ from its first.
    chip.SpiSelect();
    chip.SpiExchange(0x05);
    EXPECT_EQ(chip.SpiExchange(0) & 1, 1);
    clock.Advance(1000);
    EXPECT_EQ(chip.SpiExchange(0) & 1, 0);
    chip.SpiDeselect();
}

TEST_F(SpiFlashTest, BlockProtectionCoversTheTopOfTheArray)
{
    WriteStatus(0x04); // BP0: top 64 KiB
    // The end is exclusive: the array has 0x40000 bytes and the last protected one is 0x3FFFF.
    EXPECT_EQ(chip.ProtectedRange(), std::make_pair(0x30000u, 0x40000u));
    Program(0x30000, {0x00});
    Erase(0xD8, 0x30000);
    Program(0x2FFFF, {0x00});
    // The read crosses the border. The byte below it took the 0x00, and the first protected byte
    // kept 0xFF.
    EXPECT_EQ(Read(0x2FFFF, 2), (Bytes{0x00, 0xFF}));
    // A blank cell would look the same after an erase, so a value is set directly to make a
    // wrongly accepted one visible.
    chip.Memory()[0x30000] = 0x11;
    Erase(0x20, 0x30000);
    Erase(0xC7, 0);
    EXPECT_EQ(chip.Memory()[0x30000], 0x11) << "sector and chip erase refused";
    // A chip erase is refused as a whole if any part is protected; it does not clear the
    // unprotected rest either.
    EXPECT_EQ(chip.Memory()[0x2FFFF], 0x00);
    WriteStatus(0x08); // BP1: top half
    EXPECT_EQ(chip.ProtectedRange().first, 0x20000u);
    WriteStatus(0x0C); // BP1|BP0: everything
    EXPECT_EQ(chip.ProtectedRange().first, 0u);
    Frame(chip, {0x01, 0x00}); // no write enable: status stays
    EXPECT_EQ(Status() & SpiFlashChip::kStatusBpMask, 0x0C);
    WriteStatus(0x00);
    // With the protection bits cleared the same cell does erase, so the refusals above came from
    // those bits.
    Erase(0x60, 0);
    EXPECT_EQ(chip.Memory()[0x30000], 0xFF);
}

TEST_F(SpiFlashTest, IdentificationAndReadOpcodes)
{
    EXPECT_EQ(Frame(chip, {0x9F}, 3), (Bytes{0x5A, 0x40, 0x12}));
    // The lowest address bit picks which of the two bytes comes first, as the next line shows with
    // 1.
    EXPECT_EQ(Frame(chip, {0x90, 0, 0, 0}, 2), (Bytes{0x5A, 0x11}));
    EXPECT_EQ(Frame(chip, {0x90, 0, 0, 1}, 2), (Bytes{0x11, 0x5A}));
    EXPECT_EQ(Frame(chip, {0xAB, 0, 0, 0}, 2), (Bytes{0x11, 0x11}));
    EXPECT_EQ(Frame(chip, {0x15, 0, 0, 0}, 2), (Bytes{0x5A, 0x11}));
    Program(0x3FFFE, {0xA1, 0xA2});
    Program(0, {0xB0});
    // The three bytes come from 0x3FFFE, 0x3FFFF and then 0.
    EXPECT_EQ(Read(0x3FFFE, 3), (Bytes{0xA1, 0xA2, 0xB0})) << "read wraps at the end";
    // The three read opcodes differ in the filler bytes between address and data: one for 0x0B,
    // two for 0x77, none for 0x13.
    EXPECT_EQ(Frame(chip, {0x0B, 0x03, 0xFF, 0xFE, 0x00}, 2), (Bytes{0xA1, 0xA2}));
    EXPECT_EQ(Frame(chip, {0x77, 0x03, 0xFF, 0xFE, 0x00, 0x00}, 2), (Bytes{0xA1, 0xA2}));
    EXPECT_EQ(Frame(chip, {0x13, 0x03, 0xFF, 0xFF}, 1), (Bytes{0xA2}));
}

TEST_F(SpiFlashTest, FaultKnobs)
{
    chip.Faults().wrongId = true;
    EXPECT_NE(Frame(chip, {0x9F}, 3), (Bytes{0x5A, 0x40, 0x12}));
    // Resets every knob, so that each fault is seen alone.
    chip.Faults() = {};
    chip.Faults().readBitErrorEvery = 3;
    // The lowest bit is flipped in the third and sixth byte, turning 0xFF into 0xFE.
    EXPECT_EQ(Read(0, 6), (Bytes{0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFE}));
    chip.Faults() = {};
    chip.Faults().neverReady = true;
    Program(0, {0x00});
    // One simulated hour, after which the cycle must still be running.
    clock.Advance(3'600'000'000ull);
    EXPECT_EQ(Status() & 1, 1);
}

// Microwire: drives chip select and clocks bit strings.
class MicrowireTest : public ::testing::Test {
protected:
    qv::VirtualClock clock;
    qv::ScopedClock scoped{clock};

    // Highest bit first, the order on the wire: Bits(5, 3) gives 1, 0, 1. A count of 0 gives an
    // empty list.
    static std::vector<bool> Bits(uint32_t value, int count)
    {
        std::vector<bool> v;
        for (int i = count - 1; i >= 0; --i)
            v.push_back((value >> i) & 1);
        return v;
    }
    // One chip select cycle: clocks the bits out, then gathers the reply highest bit first. With
    // no bits to send it samples the data output, which is how the tests poll for ready. The
    // result holds at most 32 bits.
    static uint32_t Run(MicrowireEepromChip& chip, const std::vector<bool>& out, int readBits)
    {
        chip.MicrowireSelect(true);
        for (bool b : out)
            chip.MicrowireClock(b);
        uint32_t in = 0;
        for (int i = 0; i < readBits; ++i)
            in = in << 1 | chip.MicrowireClock(false);
        chip.MicrowireSelect(false);
        return in;
    }
    static std::vector<bool> Cmd(const MicrowireEepromChip& c, uint32_t op, uint32_t addr)
    {
        // The start bit and the two opcode bits in one value: opcode 2, a read, becomes 1, 1, 0.
        auto v = Bits(1 << 2 | op, 3);
        auto a = Bits(addr, c.AddressBits());
        v.insert(v.end(), a.begin(), a.end());
        return v;
    }
    // Opcode 0 has no address of its own; the top two address bits select the operation. With 6
    // address bits, top2 = 3 gives 110000.
    static void Special(MicrowireEepromChip& c, uint32_t top2, int dataBits = 0, uint32_t data = 0)
    {
        auto v = Cmd(c, 0, top2 << (c.AddressBits() - 2));
        auto d = Bits(data, dataBits);
        v.insert(v.end(), d.begin(), d.end());
        Run(c, v, 0);
    }
    static void Write(MicrowireEepromChip& c, uint32_t addr, uint32_t data)
    {
        auto v = Cmd(c, 1, addr);
        // Only the low bits that fit a word are sent, so 0x1234 reaches an 8-bit chip as 0x34.
        auto d = Bits(data, c.Settings().wordBits);
        v.insert(v.end(), d.begin(), d.end());
        Run(c, v, 0);
    }
    static uint32_t Read(MicrowireEepromChip& c, uint32_t addr)
    {
        return Run(c, Cmd(c, 2, addr), c.Settings().wordBits);
    }
};

// The size is in bytes: 128 at 16 bits is 64 words, hence 6 address bits. The 256-byte chips take
// as many bits as the 512-byte ones, one more than their own words need.
TEST_F(MicrowireTest, AddressBitsByOrganisation)
{
    // clang-format off
    struct Case { uint32_t size; uint8_t width; uint8_t bits; } cases[] = {
        {128, 16, 6}, {128, 8, 7}, {256, 16, 8}, {256, 8, 9}, {512, 16, 8}, {512, 8, 9},
        {2048, 16, 10}, {2048, 8, 11},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(MicrowireEepromChip::AddressBitsFor(c.size, c.width), c.bits) << c.size << "x" << int(c.width);
}

TEST_F(MicrowireTest, WriteNeedsEnableThenReadsBack)
{
    for (uint8_t width : {uint8_t(16), uint8_t(8)}) {
        SCOPED_TRACE(int(width));
        // A new chip for each width, so both rounds begin blank and with writing disabled. The
        // 3000 is the write time that the clock steps below wait out.
        MicrowireEepromChip chip({"t", 256, width, 0, 3000});
        Write(chip, 5, 0x1234);
        clock.Advance(10'000);
        EXPECT_EQ(Read(chip, 5), width == 16 ? 0xFFFFu : 0xFFu) << "write while disabled";
        Special(chip, 3); // EWEN
        Write(chip, 5, 0x1234);
        // Busy on DO with chip select high, ready after the write time; no start bit needed.
        EXPECT_EQ(Run(chip, {}, 1), 0u);
        clock.Advance(3000);
        EXPECT_EQ(Run(chip, {}, 1), 1u);
        EXPECT_EQ(Read(chip, 5), width == 16 ? 0x1234u : 0x34u);
        // Sequential read continues into the next word.
        Write(chip, 6, 0xBEEF);
        clock.Advance(3000);
        // A single read command clocked for two words. At 16 bits this fills the 32-bit result; at
        // 8 bits it gives 0x34 and 0xEF, the low halves of what was written.
        const uint32_t two = Run(chip, Cmd(chip, 2, 5), 2 * width);
        EXPECT_EQ(two, width == 16 ? 0x1234BEEFu : 0x34EFu);
        Special(chip, 2); // ERAL
        clock.Advance(3000);
        EXPECT_EQ(Read(chip, 6), width == 16 ? 0xFFFFu : 0xFFu);
        Special(chip, 1, width, 0xA55A); // WRAL
        clock.Advance(3000);
        EXPECT_EQ(Read(chip, 0), width == 16 ? 0xA55Au : 0x5Au);
        Run(chip, Cmd(chip, 3, 0), 0); // ERASE
        clock.Advance(3000);
        EXPECT_EQ(Read(chip, 0), width == 16 ? 0xFFFFu : 0xFFu);
        Special(chip, 0); // EWDS
        Write(chip, 1, 0);
        clock.Advance(3000);
        // Word 1 still holds the value written to all words, because the erase touched word 0
        // alone and the last write came after the disable.
        EXPECT_EQ(Read(chip, 1), width == 16 ? 0xA55Au : 0x5Au);
    }
}

TEST_F(MicrowireTest, IncompleteInstructionAndBusyAreIgnored)
{
    MicrowireEepromChip chip(DefaultMicrowireSettings());
    Special(chip, 3);
    auto v = Cmd(chip, 1, 2);
    // Chip select drops straight after the address, so the chip never gets a full word and must
    // not start a write.
    Run(chip, v, 0); // no data bits: cut short
    clock.Advance(10'000);
    EXPECT_EQ(Read(chip, 2), 0xFFFFu);
    Write(chip, 2, 0x0001);
    // The clock has not moved since the first write. This one is dropped rather than queued, so
    // word 3 stays blank after the wait.
    Write(chip, 3, 0x0002); // while busy
    clock.Advance(10'000);
    EXPECT_EQ(Read(chip, 2), 0x0001u);
    EXPECT_EQ(Read(chip, 3), 0xFFFFu);
    chip.Faults().neverReady = true;
    Write(chip, 4, 0);
    clock.Advance(10'000'000);
    EXPECT_EQ(Run(chip, {}, 8), 0u);
}

// I2C
class I2cTest : public ::testing::Test {
protected:
    qv::VirtualClock clock;
    qv::ScopedClock scoped{clock};
    I2cEepromChip chip{DefaultI2cSettings()};

    bool Write(uint8_t control, const Bytes& bytes)
    {
        chip.I2cStart();
        bool ok = chip.I2cWrite(control);
        // The chip is called before ok is looked at, so a refused byte does not keep the later
        // ones off the bus. The result is true only if each byte was acknowledged.
        for (uint8_t b : bytes)
            ok = chip.I2cWrite(b) && ok;
        chip.I2cStop();
        return ok;
    }
    // A write of the address alone sets the chip's pointer; the second start, with no stop
    // between, then turns the bus round for reading. An empty result means the read control byte
    // was not acknowledged.
    Bytes Read(uint8_t control, uint8_t address, size_t n)
    {
        chip.I2cStart();
        chip.I2cWrite(control);
        chip.I2cWrite(address);
        chip.I2cStart();
        Bytes in;
        if (!chip.I2cWrite(control | 1))
            return in;
        // Every byte but the last is acknowledged, which tells the chip when to stop sending.
        for (size_t i = 0; i < n; ++i)
            in.push_back(chip.I2cRead(i + 1 < n));
        chip.I2cStop();
        return in;
    }
};

TEST_F(I2cTest, PageWriteWrapsAndBlockBitsSelectMemory)
{
    EXPECT_EQ(chip.BlockBits(), 3);
    // The block number sits in bits 1 to 3 of the control byte, so 0xA2 is block 1 and the write
    // begins at 0x10E.
    EXPECT_TRUE(Write(0xA2, {0x0E, 1, 2, 3, 4})); // block 1, address 0x0E
    EXPECT_FALSE(Write(0xA0, {0x00, 0})) << "no ack during the write cycle";
    clock.Advance(5000);
    EXPECT_EQ(chip.Memory()[0x10E], 1);
    EXPECT_EQ(chip.Memory()[0x10F], 2);
    EXPECT_EQ(chip.Memory()[0x100], 3) << "wrapped inside the 16-byte page";
    EXPECT_EQ(chip.Memory()[0x101], 4);
    EXPECT_EQ(chip.Memory()[0x110], 0xFF);
    EXPECT_EQ(Read(0xA2, 0x0E, 2), (Bytes{1, 2}));
    chip.Memory()[0x7FF] = 0x77;
    chip.Memory()[0] = 0x66;
    // 0xAE selects block 7, so the read starts at 0x7FF, the last byte, and goes on at 0.
    EXPECT_EQ(Read(0xAE, 0xFF, 2), (Bytes{0x77, 0x66})) << "sequential read rolls over";
}

TEST_F(I2cTest, TwoAddressBytesAndChipAddressPins)
{
    // With two address bytes the control byte has no block bits. Its bits 1 to 3 are compared with
    // the pins instead: 0xA0 | 5 << 1 is 0xAA, the one address answered below.
    I2cEepromChip big({"t", 8192, 32, 2, 0x5, 5000});
    EXPECT_EQ(big.BlockBits(), 0);
    big.I2cStart();
    EXPECT_FALSE(big.I2cWrite(0xA0)) << "pins A2..A0 = 101";
    big.I2cStart();
    EXPECT_TRUE(big.I2cWrite(0xAA));
    EXPECT_TRUE(big.I2cWrite(0x12));
    EXPECT_TRUE(big.I2cWrite(0x34));
    EXPECT_TRUE(big.I2cWrite(0x99));
    big.I2cStop();
    // The array holds the byte right after the stop, though the clock has not moved.
    EXPECT_EQ(big.Memory()[0x1234], 0x99);
    // Set before the write, so that the cycle it starts never ends and the chip still refuses its
    // address ten simulated seconds later.
    chip.Faults().neverReady = true;
    Write(0xA0, {0, 0});
    clock.Advance(10'000'000);
    chip.I2cStart();
    EXPECT_FALSE(chip.I2cWrite(0xA0));
}

} // namespace
