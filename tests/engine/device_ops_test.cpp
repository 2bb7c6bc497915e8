// The memory group's commands end to end on the simulated programmer: the steps each
// option word runs, what the chip holds afterwards, and the failures that must never be
// reported as success.
#include "ops_fixture.h"

#include "engine/groups/operation_frame.h"

#include <algorithm>

using enginetest::GroupOnSimulator;

namespace {

constexpr uint32_t P_ERASE = 1, P_BLANK = 2, P_PROGRAM = 4, P_VERIFY = 8, P_PROTECT = 0x10, P_ERASE_AFTER = 0x20;
constexpr uint32_t E_ID = 1, E_BLANK = 4;
constexpr uint32_t G_ID = 2;

class DeviceOps : public GroupOnSimulator {};

TEST_F(DeviceOps, ProgramRunsTheStepsItsOptionsSwitchOn)
{
    struct Case {
        const char* what;
        uint32_t general, program, erase;
        uint8_t oldContent;
        std::vector<std::string> steps;
        bool chipHoldsBuffer; // else erased
    } cases[] = {
        {"program only", G_ID, P_PROGRAM, 0, 0xFF,
         {"ID Checking .....", "Programming .....", "Program completed !"}, true},
        {"auto erase, blank check by the erase option, verify", G_ID, P_ERASE | P_PROGRAM | P_VERIFY, E_ID | E_BLANK,
         0x00,
         {"ID Checking .....", "Erasing .....", "Blank Checking .....", "Programming .....", "Verifying at 3.3V",
          "Program completed !"},
         true},
        {"erase after program", 0, P_PROGRAM | P_ERASE_AFTER, E_BLANK, 0xFF,
         {"Programming .....", "Erasing .....", "Blank Checking .....", "Program completed !"}, false},
        {"nothing selected", 0, 0, 0, 0xFF, {"Program completed !"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load("SIM25F020", c.oldContent);
        const auto data = FillBuffer(theMainBuffer->size);
        SetOptions(c.general, c.program, c.erase);
        rec.Clear();
        group->Program();
        EXPECT_EQ(Steps(), c.steps) << rec.AllText();
        if (c.chipHoldsBuffer) {
            EXPECT_TRUE(Range(0, data.size(), data.data()));
        } else if (c.program != 0) {
            EXPECT_TRUE(AllBytes(0, data.size(), 0xFF));
        }
        EXPECT_FALSE(sim.Socket().Powered());
        ReleaseDeviceGroup();
    }
}

TEST_F(DeviceOps, ProgramOverOldDataWithoutEraseFailsVerify)
{
    Load("SIM25F020", 0x0F);
    FillBuffer(theMainBuffer->size);
    SetOptions(0, P_PROGRAM | P_VERIFY, 0);
    group->Program();
    EXPECT_TRUE(rec.Logged("Verifying error on  Device Address ")) << rec.AllText();
    EXPECT_TRUE(rec.Logged("Expect Data "));
    EXPECT_TRUE(rec.Logged("Program error found !"));
    EXPECT_FALSE(rec.Logged("Program completed !"));
    EXPECT_EQ(theSystemState.indicatorState, 2);
}

TEST_F(DeviceOps, StartAddressOffAChunkAndOffAPage)
{
    const struct { uint64_t start, end; } ranges[] = {{0x100, 0x1FFF}, {0x180, 0x2FF}, {0x30000, 0x300FF}};
    for (const auto& r : ranges) {
        SCOPED_TRACE(r.start);
        Load("SIM25F020", 0xFF);
        const auto data = FillBuffer(theMainBuffer->size);
        SetOptions(0, P_PROGRAM | P_VERIFY, 0);
        SetRange(r.start, r.end);
        group->Program();
        EXPECT_TRUE(rec.Logged("Program completed !")) << rec.AllText();
        EXPECT_TRUE(Range(r.start, r.end + 1, data.data() + r.start));
        EXPECT_TRUE(AllBytes(0, r.start, 0xFF));
        EXPECT_TRUE(AllBytes(r.end + 1, chip->Memory().size(), 0xFF));
        ReleaseDeviceGroup();
        rec.Clear();
    }
}

TEST_F(DeviceOps, ReadFillsTheBufferFromTheChip)
{
    Load("SIM25F020", 0xFF);
    for (size_t i = 0; i < chip->Memory().size(); ++i)
        chip->Memory()[i] = static_cast<uint8_t>(i * 7 + (i >> 9));
    SetRange(0x10, 0x12345 + 0x10 - 1);
    group->Read();
    EXPECT_TRUE(rec.Logged("Read completed !")) << rec.AllText();
    EXPECT_TRUE(rec.Logged("Read CheckSum = "));
    std::vector<uint8_t> got(0x12345);
    theMainBuffer->Read(got.data(), 0x10, 0x12345);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), chip->Memory().begin() + 0x10));
    EXPECT_EQ(progress.advanced, 0x12345);
}

