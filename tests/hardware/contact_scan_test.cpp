// Socket contact scans and the contact check built on them.
#include "core/system_state.h"
#include "hardware/link_checks.h"
#include "hw_fixture.h"

namespace {

using qvtest::DummyChip;
using qvtest::HardwareTest;
using Codes = std::vector<uint8_t>;

// PinRoleMasks belongs to a global that outlives the fixture. It is saved, zeroed so that no pin
// is skipped, and put back in TearDown; otherwise one test's masks would change the results of the
// next.
class ContactTest : public HardwareTest {
protected:
    void SetUp() override
    {
        Open();
        savedMasks = theSystemState.PinRoleMasks;
        theSystemState.PinRoleMasks = PinRoleMaskPair{};
    }
    void TearDown() override { theSystemState.PinRoleMasks = savedMasks; }
    // Copies the ten codes, with P01 at index 0, so that a later scan can't alter a result already
    // taken.
    Codes Result() const { return Codes(link->m_ContactResult, link->m_ContactResult + 10); }
    void Seat() { sim.Socket().Seat(std::make_unique<DummyChip>()); }

    PinRoleMaskPair savedMasks;
};

TEST_F(ContactTest, ScanTable)
{
    struct Case {
        const char* name;
        bool seat;
        int openPin;
        int shortA, shortB;
        Codes expected;
    };
    // Code 0 marks a pin where contact was found and 3 one where nothing was. The seated 8-pin
    // chip covers P02 to P09, so P01 and P10 stay 3. A short between two pins of an empty socket
    // shows at both of them and nowhere else.
    const Case cases[] = {
        {"empty socket", false, 0, 0, 0, {3, 3, 3, 3, 3, 3, 3, 3, 3, 3}},
        {"seated chip", true, 0, 0, 0, {3, 0, 0, 0, 0, 0, 0, 0, 0, 3}},
        {"open pin P03", true, 3, 0, 0, {3, 0, 3, 0, 0, 0, 0, 0, 0, 3}},
        {"pin 2 follows pin 5", false, 0, 2, 5, {3, 0, 3, 3, 0, 3, 3, 3, 3, 3}},
        {"P09 shorted to P10", false, 0, 9, 10, {3, 3, 3, 3, 3, 3, 3, 3, 0, 0}},
        {"P02 shorted to P09", false, 0, 2, 9, {3, 1, 3, 3, 3, 3, 3, 3, 1, 3}},
    };
    for (const auto& c : cases) {
        // The socket keeps its chip and faults between rows, so both are cleared first or a row
        // would inherit the one before.
        sim.Socket().Remove();
        sim.Socket().ClearFaults();
        if (c.seat)
            Seat();
        // Pins count from 1, which leaves 0 free to mean that the row has no such fault.
        if (c.openPin)
            sim.Socket().SetOpenPin(c.openPin);
        if (c.shortA)
            sim.Socket().AddShort(c.shortA, c.shortB);
        ASSERT_EQ(link->ScanContacts(), 1) << c.name;
        EXPECT_EQ(Result(), c.expected) << c.name;
        EXPECT_EQ(sim.Controller().Switches().mode, 48) << c.name;
        // Holds after each scan, whatever it found: the supply must not stay on.
        EXPECT_FALSE(sim.Controller().Switches().supply) << c.name;
    }
}

TEST_F(ContactTest, AllPinsScanFindsTheSameSeatedChip)
{
    Seat();
    ASSERT_EQ(link->ScanContactsAllPins(), 1);
    // Both scan methods fill the same result array with the same codes, so callers can read either
    // alike.
    EXPECT_EQ(Result(), (Codes{3, 0, 0, 0, 0, 0, 0, 0, 0, 3}));
}

TEST_F(ContactTest, LostLinkFailsTheScanInsteadOfShowingAnEmptySocket)
{
    Seat();
    ASSERT_EQ(link->ScanContacts(), 1);
    sim.DropLink();
    // Without the return value of 0 a dead link could pass for ten open pins.
    EXPECT_EQ(link->ScanContacts(), 0);
    EXPECT_EQ(Result(), (Codes{3, 0, 0, 0, 0, 0, 0, 0, 0, 3})); // the last good scan stands
    uint32_t status = 0xAA;
    EXPECT_EQ(CheckContacts(1, 1, &status), 0);
    // The caller's status is written only on success; 0xAA shows that it was left alone.
    EXPECT_EQ(status, 0xAAu);
}

TEST_F(ContactTest, CheckContactsStatus)
{
    // P01 and P10 are no pins of an 8-pin chip: the device's masks skip them.
    struct Case {
        bool seat;
        int openPin;
        uint32_t skip;
        uint8_t requireEmpty;
        uint32_t expected;
        uint8_t indicator;
    };
    const Case cases[] = {
        {false, 0, 0x201, 0, kContactEmpty, 71},
        {true, 0, 0x201, 0, kContactAll, 69},
        {true, 4, 0x201, 0, kContactSome, 70},
        {true, 0, 0x000, 0, kContactSome, 70},  // unskipped empty P01 and P10
        {true, 0, 0x3FF, 0, kContactEmpty, 71}, // every pin skipped
        {true, 0, 0x201, 1, 0, 69},             // an empty socket was required
        {false, 0, 0x201, 1, kContactEmpty, 71},
    };
    for (const auto& c : cases) {
        sim.Socket().Remove();
        sim.Socket().ClearFaults();
        if (c.seat)
            Seat();
        if (c.openPin)
            sim.Socket().SetOpenPin(c.openPin);
        // The ten skip bits are divided over two masks: bits 0 to 3 (P01 to P04) go to the first,
        // bits 4 to 9 (P05 to P10) to the second. 0x201 becomes 0x001 and 0x200.
        theSystemState.PinRoleMasks.first[0] = c.skip & 0x00F;
        theSystemState.PinRoleMasks.second[0] = c.skip & 0x3F0;
        sim.Controller().ClearHistory();
        uint32_t status = 0xAA;
        ASSERT_EQ(CheckContacts(c.requireEmpty, 1, &status), 1);
        EXPECT_EQ(status, c.expected) << c.seat << " " << c.openPin << " " << c.skip;
        // Must be an ASSERT: with fewer than three codes the unsigned index below would wrap and
        // read outside the history.
        ASSERT_GE(sim.Controller().CodeHistory().size(), 3u);
        auto codes = sim.Controller().CodeHistory();
        EXPECT_EQ(codes[codes.size() - 3], 69);
        uint8_t state = codes[codes.size() - 2];
        // SetIndicator's states 69, 70 and 71 appear in the history as codes 65, 66 and 67, so 71
        // expects 71 - 69 + 65 = 67.
        EXPECT_EQ(state, c.indicator - 69 + 65);
    }
}

// The second argument is 0 in both calls and the same chip stays seated, so only the first
// argument makes the difference: 0 gives kContactEmpty despite the chip, 1 gives 0.
TEST_F(ContactTest, CheckContactsWithoutStatusOnlyTestsForEmpty)
{
    Seat();
    theSystemState.PinRoleMasks.first[0] = 0x201;
    uint32_t status = 0;
    ASSERT_EQ(CheckContacts(0, 0, &status), 1);
    EXPECT_EQ(status, kContactEmpty);
    ASSERT_EQ(CheckContacts(1, 0, &status), 1);
    EXPECT_EQ(status, 0u);
}

// Code 33 alone does not power the socket; 17 has to be in force too. Code 16 takes the power away
// again although 33 was never revoked.
TEST_F(ContactTest, PoweredOnlyWithGroundAndSupply)
{
    Seat();
    EXPECT_FALSE(sim.Socket().Powered());
    ASSERT_EQ(link->SendControllerCommand(33), 1);
    EXPECT_FALSE(sim.Socket().Powered());
    ASSERT_EQ(link->SendControllerCommand(17), 1);
    EXPECT_TRUE(sim.Socket().Powered());
    ASSERT_EQ(link->SendControllerCommand(16), 1);
    EXPECT_FALSE(sim.Socket().Powered());
}

} // namespace
