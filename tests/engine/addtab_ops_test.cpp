// The address-table groups end to end on the simulated programmer: every segment lands
// where the chip keeps it (SIM25F160S: the array, then its security area; SIM24C64D: the
// array, then its identification page), and the sector pass walks the segments.
#include "ops_fixture.h"

#include "engine/groups/addtab_group.h"
#include "engine/groups/bound_access.h"
#include "engine/groups/operation_frame.h"
#include "devlib/le_bytes.h"
#include "streams/pstream.h"
#include "streams/resource_file.h"

#include <algorithm>
#include <deque>
#include <utility>

using enginetest::GroupOnSimulator;

namespace {

// Option bits for SetOptions. The P_ bits go into its second argument and choose the passes of a
// program command, E_BLANK goes into the third.
constexpr uint32_t P_ERASE = 1, P_PROGRAM = 4, P_VERIFY = 8;
constexpr uint32_t E_BLANK = 4;
// The array is followed in the buffer by the security area, so buffer address 0x200000 is device
// address 0 of that area.
constexpr uint64_t kArray = 0x200000, kArea = 0x40;
constexpr uint32_t kOtpLock = 0x20; // item bit 5 of the configuration

class AddTabOps : public GroupOnSimulator {
protected:
    std::vector<uint8_t> BufferBytes()
    {
        std::vector<uint8_t> out(theMainBuffer->size);
        for (uint64_t at = 0; at < out.size(); at += 0x8000)
            theMainBuffer->Read(out.data() + at, at,
                                static_cast<uint32_t>(std::min<uint64_t>(0x8000, out.size() - at)));
        return out;
    }
    void WriteBuffer(const std::vector<uint8_t>& data)
    {
        for (uint64_t at = 0; at < data.size(); at += 0x8000)
            theMainBuffer->Write(data.data() + at, at,
                                 static_cast<uint32_t>(std::min<uint64_t>(0x8000, data.size() - at)));
    }
};

TEST_F(AddTabOps, ProgramReadAndVerifyEverySegment)
{
    for (const char* device : {"SIM25F160S", "SIM24C64D"}) {
        SCOPED_TRACE(device);
        // The flash starts with all bits cleared. Programming cannot set bits again, so the pass
        // can succeed only if the erase really ran over both areas.
        const bool flash = std::string(device) == "SIM25F160S";
        Load(device, flash ? 0x00 : 0x5A);
        const auto data = FillBuffer(theMainBuffer->size);
        // The flash is erased first (both areas), the EEPROM written over.
        SetOptions(0, flash ? P_ERASE | P_PROGRAM | P_VERIFY : P_PROGRAM | P_VERIFY, flash ? E_BLANK : 0);
        group->Program();
        EXPECT_TRUE(rec.Logged("Program completed !")) << rec.AllText();
        EXPECT_EQ(Image(), data); // array, then the area, in buffer order

        // A second pattern for the read. Mixing in the next higher byte makes neighbouring
        // 256-byte blocks differ, so a misplaced page shows up: offset 0x1234 gives 0x34 ^ 0x12 ^
        // 0x33 = 0x15.
        std::vector<uint8_t> cells(data.size());
        for (size_t i = 0; i < cells.size(); ++i)
            cells[i] = static_cast<uint8_t>(i ^ (i >> 8) ^ 0x33);
        SetImage(cells);
        // The buffer still holds the programmed data. Zeroing it makes sure that what is compared
        // below came from the chip.
        WriteBuffer(std::vector<uint8_t>(data.size(), 0));
        rec.Clear();
        group->Read();
        EXPECT_TRUE(rec.Logged("Read completed !")) << rec.AllText();
        EXPECT_EQ(BufferBytes(), cells);
        // The group of this device has to go before the next turn loads another one.
        ReleaseDeviceGroup();
        rec.Clear();
    }
}

TEST_F(AddTabOps, AStartOffZeroProgramsOnlyItsSegments)
{
    const struct {
        uint64_t start, end;
    } ranges[] = {
        {kArray, kArray + kArea - 1},    // the security area alone: device 0, buffer 200000h
        {kArray - 0x100, kArray + 0x3F}, // the array's last page and the whole area
    };
    for (const auto& r : ranges) {
        SCOPED_TRACE(r.start);
        Load("SIM25F160S", 0xFF);
        const auto data = FillBuffer(theMainBuffer->size);
        SetRange(r.start, r.end);
        SetOptions(0, P_PROGRAM | P_VERIFY, 0);
        group->Program();
        EXPECT_TRUE(rec.Logged("Program completed !")) << rec.AllText();
        const auto image = Image();
        EXPECT_TRUE(std::all_of(image.begin(), image.begin() + static_cast<ptrdiff_t>(r.start),
                                [](uint8_t b) { return b == 0xFF; }));
        EXPECT_TRUE(std::equal(image.begin() + static_cast<ptrdiff_t>(r.start), image.end(),
                               data.begin() + static_cast<ptrdiff_t>(r.start)));
        ReleaseDeviceGroup();
        rec.Clear();
    }
}

TEST_F(AddTabOps, VerifyNamesTheDeviceAndTheBufferAddress)
{
    Load("SIM25F160S", 0xFF);
    auto data = FillBuffer(theMainBuffer->size);
    SetImage(data);
    // Flips one bit in the buffer copy after the chip got the original, so exactly one byte
    // differs. It is 0x10 into the second segment, hence device address 10h but buffer address
    // 200010h.
    data[kArray + 0x10] ^= 0x40;
    WriteBuffer(data);
    group->Verify();
    EXPECT_TRUE(rec.Logged("Verifying error on  Device Address 10h")) << rec.AllText();
    EXPECT_TRUE(rec.Logged("Verifying error on Device Address 10h, Buffer Address 200010h"));
    EXPECT_TRUE(rec.Logged("Verify error found !"));
}

TEST_F(AddTabOps, AChipThatStaysBusyIsNeverProgrammed)
{
    qv::sim::SimChipFaults stuck;
    // The simulated chip keeps reporting busy, so the wait for the first page has to give up. That
    // is why the error names address 0.
    stuck.neverReady = true;
    Load("SIM25F160S", 0xFF, stuck);
    FillBuffer(theMainBuffer->size);
    SetOptions(0, P_PROGRAM, 0);
    group->Program();
    EXPECT_TRUE(rec.Logged("Programming error on Device Address 0h, Buffer Address 0h")) << rec.AllText();
    EXPECT_TRUE(rec.Logged("Program error found !"));
    EXPECT_FALSE(rec.Logged("Program completed !"));
    // The fault belongs to the loaded chip, so the erase half starts again with a fresh group and
    // passes the same fault to it.
    ReleaseDeviceGroup();
    rec.Clear();

    // An erase whose sector never finishes names it.
    Load("SIM25F160S", 0x00, stuck);
    SetOptions(0, 0, 0);
    group->Erase();
    EXPECT_TRUE(rec.Logged("Erasing error on Device Address 0h, Buffer Address 0h")) << rec.AllText();
    EXPECT_TRUE(rec.Logged("Erase error found !"));
}

TEST_F(AddTabOps, AStatusCodeThatIsNotPolledLetsVerifyCatchTheIgnoredPages)
{
    // Any status code but 05 and 70 is read once without waiting: the next page reaches a
    // chip still busy with the last one, which ignores it.
    Load("SIM25F160S", 0xFF);
    const auto data = FillBuffer(theMainBuffer->size);
    theSystemState.errorState = 0; // the steps run here without their command's frame
    // The masks and flags are set up before power and the first step, in the same order as in the
    // fixture further down.
    SetOperationMasks();
    PublishOperationFlags();
    ASSERT_EQ(group->PowerOn(), 1);
    ASSERT_EQ(group->BeginStep("Programming .....", 2, 0), 1);
    // Replaces the opcode the group uses to read the status. This has to come before ProgramRange,
    // which then no longer waits for the chip.
    group->buffers[TMemGroup::SpiRDSR]->bytes[0] = 0x9F;
    // 0x000 to 0x3FF is four pages of 256 bytes. The pass still returns 1, because nothing tells
    // it that a page was ignored: the first page is in the chip, the second is still 0xFF.
    EXPECT_EQ(group->ProgramRange("Programming", 1, 0, 1, 0, 0x3FF), 1) << rec.AllText();
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 0x100, chip->Memory().begin()));
    EXPECT_TRUE(std::all_of(chip->Memory().begin() + 0x100, chip->Memory().begin() + 0x200,
                            [](uint8_t b) { return b == 0xFF; }));
    // The programming step is closed before the verify step begins.
    EXPECT_EQ(group->EndStep(nullptr, nullptr), 1);
    ASSERT_EQ(group->BeginStep("Verifying .....", 4, 0), 1);
    EXPECT_EQ(group->VerifyRange("Verifying", 0, 0, 1, 0, 0x3FF), 1);
    // The first lost page starts at 100h, and that is the first difference verify meets.
    EXPECT_TRUE(rec.Logged("Verifying error on Device Address 100h, Buffer Address 100h")) << rec.AllText();
    group->EndStep(nullptr, nullptr);
    group->PowerOff();
}