TEST_F(DeviceOps, AbortStopsAtTheNextChunk)
{
    Load("SIM25F020", 0xFF);
    progress.abortAfter = 2;
    group->Read();
    EXPECT_TRUE(rec.Logged("User Break Address 10000h")) << rec.AllText();
    EXPECT_TRUE(rec.Logged("Read Aborted !"));
    EXPECT_FALSE(rec.Logged("Read completed !"));
    EXPECT_FALSE(sim.Socket().Powered());
    const int32_t counted = theSystemState.currentCount;
    progress.abortAfter = 1;
    progress.chunks = 0;
    group->BlankCheck();
    EXPECT_TRUE(rec.Logged("User Break On Address 8000h"));
    EXPECT_EQ(theSystemState.currentCount, counted); // aborts are not counted
}

TEST_F(DeviceOps, BlankCheckAndEraseOnTheChipsOwnMemory)
{
    Load("SIM25F020", 0xFF);
    group->BlankCheck();
    EXPECT_TRUE(rec.Logged("Blank Check completed !")) << rec.AllText();
    chip->Memory()[0x2345] = 0x7F;
    rec.Clear();
    group->BlankCheck();
    EXPECT_TRUE(rec.Logged("Blank checking error on  Device Address 2345h")) << rec.AllText();
    EXPECT_TRUE(rec.Logged("Blank Check error found !"));

    // Erase 0x1000..0x2FFF: two sectors, nothing outside.
    std::fill(chip->Memory().begin(), chip->Memory().end(), 0x00);
    SetEraseRange(0x1000, 0x2FFF);
    SetOptions(0, 0, E_BLANK);
    rec.Clear();
    group->Erase();
    EXPECT_TRUE(rec.Logged("Erase completed !")) << rec.AllText();
    EXPECT_TRUE(AllBytes(0x1000, 0x3000, 0xFF));
    EXPECT_TRUE(AllBytes(0, 0x1000, 0x00));
    EXPECT_TRUE(AllBytes(0x3000, chip->Memory().size(), 0x00));
}

TEST_F(DeviceOps, EraseRangeOffASectorBoundaryIsRefused)
{
    Load("SIM25F020", 0x00);
    SetEraseRange(0x800, 0x17FF);
    group->Erase();
    EXPECT_TRUE(rec.Logged("is not on a sector boundary")) << rec.AllText();
    EXPECT_TRUE(rec.Logged("Erase error found !"));
    EXPECT_TRUE(AllBytes(0, chip->Memory().size(), 0x00));
}

TEST_F(DeviceOps, VerifyAtTwoSupplyLevelsRestoresTheSupply)
{
    qv::sim::SimChipFaults weak;
    weak.weakAddress = 0x40;
    weak.weakFlip = 0x01;
    weak.weakBelowMillivolts = 3200;
    Load("SIM25F020", 0xFF, weak);
    const auto data = FillBuffer(theMainBuffer->size);
    std::copy(data.begin(), data.end(), chip->Memory().begin());
    group->Verify(); // once, at 3.3 V: the weak cell reads right
    EXPECT_TRUE(rec.Logged("Verify completed !")) << rec.AllText();
    SetOptions(0, 0, 0, 0);
    rec.Clear();
    group->Verify();
    EXPECT_TRUE(rec.Logged("Verifying at 3.13V")) << rec.AllText();
    EXPECT_TRUE(rec.Logged("Verifying error on Device Address 40h, Buffer Address 40h"));
    EXPECT_TRUE(rec.Logged("Verify error found !"));
    EXPECT_EQ(*BoundKernel.vcc, 3300);
}

TEST_F(DeviceOps, FailuresAreNeverReportedAsSuccess)
{
    // Wrong ID: mismatch lines, the socket is powered off, the result is a failure.
    qv::sim::SimChipFaults wrongId;
    wrongId.wrongId = true;
    Load("SIM25F020", 0xFF, wrongId);
    SetOptions(G_ID, P_PROGRAM, 0);
    group->Program();
    EXPECT_TRUE(rec.Logged("Device ID Code unmatched !")) << rec.AllText();
    EXPECT_TRUE(rec.Logged("ManCode "));
    EXPECT_TRUE(rec.Logged("Program error found !"));
    EXPECT_FALSE(sim.Socket().Powered());
    EXPECT_TRUE(AllBytes(0, chip->Memory().size(), 0xFF));
    ReleaseDeviceGroup();
    rec.Clear();

    // A chip that never gets ready: the first page is reported, the run ends.
    qv::sim::SimChipFaults stuck;
    stuck.neverReady = true;
    Load("SIM25F020", 0xFF, stuck);
    FillBuffer(theMainBuffer->size);
    SetOptions(0, P_PROGRAM, 0);
    group->Program();
    EXPECT_TRUE(rec.Logged("Programming error on Device Address 0h, Buffer Address 0h")) << rec.AllText();
    EXPECT_TRUE(rec.Logged("Program error found !"));
    ReleaseDeviceGroup();
    rec.Clear();

    // The link fails mid-program: power-off still runs, the indicator shows the failure.
    Load("SIM25F020", 0xFF);
    FillBuffer(theMainBuffer->size);
    SetOptions(0, P_PROGRAM, 0);
    sim.Controller().ClearHistory();
    sim.FailCallAfter(400);
    const int32_t failures = theSystemState.failureCount;
    group->Program();
    sim.FailCallAfter(0);
    EXPECT_FALSE(rec.Logged("Program completed !")) << rec.AllText();
    EXPECT_EQ(theSystemState.failureCount, failures + 1);
    EXPECT_EQ(theSystemState.indicatorState, 2);
}

