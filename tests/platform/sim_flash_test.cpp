// The simulated 25-series flash as a device operation meets it: stuck and weak cells, the
// hardware-protected status register, four-byte addressing and the long-read path.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/clock.h"
#include "platform/sim/chips/chip_factory.h"

namespace {

using namespace qv::sim;
using Bytes = std::vector<uint8_t>;

// The address as n bytes, most significant first.
Bytes Address(uint32_t a, int n)
{
    Bytes b;
    for (int i = n - 1; i >= 0; --i)
        b.push_back(static_cast<uint8_t>(a >> (8 * i)));
    return b;
}

Bytes Cat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class FlashTest : public ::testing::Test {
protected:
    qv::VirtualClock clock{0, 0};
    qv::ScopedClock scoped{clock};
    std::unique_ptr<SpiFlashChip> chip;

    void SetUp() override { Use("SIM25F020"); }
    void Use(const char* name, SimChipFaults faults = {})
    {
        chip = std::make_unique<SpiFlashChip>(*SpiFlashSettingsNamed(name), faults);
    }
    Bytes Frame(const Bytes& out, size_t readCount = 0)
    {
        chip->Select();
        for (uint8_t b : out)
            chip->Exchange(b);
        Bytes in;
        for (size_t i = 0; i < readCount; ++i)
            in.push_back(chip->Exchange(0));
        chip->Deselect();
        return in;
    }
    // A write command after write enable, then time for its cycle.
    void Write(const Bytes& command)
    {
        Frame({0x06});
        Frame(command);
        clock.Advance(100'000'000);
    }
    void Program(uint32_t a, const Bytes& data) { Write(Cat(Cat({0x02}, Address(a, 3)), data)); }
    Bytes Read(uint32_t a, size_t n) { return Frame(Cat({0x03}, Address(a, 3)), n); }
    uint8_t Status() { return Frame({0x05}, 1)[0]; }
};

TEST_F(FlashTest, StuckBitsSurviveProgramAndErase)
{
    // stuckAt1 bits never program, stuckAt0 bits never erase; every way of writing the
    // cell leaves them as they are, and the neighbours behave.
    struct Case {
        const char* what;
        uint8_t at1, at0;
        uint8_t programmed, erased;
    } cases[] = {
        {"stuck at 1", 0x10, 0x00, 0x10, 0xFF},
        {"stuck at 0", 0x00, 0x81, 0x00, 0x7E},
        {"both", 0x0C, 0x30, 0x0C, 0xCF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimChipFaults faults;
        faults.stuckAddress = 0x1235;
        faults.stuckAt1 = c.at1;
        faults.stuckAt0 = c.at0;
        Use("SIM25F020", faults);
        Program(0x1234, {0x00, 0x00, 0x00});
        EXPECT_EQ(Read(0x1234, 3), (Bytes{0x00, c.programmed, 0x00}));
        EXPECT_EQ(chip->Memory()[0x1235], c.programmed) << "the array holds what the cell holds";
        for (const Bytes& erase : {Cat({0x20}, Address(0x1000, 3)), Cat({0xD8}, Address(0, 3)), Bytes{0xC7}}) {
            SCOPED_TRACE(int(erase[0]));
            Program(0x1234, {0x00, 0x00, 0x00});
            Write(erase);
            EXPECT_EQ(Read(0x1234, 3), (Bytes{0xFF, c.erased, 0xFF}));
            EXPECT_EQ(chip->Memory()[0x1235], c.erased);
        }
        // A cell poked behind the chip's back still reads with its stuck bits.
        chip->Memory()[0x1235] = 0x5A;
        EXPECT_EQ(Read(0x1235, 1)[0], uint8_t((0x5A | c.at1) & ~c.at0));
    }
}

TEST_F(FlashTest, WeakCellReadsWrongOnlyBelowItsThreshold)
{
    SimChipFaults faults;
    faults.weakAddress = 0x2001;
    faults.weakFlip = 0x04;
    faults.weakBelowMillivolts = 3200;
    Use("SIM25F020", faults);
    Program(0x2000, {0x11, 0x22, 0x33});
    EXPECT_EQ(chip->SupplyMillivolts(), kNominalSupplyMillivolts);
    struct Case {
        uint32_t millivolts;
        uint8_t read;
    } cases[] = {
        {3300, 0x22}, {3200, 0x22}, {3199, 0x26}, {3135, 0x26}, {3465, 0x22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.millivolts);
        chip->SupplyChanged(c.millivolts);
        EXPECT_EQ(Read(0x2000, 3), (Bytes{0x11, c.read, 0x33}));
        EXPECT_EQ(Frame({0x0B, 0x00, 0x20, 0x01, 0x00}, 1)[0], c.read) << "fast read";
    }
    EXPECT_EQ(chip->Memory()[0x2001], 0x22) << "the cell itself holds the data";
}

TEST_F(FlashTest, StatusWriteIsBlockedOnlyBySrwdWithWpLow)
{
    struct Case {
        bool srwd;
        bool wpLow;
        bool written;
    } cases[] = {
        {false, false, true},
        {false, true, true},
        {true, false, true},
        {true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "SRWD " << c.srwd << " WP# low " << c.wpLow);
        Use("SIM25F020");
        Write({0x01, uint8_t(c.srwd ? 0x80 : 0x00)});
        chip->SetWriteProtectPin(c.wpLow);
        Write({0x01, 0x0C});
        EXPECT_EQ(Status() & SpiFlashChip::kStatusBpMask, c.written ? 0x0C : 0x00);
        EXPECT_EQ(Status() & SpiFlashChip::kStatusSrwd, c.srwd && !c.written ? 0x80 : 0x00);
    }
    // Once WP# goes high again the register can be changed (and SRWD cleared).
    chip->SetWriteProtectPin(false);
    Write({0x01, 0x00});
    EXPECT_EQ(Status(), 0x00);
}

// Frames sent after a set-up, and where their data lands in the array.
struct AddressCase {
    const char* what;
    const char* part;
    Bytes setup;   // one-byte commands first (B7, E9)
    Bytes program; // write command with address and data
    uint32_t at;   // where the data shows up
    Bytes data;
};

TEST_F(FlashTest, AddressWidthIsVisibleInTheArray)
{
    const uint32_t high = 0x01123456; // above 16 MiB
    const Bytes data{0xA5, 0x5A};
    // clang-format off
    const AddressCase cases[] = {
        {"3-byte mode, 3 bytes", "SIM25F256", {}, Cat(Cat({0x02}, Address(0x123456, 3)), data), 0x123456, data},
        {"3-byte mode, 4 bytes: the last one is data", "SIM25F256", {}, Cat(Cat({0x02}, Address(high, 4)), data),
         0x011234, {0x56, 0xA5, 0x5A}},
        {"B7, 4 bytes", "SIM25F256", {0xB7}, Cat(Cat({0x02}, Address(high, 4)), data), high, data},
        {"B7 then E9, 3 bytes", "SIM25F256", {0xB7, 0xE9}, Cat(Cat({0x02}, Address(0x123456, 3)), data), 0x123456,
         data},
        {"12 in 3-byte mode", "SIM25F256", {}, Cat(Cat({0x12}, Address(high, 4)), data), high, data},
        {"12 in 4-byte mode", "SIM25F256", {0xB7}, Cat(Cat({0x12}, Address(high, 4)), data), high, data},
        {"SIM25F128 has no 4-byte mode", "SIM25F128", {0xB7}, Cat(Cat({0x02}, Address(0xF23456, 4)), data),
         0xF234, {0x56, 0xA5, 0x5A}},
    };
    // clang-format on
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(c.what);
        Use(c.part);
        for (uint8_t op : c.setup)
            Frame({op});
        Write(c.program);
        const auto& m = chip->Memory();
        for (size_t i = 0; i < c.data.size(); ++i)
            EXPECT_EQ(m[c.at + i], c.data[i]) << i;
        EXPECT_EQ(std::count_if(m.begin(), m.end(), [](uint8_t v) { return v != 0xFF; }),
                  std::count_if(c.data.begin(), c.data.end(), [](uint8_t v) { return v != 0xFF; }))
            << "nothing else programmed";
    }
}

TEST_F(FlashTest, FourByteReadsAndErasesOnTheLargePart)
{
    Use("SIM25F256");
    auto& m = chip->Memory();
    const uint32_t high = 0x01FFF000, low = high & 0xFFFFFF;
    m[high] = 0x11;
    m[low] = 0x22;
    EXPECT_EQ(Frame(Cat({0x03}, Address(high, 3)), 1)[0], 0x22) << "3-byte read reaches the low half";
    EXPECT_EQ(Frame(Cat({0x13}, Address(high, 4)), 1)[0], 0x11);
    EXPECT_EQ(Frame(Cat(Cat({0x0C}, Address(high, 4)), {0}), 1)[0], 0x11);
    Frame({0xB7});
    EXPECT_EQ(chip->AddressBytes(), 4);
    EXPECT_EQ(Frame(Cat({0x03}, Address(high, 4)), 1)[0], 0x11);
    EXPECT_EQ(Frame(Cat(Cat({0x0B}, Address(low, 4)), {0}), 1)[0], 0x22);
    Write(Cat({0x20}, Address(high, 4)));
    EXPECT_EQ(m[high], 0xFF);
    EXPECT_EQ(m[low], 0x22);

    // Power off forgets the mode; the 4-byte opcodes keep working.
    chip->PowerChanged(false);
    chip->PowerChanged(true);
    EXPECT_EQ(chip->AddressBytes(), 3);
    m[high] = 0x33;
    Write(Cat({0x21}, Address(low, 3))); // too few address bytes for 21: nothing erased
    EXPECT_EQ(m[low], 0x22);
    EXPECT_EQ(m[high], 0x33);
    Write(Cat({0x21}, Address(high, 4)));
    EXPECT_EQ(m[high], 0xFF);
    m[high + 0x800] = 0x44;
    m[low + 0x800] = 0x55;
    Write(Cat({0xDC}, Address(high, 4)));
    EXPECT_EQ(m[high + 0x800], 0xFF);
    EXPECT_EQ(m[low + 0x800], 0x55);
    Write(Cat({0xD8}, Address(high, 3)));
    EXPECT_EQ(m[low + 0x800], 0xFF) << "3-byte block erase lands in the low half";
}

TEST(SpiFlashLongFrames, MatchOneExchangePerByte)
{
    // The long-frame paths must give what one exchange per byte gives: read faults, the
    // wrap at the end of the array and of the page latch, a start before the data (the
    // address taken from the fill) and the live status.
    qv::VirtualClock clock{0, 0};
    qv::ScopedClock scoped{clock};
    SimChipFaults faults;
    faults.readBitErrorEvery = 7;
    faults.stuckAddress = 0x3FFFE;
    faults.stuckAt1 = 0x80;
    faults.weakAddress = 0x5;
    faults.weakFlip = 0x01;
    faults.weakBelowMillivolts = 3400; // above the nominal supply: weak from the start
    Bytes page(300);
    for (size_t i = 0; i < page.size(); ++i)
        page[i] = static_cast<uint8_t>(i * 5);
    struct Case {
        const char* what;
        std::vector<Bytes> setup;
        Bytes frame;
        uint32_t readCount;
    } cases[] = {
        {"fast read across the end", {}, {0x0B, 0x03, 0xFF, 0xF0, 0x00}, 0x100},
        {"opcode only", {}, {0x03}, 3 + 0x40},
        {"page program wrapping", {{0x06}}, Cat({0x02, 0x00, 0x01, 0xF0}, page), 0},
        {"status while busy", {{0x06}, {0x02, 0, 0, 0, 0x00}}, {0x05}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpiFlashChip bulk(DefaultSpiFlashSettings(), faults), single(DefaultSpiFlashSettings(), faults);
        for (uint32_t a = 0; a < bulk.Memory().size(); ++a)
            bulk.Memory()[a] = single.Memory()[a] = static_cast<uint8_t>(a * 13 + (a >> 9));
        for (SpiFlashChip* chip : {&bulk, &single}) {
            for (const Bytes& f : c.setup) {
                chip->Select();
                for (uint8_t b : f)
                    chip->Exchange(b);
                chip->Deselect();
            }
        }
        Bytes viaBulk(c.readCount), viaSingle;
        bulk.Select();
        bulk.SpiExchangeIn(c.frame.data(), static_cast<uint32_t>(c.frame.size()));
        bulk.SpiExchangeRepeated(0x00, viaBulk.data(), c.readCount);
        bulk.Deselect();
        single.Select();
        for (uint8_t b : c.frame)
            single.Exchange(b);
        for (uint32_t i = 0; i < c.readCount; ++i)
            viaSingle.push_back(single.Exchange(0x00));
        single.Deselect();
        EXPECT_EQ(viaBulk, viaSingle);
        EXPECT_TRUE(bulk.Memory() == single.Memory());
        EXPECT_EQ(bulk.Status(), single.Status());
    }
}

} // namespace