TEST_F(AddTabOps, AbortNamesTheBufferAddress)
{
    Load("SIM25F160S", 0xFF);
    // Stops after two chunks. The break is reported at 10000h, which is two chunks of 0x8000
    // bytes.
    progress.abortAfter = 2;
    group->Read();
    EXPECT_TRUE(rec.Logged("User Break On Buffer Address 10000h")) << rec.AllText();
    EXPECT_TRUE(rec.Logged("Read Aborted !"));
    // The count must start again from zero, otherwise the verify pass would begin with the chunks
    // of the read already counted.
    progress.chunks = 0;
    group->Verify();
    EXPECT_TRUE(rec.Logged("User Break Buffer Address 10000h")) << rec.AllText();
}

TEST_F(AddTabOps, EraseCoversBothAreasAndBlankCheckPasses)
{
    Load("SIM25F160S", 0x00);
    // Only the blank check is selected to go with the erase.
    SetOptions(0, 0, E_BLANK);
    group->Erase();
    EXPECT_TRUE(rec.Logged("Erase completed !")) << rec.AllText();
    const auto image = Image();
    EXPECT_TRUE(std::all_of(image.begin(), image.end(), [](uint8_t b) { return b == 0xFF; }));
    rec.Clear();
    group->BlankCheck();
    EXPECT_TRUE(rec.Logged("Blank Check completed !")) << rec.AllText();
    // Changed directly in the simulated chip, behind the engine's back. The array stays blank, so
    // the error shows that the blank check goes on into the second segment, where the byte has
    // device address 21h.
    chip->SecurityArea()[0x21] = 0x7E;
    rec.Clear();
    group->BlankCheck();
    EXPECT_TRUE(rec.Logged("Blank checking error on  Device Address 21h")) << rec.AllText();
}