TEST_F(DeviceOps, StuckBitIsCaughtByVerify)
{
    qv::sim::SimChipFaults stuck;
    stuck.stuckAddress = 0x1234;
    stuck.stuckAt1 = 0x80;
    Load("SIM25F020", 0xFF, stuck);
    auto data = FillBuffer(theMainBuffer->size);
    data[0x1234] = 0x00;
    theMainBuffer->Write(data.data() + 0x1234, 0x1234, 1);
    SetOptions(0, P_PROGRAM | P_VERIFY, 0);
    group->Program();
    EXPECT_TRUE(rec.Logged("Verifying error on Device Address 1234h, Buffer Address 1234h")) << rec.AllText();
    EXPECT_TRUE(rec.Logged("Expect Data 00h"));
    EXPECT_TRUE(rec.Logged("Device Data 80h"));
}

TEST_F(DeviceOps, ClockRateTheBridgeCannotTakeIsRefused)
{
    Load("SIM25F020", 0xFF);
    const int32_t saved = *BoundKernel.clockRate;
    for (int32_t rate : {7'000'000, 400, 0}) {
        SCOPED_TRACE(rate);
        *BoundKernel.clockRate = rate;
        tracer.ClearTrace();
        tracer.SetTracing(true);
        rec.Clear();
        EXPECT_EQ(group->Read(), 0);
        EXPECT_TRUE(rec.Logged("Error clock rate!"));
        EXPECT_FALSE(rec.Logged("Read completed !"));
        EXPECT_FALSE(rec.Logged("Read error found !"));
        EXPECT_EQ(rec.lines.size(), 1u) << rec.AllText(); // the one line, nothing else
        EXPECT_TRUE(tracer.Trace().empty());
    }
    *BoundKernel.clockRate = saved;
}

TEST_F(DeviceOps, ProtectSetsTheChipsProtectBits)
{
    Load("SIM25F020", 0xFF);
    ASSERT_NE(theConfigState, nullptr);
    theConfigState->optionChecked[0] |= 7; // BP0, BP1, BP2: protect every block
    group->Protect();
    EXPECT_TRUE(rec.Logged("Writing configured protection option completed !")) << rec.AllText();
    EXPECT_EQ(chip->Status() & 0x1C, 0x1C) << rec.AllText();
    // A later program into a protected block changes nothing, and verify says where.
    const auto data = FillBuffer(theMainBuffer->size);
    (void)data;
    SetOptions(0, P_PROGRAM | P_VERIFY, 0);
    rec.Clear();
    group->Program();
    EXPECT_TRUE(rec.Logged("Program error found !")) << rec.AllText();
    EXPECT_TRUE(AllBytes(0, chip->Memory().size(), 0xFF));
}

TEST_F(DeviceOps, FourByteAddressesAboveSixteenMiB)
{
    Load("SIM25F256", 0xFF);
    const uint64_t top = 0x1FFF000;
    std::vector<uint8_t> data(0x1000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i ^ 0x5A);
    theMainBuffer->Write(data.data(), top, static_cast<uint32_t>(data.size()));
    SetRange(top, top + data.size() - 1);
    SetOptions(0, P_PROGRAM | P_VERIFY, 0);
    group->Program();
    EXPECT_TRUE(rec.Logged("Program completed !")) << rec.AllText();
    EXPECT_TRUE(Range(top, top + data.size(), data.data()));
    EXPECT_TRUE(AllBytes(top - 0x1000000, top - 0x1000000 + data.size(), 0xFF)); // not wrapped into the low half
}

} // namespace

namespace {

// On the real clock the simulated bus takes its time as a real bridge does, so status
// polls cannot outrun a page write: the chip ends up holding the buffer.
TEST_F(DeviceOps, ProgramOnTheRealClock)
{
    Load("SIM25F020", 0xFF);
    const auto data = FillBuffer(theMainBuffer->size);
    SetOptions(0, P_PROGRAM | P_VERIFY, 0);
    SetRange(0, 0xFFF);
    qv::SetClock(nullptr);
    group->Program();
    qv::SetClock(&clock);
    EXPECT_TRUE(rec.Logged("Program completed !")) << rec.AllText();
    EXPECT_TRUE(Range(0, 0x1000, data.data()));
}

} // namespace
