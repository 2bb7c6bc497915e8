// The memory group's commands end to end on the simulated programmer: the steps each
// option word runs, what the chip holds afterwards, and the failures that must never be
// reported as success.
#include "ops_fixture.h"

#include "engine/groups/operation_frame.h"

#include <algorithm>

using enginetest::GroupOnSimulator;

namespace {

// Bits of three separate option words. Their values overlap, for example P_ERASE and E_ID are both
// 1, so each set must go to its own argument of SetOptions: general, program, erase.
constexpr uint32_t P_ERASE = 1, P_BLANK = 2, P_PROGRAM = 4, P_VERIFY = 8, P_PROTECT = 0x10, P_ERASE_AFTER = 0x20;
constexpr uint32_t E_ID = 1, E_BLANK = 4;
constexpr uint32_t G_ID = 2;

// Adds nothing to the simulator fixture; it gives these tests their suite name.
class DeviceOps : public GroupOnSimulator {};

TEST_F(DeviceOps, ProgramRunsTheStepsItsOptionsSwitchOn)
{
    // Each row gives the option words, what the chip held before, and the exact list of steps in
    // order. The erase row starts from 0x00: flash programming can only clear bits, so the
    // buffer's data can appear there only if the erase really ran.
    struct Case {
        const char* what;
        uint32_t general, program, erase;
        uint8_t oldContent;
        std::vector<std::string> steps;
        bool chipHoldsBuffer; // else erased
    } cases[] = {
        {"program only",
         G_ID,
         P_PROGRAM,
         0,
         0xFF,
         {"ID Checking .....", "Programming .....", "Program completed !"},
         true},
        {"auto erase, blank check by the erase option, verify",
         G_ID,
         P_ERASE | P_PROGRAM | P_VERIFY,
         E_ID | E_BLANK,
         0x00,
         {"ID Checking .....", "Erasing .....", "Blank Checking .....", "Programming .....", "Verifying at 3.3V",
          "Program completed !"},
         true},
        {"erase after program",
         0,
         P_PROGRAM | P_ERASE_AFTER,
         E_BLANK,
         0xFF,
         {"Programming .....", "Erasing .....", "Blank Checking .....", "Program completed !"},
         false},
        {"nothing selected", 0, 0, 0, 0xFF, {"Program completed !"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load("SIM25F020", c.oldContent);
        const auto data = FillBuffer(theMainBuffer->size);
        SetOptions(c.general, c.program, c.erase);
        // Loading logs lines of its own; clearing here leaves just those of Program for Steps().
        rec.Clear();
        group->Program();
        EXPECT_EQ(Steps(), c.steps) << rec.AllText();
        if (c.chipHoldsBuffer) {
            EXPECT_TRUE(Range(0, data.size(), data.data()));
        } else if (c.program != 0) {
            EXPECT_TRUE(AllBytes(0, data.size(), 0xFF));
        }
        EXPECT_FALSE(sim.Socket().Powered());
        // Drops the group so that the next row loads a fresh device with its own old content.
        ReleaseDeviceGroup();
    }
}

// Program's one dialog opens right after the begin, before power-on and the ID check, also
// when the ID check then fails.
TEST_F(DeviceOps, ProgramOpensItsDialogBeforeTheSocketIsPowered)
{
    // A progress sink that notes, each time a dialog opens, how often code 33 already stands in
    // the controller's history. A first entry of 0 means the dialog came before it was sent.
    class Watch : public enginetest::CountingProgress {
    public:
        explicit Watch(qv::sim::SimProgrammer& sim) : sim_(sim) {}
        void ShowProgressMessage(const std::string& caption, uint16_t pins) override
        {
            // The base class call keeps the captions recorded, which the checks below read.
            CountingProgress::ShowProgressMessage(caption, pins);
            const auto& codes = sim_.Controller().CodeHistory();
            supplyOnBefore.push_back(std::count(codes.begin(), codes.end(), uint8_t{33}));
        }
        std::vector<long> supplyOnBefore;

    private:
        qv::sim::SimProgrammer& sim_;
    };
    for (const bool idMatches : {true, false}) {
        SCOPED_TRACE(idMatches);
        Load("SIM25F020");
        FillBuffer(theMainBuffer->size);
        SetOptions(G_ID, P_PROGRAM, 0);
        // Flips one bit in each byte of the code, so neither half can match the chip.
        if (!idMatches)
            selection.manufacturerCode ^= 0x0101;
        Watch watch(sim);
        // The sink is a local object, so the fixture's own one is put back before the loop body
        // ends and watch is destroyed.
        SetProgressSink(&watch);
        // Cleared after Load, so the count holds nothing but what Program sends.
        sim.Controller().ClearHistory();
        rec.Clear();
        group->Program();
        SetProgressSink(&progress);
        ASSERT_FALSE(watch.captions.empty());
        EXPECT_EQ(watch.captions[0], "Program Mode");
        EXPECT_EQ(watch.supplyOnBefore[0], 0);
        EXPECT_EQ(rec.Logged("Device ID Code unmatched !"), !idMatches) << rec.AllText();
        ReleaseDeviceGroup();
    }
}

TEST_F(DeviceOps, ProgramOverOldDataWithoutEraseFailsVerify)
{
    // Programming can turn ones into zeros but not back. Over 0x0F the upper four bits stay 0, so
    // buffer bytes that need them set cannot be stored and verify finds them.
    Load("SIM25F020", 0x0F);
    FillBuffer(theMainBuffer->size);
    SetOptions(0, P_PROGRAM | P_VERIFY, 0);
    group->Program();
    // The two spaces belong to the message, as does the single space in the longer form that also
    // names a buffer address.
    EXPECT_TRUE(rec.Logged("Verifying error on  Device Address ")) << rec.AllText();
    EXPECT_TRUE(rec.Logged("Expect Data "));
    EXPECT_TRUE(rec.Logged("Program error found !"));
    EXPECT_FALSE(rec.Logged("Program completed !"));
    EXPECT_EQ(theSystemState.indicatorState, 2);
}

// Covers a start on a page but inside a 0x8000 chunk, a start in the middle of a page (0x180 to
// 0x2FF is half a page and then a whole one), and a single page further up. The memory on both
// sides must stay blank.
TEST_F(DeviceOps, StartAddressOffAChunkAndOffAPage)
{
    const struct {
        uint64_t start, end;
    } ranges[] = {{0x100, 0x1FFF}, {0x180, 0x2FF}, {0x30000, 0x300FF}};
    for (const auto& r : ranges) {
        SCOPED_TRACE(r.start);
        Load("SIM25F020", 0xFF);
        const auto data = FillBuffer(theMainBuffer->size);
        SetOptions(0, P_PROGRAM | P_VERIFY, 0);
        SetRange(r.start, r.end);
        group->Program();
        EXPECT_TRUE(rec.Logged("Program completed !")) << rec.AllText();
        // The option's end is inclusive and the helper's is not, hence the + 1.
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
    // i * 7 alone repeats each 256 bytes; the shifted term adds 1 for each further 512. Data taken
    // from a wrong chunk therefore differs from what is expected.
    for (size_t i = 0; i < chip->Memory().size(); ++i)
        chip->Memory()[i] = static_cast<uint8_t>(i * 7 + (i >> 9));
    // Start 0x10 and inclusive end 0x12354 make 0x12345 bytes: two chunks of 0x8000 and a short
    // one of 0x2345.
    SetRange(0x10, 0x12345 + 0x10 - 1);
    group->Read();
    EXPECT_TRUE(rec.Logged("Read completed !")) << rec.AllText();
    EXPECT_TRUE(rec.Logged("Read CheckSum = "));
    std::vector<uint8_t> got(0x12345);
    theMainBuffer->Read(got.data(), 0x10, 0x12345);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), chip->Memory().begin() + 0x10));
    // The progress steps add up to the exact byte count, so the short last chunk is not reported
    // as a full one.
    EXPECT_EQ(progress.advanced, 0x12345);
}

TEST_F(DeviceOps, AbortStopsAtTheNextChunk)
{
    Load("SIM25F020", 0xFF);
    // Two chunks of 0x8000 are done when the abort is seen, so the reported address is 0x10000.
    progress.abortAfter = 2;
    group->Read();
    EXPECT_TRUE(rec.Logged("User Break Address 10000h")) << rec.AllText();
    EXPECT_TRUE(rec.Logged("Read Aborted !"));
    EXPECT_FALSE(rec.Logged("Read completed !"));
    EXPECT_FALSE(sim.Socket().Powered());
    const int32_t counted = theSystemState.currentCount;
    progress.abortAfter = 1;
    // The chunk count keeps running across commands, so it is set back before the second abort is
    // timed.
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
    // One cleared bit in one byte is enough to fail, and the address in the message is that
    // byte's.
    chip->Memory()[0x2345] = 0x7F;
    rec.Clear();
    group->BlankCheck();
    EXPECT_TRUE(rec.Logged("Blank checking error on  Device Address 2345h")) << rec.AllText();
    EXPECT_TRUE(rec.Logged("Blank Check error found !"));

    // Erase 0x1000..0x2FFF: two sectors, nothing outside.
    std::fill(chip->Memory().begin(), chip->Memory().end(), 0x00);
    // The inclusive end 0x2FFF corresponds to the exclusive 0x3000 in the checks. The blank check
    // after the erase has to keep to this range, because the rest of the chip holds zeros.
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
    // The range is exactly one sector long but straddles two. It is refused as a whole and not
    // rounded, which would erase data outside it.
    SetEraseRange(0x800, 0x17FF);
    group->Erase();
    EXPECT_TRUE(rec.Logged("is not on a sector boundary")) << rec.AllText();
    EXPECT_TRUE(rec.Logged("Erase error found !"));
    EXPECT_TRUE(AllBytes(0, chip->Memory().size(), 0x00));
}

TEST_F(DeviceOps, VerifyAtTwoSupplyLevelsRestoresTheSupply)
{
    qv::sim::SimChipFaults weak;
    // The cell at 0x40 reads with bit 0 flipped when the supply is below 3200 mV: 3300 reads
    // right, 3130 reads wrong.
    weak.weakAddress = 0x40;
    weak.weakFlip = 0x01;
    weak.weakBelowMillivolts = 3200;
    Load("SIM25F020", 0xFF, weak);
    const auto data = FillBuffer(theMainBuffer->size);
    // The image is placed straight into the chip, so the test depends on Verify and not on
    // Program.
    std::copy(data.begin(), data.end(), chip->Memory().begin());
    group->Verify(); // once, at 3.3 V: the weak cell reads right
    EXPECT_TRUE(rec.Logged("Verify completed !")) << rec.AllText();
    SetOptions(0, 0, 0, 0);
    rec.Clear();
    group->Verify();
    EXPECT_TRUE(rec.Logged("Verifying at 3.13V")) << rec.AllText();
    EXPECT_TRUE(rec.Logged("Verifying error on Device Address 40h, Buffer Address 40h"));
    EXPECT_TRUE(rec.Logged("Verify error found !"));
    // The lower level must not outlast the command, even when verify fails there; the next command
    // would run at the wrong supply.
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
    // The ID check comes before programming, so a mismatch must leave the chip blank.
    EXPECT_TRUE(AllBytes(0, chip->Memory().size(), 0xFF));
    ReleaseDeviceGroup();
    rec.Clear();

    // A chip that never gets ready: the first page is reported, the run ends.
    qv::sim::SimChipFaults stuck;
    // The wait for the chip has to give up: a run that went on polling would never reach the
    // checks below.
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
    // Armed after Load, so that the failure falls inside Program and not in the preparation.
    sim.FailCallAfter(2000);
    // The counter runs on across commands, so the check compares it with its value from before.
    const int32_t failures = theSystemState.failureCount;
    group->Program();
    sim.FailCallAfter(0);
    EXPECT_FALSE(rec.Logged("Program completed !")) << rec.AllText();
    EXPECT_EQ(theSystemState.failureCount, failures + 1);
    EXPECT_EQ(theSystemState.indicatorState, 2);
}

TEST_F(DeviceOps, ALostLinkSaysWhatFailedAndCountsOnlyTouchedChips)
{
    Load("SIM25F020", 0xFF);
    const auto data = FillBuffer(theMainBuffer->size);
    SetOptions(0, P_PROGRAM, 0);
    theSystemState.statisticsEnabled = 1;
    theSystemState.targetCount = 100;
    // With a limit of 1, the first counted failure already raises the maximum fail box.
    theSystemState.maxFailures = 1;
    theSystemState.currentCount = theSystemState.failureCount = 0;
    // A clean run counts the bridge calls of Program.
    int calls = 0, dropAt = 0;
    // Counts the bridge calls and drops the link at a chosen one. ++calls starts at 1, so dropAt 0
    // never matches and gives a clean run.
    sim.SetCallHook([&] {
        if (++calls == dropAt)
            sim.DropLink();
    });
    group->Program();
    ASSERT_TRUE(rec.Logged("Program completed !")) << rec.AllText();
    const int programCalls = calls;
    theSystemState.currentCount = 0;
    // Brings the link and a blank chip back between cases. The count is reset after Open, so calls
    // made while reopening do not shift the position of the next drop.
    auto relink = [&] {
        sim.RestoreLink();
        simLink.link.Close();
        ASSERT_TRUE(simLink.Open());
        std::fill(chip->Memory().begin(), chip->Memory().end(), 0xFF);
        calls = 0;
        rec.Clear();
    };

    // Each row drops the link at a different point. A failure counts in the statistics just when
    // the chip was reached: not at call 1, but halfway and at the last call.
    struct Case {
        const char* what;
        int dropAt; // 1: before the command, else the call of the clean run
        const char* line;
        int counted;
        bool leftPowered;
    } cases[] = {
        {"before the start", 1, "The programmer could not be prepared: the link did not start !", 0, false},
        {"while the socket is powered", programCalls / 2,
         "The socket may still be powered: switch the programmer off before removing the chip !", 1, true},
        {"at the last call: the indicator", programCalls, "The result indicator could not be set !", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        relink();
        theSystemState.currentCount = theSystemState.failureCount = 0;
        theSystemState.indicatorState = 0;
        // Set after relink, so the new drop point cannot be hit while the link is being reopened.
        dropAt = c.dropAt;
        group->Program();
        EXPECT_TRUE(rec.Logged(c.line)) << rec.AllText();
        EXPECT_TRUE(rec.Logged("Program error found !"));
        EXPECT_FALSE(rec.Logged("Program completed !"));
        // The indicator shows a failure in all three cases, including the one that is not counted.
        EXPECT_EQ(theSystemState.indicatorState, 2);
        EXPECT_EQ(theSystemState.currentCount, c.counted);
        EXPECT_EQ(theSystemState.failureCount, c.counted);
        EXPECT_EQ(rec.Boxed("Maximum fail setting reached or exceeded !"), c.counted == 1);
        if (c.counted == 0) {
            EXPECT_TRUE(AllBytes(0, chip->Memory().size(), 0xFF)); // never touched
        }
        // Once the link is gone, power-off cannot reach the programmer. In the middle case the
        // socket stays on, and this confirms that the warning line tells the truth.
        EXPECT_EQ(sim.Socket().Powered(), c.leftPowered); // what the socket line warns of
    }
    // Every word of the chip programmed before the last call went down.
    EXPECT_TRUE(Range(0, data.size(), data.data()));

    // A Read that could not start names no checksum, although an earlier one did.
    relink();
    dropAt = 0;
    group->Read();
    ASSERT_TRUE(rec.Logged("Read CheckSum = ")) << rec.AllText();
    relink();
    dropAt = 1;
    group->Read();
    EXPECT_TRUE(rec.Logged("Read error found !")) << rec.AllText();
    EXPECT_FALSE(rec.Logged("Read CheckSum"));
    // The hook holds references to locals of this test and is removed before they go out of scope.
    sim.SetCallHook(nullptr);
    sim.RestoreLink();
}

// A start can fail before the chip is reached. The log must name the cause, and neither counter
// may move. With module 0 switched off, the indicator keeps its 8; the failed socket scan changes
// it to 2.
TEST_F(DeviceOps, EveryStartThatFailsNamesItsCause)
{
    constexpr uint32_t G_INSERTION = 1;
    const struct Case {
        const char* what;
        uint8_t indicator;
        uint32_t general;
        bool linkDown;
        const char* line;
        uint8_t indicatorAfter;
    } cases[] = {
        {"module 0 switched off", 8, 0, false, "The operation was not started: module 0 is switched off !", 8},
        {"the insertion test cannot scan", 0, G_INSERTION, true,
         "The programmer could not be prepared: the socket could not be checked !", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load("SIM25F020", 0xFF);
        FillBuffer(theMainBuffer->size);
        SetOptions(c.general, P_PROGRAM, 0);
        theSystemState.indicatorState = c.indicator;
        theSystemState.currentCount = theSystemState.failureCount = 0;
        // Dropped after Load, which itself needs a working link to set up the device.
        if (c.linkDown)
            sim.DropLink();
        EXPECT_EQ(group->Program(), 0);
        sim.RestoreLink();
        simLink.link.Close();
        ASSERT_TRUE(simLink.Open());
        EXPECT_TRUE(rec.Logged(c.line)) << rec.AllText();
        EXPECT_FALSE(rec.Logged("Program completed !"));
        EXPECT_EQ(theSystemState.indicatorState, c.indicatorAfter);
        EXPECT_EQ(theSystemState.currentCount, 0);
        EXPECT_EQ(theSystemState.failureCount, 0);
        EXPECT_TRUE(AllBytes(0, chip->Memory().size(), 0xFF));
        ReleaseDeviceGroup();
        rec.Clear();
    }
}

TEST_F(DeviceOps, AVerifyReadThatFailsNamesWhereItStopped)
{
    const struct Case {
        const char* device;
        // With one piece of 0x8000 read, the next starts at 8000h; with none, the failure is at
        // 0h.
        int chunksBefore; // pieces read before the failing one
        const char* line;
    } cases[] = {
        {"SIM25F020", 1, "Verifying error on  Device Address 8000h"},
        {"SIM93C46", 0, "Verifying error on  Device Address 0h"},
        {"SIM24C02", 0, "Verifying error on  Device Address 0h"},
        {"SIM25F160S", 1, "Verifying error on  Device Address 8000h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        Load(c.device, 0xFF);
        SetImage(FillBuffer(theMainBuffer->size));
        progress.captions.clear();
        progress.chunks = 0;
        // Keeps the hook from arming again, because its condition stays true for all the calls of
        // that piece. The check after Verify proves that the fault was really placed.
        bool armed = false;
        // The first bridge call of the piece fails, once.
        sim.SetCallHook([&] {
            // A caption shows that the dialog is open, so calls made while preparing the device
            // are passed over.
            if (!armed && !progress.captions.empty() && progress.chunks == c.chunksBefore) {
                armed = true;
                sim.FailCallAfter(1);
            }
        });
        group->Verify();
        sim.SetCallHook(nullptr);
        EXPECT_TRUE(armed);
        EXPECT_TRUE(rec.Logged(c.line)) << rec.AllText();
        EXPECT_FALSE(rec.Logged("Device Data")); // nothing was read there
        EXPECT_TRUE(rec.Logged("Verify error found !"));
        EXPECT_FALSE(rec.Logged("Verify completed !"));
        ReleaseDeviceGroup();
        rec.Clear();
        simLink.link.Close(); // the failed transfer leaves the engine out of step
        ASSERT_TRUE(simLink.Open());
    }
}

// The buffer byte at 0x1234 is forced to 0x00, because a bit stuck at 1 shows up only where a 0 is
// wanted. The chip returns 0x80 there.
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
    // Saved because the loop overwrites the bound variable itself.
    const int32_t saved = *BoundKernel.clockRate;
    for (int32_t rate : {7'000'000, 400, 0}) {
        SCOPED_TRACE(rate);
        *BoundKernel.clockRate = rate;
        // Tracing starts empty, just before the command, so an empty trace afterwards means the
        // rate was refused before a single transfer.
        tracer.ClearTrace();
        tracer.SetTracing(true);
        rec.Clear();
        EXPECT_EQ(group->Read(), 0);
        EXPECT_TRUE(rec.Logged("Error clock rate!"));
        EXPECT_FALSE(rec.Logged("Read completed !"));
        // A refused rate is not a failed read: the command returns 0 with its one line and no
        // result line.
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
    // The three lowest option bits end up in status bits 2 to 4, as 7 << 2 = 0x1C.
    theConfigState->optionChecked[0] |= 7; // BP0, BP1, BP2: protect every block
    group->Protect();
    EXPECT_TRUE(rec.Logged("Writing configured protection option completed !")) << rec.AllText();
    EXPECT_EQ(chip->Status() & 0x1C, 0x1C) << rec.AllText();
    // A later program into a protected block changes nothing, and verify says where.
    const auto data = FillBuffer(theMainBuffer->size);
    (void)data;
    SetOptions(0, P_PROGRAM | P_VERIFY, 0);
    rec.Clear();
    // The chip ignores writes to protected blocks, so it is verify that turns this run into a
    // failure.
    group->Program();
    EXPECT_TRUE(rec.Logged("Program error found !")) << rec.AllText();
    EXPECT_TRUE(AllBytes(0, chip->Memory().size(), 0xFF));
}

// A layout value of 0 means the pass has no sectors to work on. As a side step of Erase or Program
// that costs one log line, and the command still completes. As the whole command, in Protect or in
// Erase, it is a failure.
TEST_F(DeviceOps, AZeroLayoutFailsOnlyThePassItBelongsTo)
{
    constexpr uint32_t E_UNPROTECT = 2;
    // Erase with its unprotect pass on a device without a configuration layout: the line,
    // and the chip is erased all the same.
    Load("SIM25F020", 0x00);
    group->sectorConfig = 0;
    SetOptions(0, 0, E_UNPROTECT | E_BLANK);
    group->Erase();
    EXPECT_TRUE(rec.Logged("sectorConfig set zero !")) << rec.AllText();
    EXPECT_TRUE(rec.Logged("Erase completed !")) << rec.AllText();
    EXPECT_TRUE(AllBytes(0, chip->Memory().size(), 0xFF));

    // Protect on its own has nothing to do: a failure, the chip's status untouched.
    ASSERT_NE(theConfigState, nullptr);
    theConfigState->optionChecked[0] |= 7;
    rec.Clear();
    group->Protect();
    EXPECT_TRUE(rec.Logged("Writing configured protection option error found !")) << rec.AllText();
    EXPECT_EQ(chip->Status() & 0x1C, 0);
    ReleaseDeviceGroup();
    rec.Clear();

    // The unlock before programming on a device without a sector layout.
    Load("SIM25F020", 0xFF);
    group->sectorNormal = 0;
    // The sample family binds no unlock function. Borrowing the reset function's number makes the
    // unlock pass run, so that it meets the zero layout.
    KernelFunctionNumbers.UNLOCK = KernelFunctionNumbers.DEVRESET;
    const auto data = FillBuffer(theMainBuffer->size);
    SetOptions(0, P_PROGRAM | P_VERIFY, 0);
    group->Program();
    EXPECT_TRUE(rec.Logged("sectorNormal set zero !")) << rec.AllText();
    EXPECT_TRUE(rec.Logged("Program completed !")) << rec.AllText();
    EXPECT_TRUE(Range(0, data.size(), data.data()));

    // Erase on its own erases nothing there: a failure.
    std::fill(chip->Memory().begin(), chip->Memory().end(), 0x00);
    rec.Clear();
    group->Erase();
    EXPECT_TRUE(rec.Logged("Erase error found !")) << rec.AllText();
    EXPECT_TRUE(AllBytes(0, chip->Memory().size(), 0x00));
}

TEST_F(DeviceOps, FourByteAddressesAboveSixteenMiB)
{
    Load("SIM25F256", 0xFF);
    // The last 4 KiB of 32 MiB. The address needs 25 bits; cut to 24 it would be 0xFFF000, which
    // is top - 0x1000000, and the final check looks there for stray data.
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
    // Limits the run to 0x1000 bytes, 16 pages of 256, since the waits here take real time.
    SetRange(0, 0xFFF);
    qv::SetClock(nullptr);
    group->Program();
    // The simulated clock goes back in place before the checks, so later steps no longer wait in
    // real time.
    qv::SetClock(&clock);
    EXPECT_TRUE(rec.Logged("Program completed !")) << rec.AllText();
    EXPECT_TRUE(Range(0, 0x1000, data.data()));
}

} // namespace