TEST_F(AddTabOps, EraseRunsEverySectorWhateverItsSectorFlags)
{
    // Bit 1 of option words 3 to 6 are the erase's sector flags.
    for (const uint32_t words : {1u, 4u}) {
        SCOPED_TRACE(words);
        Load("SIM25F160S", 0x00);
        SetOptions(0, 0, E_BLANK);
        ConfigState* o = group->OperationOptions();
        for (uint32_t i = 0; i < words; ++i)
            o->optionChecked[3 + i] |= 2;
        group->Erase();
        EXPECT_TRUE(rec.Logged("Erase completed !")) << rec.AllText();
        const auto image = Image();
        EXPECT_TRUE(std::all_of(image.begin(), image.end(), [](uint8_t b) { return b == 0xFF; }));
        ReleaseDeviceGroup();
        rec.Clear();
    }
}

TEST_F(AddTabOps, TheSecurityAreaLocksForGood)
{
    Load("SIM25F160S", 0xFF);
    ASSERT_NE(theConfigState, nullptr);
    theConfigState->optionChecked[0] = kOtpLock;
    group->Protect();
    EXPECT_TRUE(rec.Logged("Writing configured protection option completed !")) << rec.AllText();
    EXPECT_EQ(chip->Status2() & qv::sim::SpiFlashChip::kStatus2Lock, qv::sim::SpiFlashChip::kStatus2Lock);

    // The lock reads back into the configuration.
    theConfigState->optionChecked[0] = 0;
    rec.Clear();
    group->Read();
    EXPECT_TRUE(rec.Logged("Read completed !")) << rec.AllText();
    EXPECT_EQ(theConfigState->optionChecked[0] & kOtpLock, kOtpLock);

    // The array still programs; the locked area does not, and verify says where.
    const auto data = FillBuffer(theMainBuffer->size);
    SetOptions(0, P_PROGRAM | P_VERIFY, 0);
    rec.Clear();
    group->Program();
    EXPECT_TRUE(rec.Logged("Verifying error on Device Address 0h, Buffer Address 200000h")) << rec.AllText();
    EXPECT_TRUE(rec.Logged("Program error found !"));
    EXPECT_TRUE(std::equal(chip->Memory().begin(), chip->Memory().end(), data.begin()));
    EXPECT_TRUE(
        std::all_of(chip->SecurityArea().begin(), chip->SecurityArea().end(), [](uint8_t b) { return b == 0xFF; }));
}

TEST_F(AddTabOps, ALockedIdentificationPageRefusesProgramming)
{
    Load("SIM24C64D", 0xFF);
    // Locked in the simulator after loading, with the page still at 0xFF, so any write that got
    // through would be visible.
    i2c->LockIdPage();
    const auto data = FillBuffer(theMainBuffer->size);
    // Without a verify pass the error must come from programming itself. It names buffer address
    // 2000h, where the identification page follows the 8K array.
    SetOptions(0, P_PROGRAM, 0);
    group->Program();
    EXPECT_TRUE(rec.Logged("Programming error on Device Address 0h, Buffer Address 2000h")) << rec.AllText();
    EXPECT_TRUE(rec.Logged("Program error found !"));
    EXPECT_FALSE(rec.Logged("Program completed !"));
    EXPECT_TRUE(std::equal(i2c->Memory().begin(), i2c->Memory().end(), data.begin()));
    EXPECT_TRUE(std::all_of(i2c->IdPage().begin(), i2c->IdPage().end(), [](uint8_t b) { return b == 0xFF; }));
}

// The sample SIM25F160S group whose sector runs answer from a script (0x0F when it is used
// up) and record the device and buffer address of each run.
class ScriptedTable : public TAddTabMemGroup {
public:
    using TAddTabMemGroup::TAddTabMemGroup;
    // Stands in for the run on the programmer. The return value 1 says that the call worked, while
    // the outcome of the sector is the byte left in dataIn. Bit 0 belongs to module 0, so 0x0F
    // passes and 0x0E fails.
    int RunSectorFunction(int16_t) override
    {
        const uint8_t r = script.empty() ? 0x0F : script.front();
        if (!script.empty())
            script.pop_front();
        BoundKernel.dataIn->bytes[0] = r;
        // Recorded at the moment of the run, because the caller moves both addresses on
        // afterwards.
        runs.emplace_back(BoundAddress(), GetLe64(bufAddress->bytes));
        return 1;
    }
    // An empty script means that every run answers 0x0F, so cases without failures need no
    // entries.
    std::deque<uint8_t> script;
    std::vector<std::pair<uint64_t, uint64_t>> runs; // device, buffer
};

class AddTabSectors : public GroupOnSimulator {
protected:
    // Load sets up the device and its selection. Its group is then released and replaced by the
    // scripted one, built from the same selection and installed as the global group, so that
    // engine code reaching for theDeviceGroup meets the script.
    void SetUp() override
    {
        GroupOnSimulator::SetUp();
        Load("SIM25F160S");
        ReleaseDeviceGroup();
        char path[1024] = "GAD____.rez";
        ASSERT_TRUE(MakeProgramPath(path, sizeof path));
        scripted = new ScriptedTable(selection, new TResourceFile(new fpstream(path, 0)));
        ASSERT_TRUE(scripted->IsComplete());
        theDeviceGroup = scripted;
        theSystemState.errorState = 0;
        SetOperationMasks();
        PublishOperationFlags();
    }
    // Points to the same object as theDeviceGroup, kept here with its real type so that tests can
    // reach script and runs. It must not be used once that group is released.
    ScriptedTable* scripted = nullptr;
};

TEST_F(AddTabSectors, TheSectorPassWalksTheSegments)
{
    using Runs = std::vector<std::pair<uint64_t, uint64_t>>;
    Runs whole;
    for (uint64_t a = 0; a < kArray; a += 0x1000)
        whole.emplace_back(a, a);
    whole.emplace_back(0, kArray); // the 64-byte area: one sector, clipped to it
    const struct Case {
        const char* what;
        uint64_t start, last;
        int flag1;
        std::deque<uint8_t> script;
        Runs runs;
    } cases[] = {
        {"the whole device", 0, kArray + kArea - 1, 0, {}, whole},
        {"only module 0's bit: the masked result runs on",
         kArray - 0x2000,
         kArray + kArea - 1,
         0,
         {1, 1, 1},
         {{kArray - 0x2000, kArray - 0x2000}, {kArray - 0x1000, kArray - 0x1000}, {0, kArray}}},
        {"a start inside the second segment", kArray, kArray + kArea - 1, 0, {}, {{0, kArray}}},
        {"flag 1 set: every sector runs all the same", 0, kArray + kArea - 1, 1, {}, whole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scripted->runs.clear();
        scripted->script = c.script;
        SetBoundAddress(c.start);
        EXPECT_EQ(scripted->SectorNormalOperation("Erasing", 1, c.last, 0, c.flag1, 0, 0, 0), 1) << rec.AllText();
        EXPECT_EQ(scripted->runs, c.runs);
        EXPECT_EQ(operationError, 0);
        EXPECT_EQ(GetLe64(scripted->bufAddress->bytes), kArray + kArea); // left after the last sector
    }
}

TEST_F(AddTabSectors, ConfigurationItemsWalkTheSegmentsToo)
{
    // Six configuration bits (set 10238) of 0x66667 words each: the fifth is cut at the
    // array's end, the sixth is the security area's.
    scripted->sectorConfig = 0x66667;
    const std::vector<std::pair<uint64_t, uint64_t>> expected = {
        {0, 0}, {0x66667, 0x66667}, {0xCCCCE, 0xCCCCE}, {0x133335, 0x133335}, {0x19999C, 0x19999C}, {0, kArray}};
    ASSERT_NE(theConfigState, nullptr);
    // 0x21 checks bits 0 and 5, yet all six items are visited below.
    theConfigState->optionChecked[0] = 0x21;
    EXPECT_EQ(scripted->SectorConfigOperation("Writing configured protection option", 1, 0, 0, 0, 0, 0), 1)
        << rec.AllText();
    EXPECT_EQ(scripted->runs, expected);

    // The runs of the write are dropped, so the same expected list proves that reading takes the
    // same path.
    scripted->runs.clear();
    scripted->script = {0x0F, 0, 0x0F, 0, 0, 0x0F}; // what each bit reads
    EXPECT_EQ(scripted->ReadConfiguration(), 1) << rec.AllText();
    EXPECT_EQ(scripted->runs, expected);
    // The answers 0x0F at positions 0, 2 and 5 set those bits: 1 + 4 + 0x20 = 0x25. Bit 2 was not
    // checked before, so the value comes from the read.
    EXPECT_EQ(theConfigState->optionChecked[0], 0x25u);

    // More bits than the device has room for: refused, not run at a stale address.
    scripted->sectorConfig = 0x80000;
    scripted->runs.clear();
    EXPECT_EQ(scripted->SectorConfigOperation("Writing configured protection option", 1, 0, 0, 0, 0, 0), 0);
    EXPECT_TRUE(rec.Logged("the configuration runs past the address table")) << rec.AllText();
    EXPECT_EQ(scripted->runs.size(), 5u);
}

// One sector over the whole range shows the wait cursor, as in the memory group, and
// still runs once per segment.
TEST_F(AddTabSectors, AOneSectorPassShowsTheWaitCursor)
{
    enginetest::WaitCursorWatch watch;
    scripted->sectorNormal = kArray + kArea;
    SetBoundAddress(0);
    progress.captions.clear();
    EXPECT_EQ(scripted->SectorNormalOperation("Erasing", 1, kArray + kArea - 1, 0, 0, 0, 0, 0), 1) << rec.AllText();
    EXPECT_EQ(scripted->runs, (std::vector<std::pair<uint64_t, uint64_t>>{{0, 0}, {0, kArray}}));
    EXPECT_EQ(watch.calls, (std::vector<bool>{true, false}));
    EXPECT_TRUE(progress.captions.empty());
}

TEST_F(AddTabSectors, AFailedSectorIsNamedByItsBufferAddress)
{
    // The last array sector at 0x1FF000 passes, and the area then answers with bit 0 clear.
    scripted->script = {0x0F, 0x0E};
    SetBoundAddress(kArray - 0x1000);
    // The call still returns 1 for a failed sector. The failure is reported through the log and
    // operationError, so a caller has to look there as well.
    EXPECT_EQ(scripted->SectorNormalOperation("Erasing", 1, kArray + kArea - 1, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(scripted->runs.size(), 2u);
    EXPECT_TRUE(rec.Logged("Erasing error on Device Address 200000h, Buffer Address 200000h")) << rec.AllText();
    EXPECT_EQ(operationError, 1);
}

} // namespace
