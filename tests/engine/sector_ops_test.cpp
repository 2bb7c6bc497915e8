// The sector pass, the retry run and the error reports of the memory group, with a group
// whose kernel runs answer from a script.
#include "ops_fixture.h"

#include "engine/groups/bound_access.h"
#include "engine/groups/operation_frame.h"
#include "engine/groups/range_steps.h"
#include "platform/controller_codes.h"
#include "platform/spi25_opcodes.h"
#include "streams/pstream.h"
#include "streams/resource_file.h"

#include <deque>

namespace {

// The sample SIM25F020 group whose sector-pass kernel runs take their result bytes from
// a script (0x0F once the script is used up) and count themselves.
class ScriptedGroup : public TMemGroup {
public:
    using TMemGroup::TMemGroup;
    // Stands in for the kernel run, with the sector logic around it left as it is. The return
    // value 1 says that the run took place; whether the sector succeeded is in the result byte,
    // where bit 0 belongs to module 0.
    int RunSectorFunction(int16_t) override
    {
        const uint8_t r = script.empty() ? 0x0F : script.front();
        if (!script.empty())
            script.pop_front();
        BoundKernel.dataIn->bytes[0] = r;
        // Recorded at the time of the run, so the list shows which sectors were visited, in what
        // order and how often.
        addresses.push_back(BoundAddress());
        return 1;
    }
    std::deque<uint8_t> script;
    std::vector<uint64_t> addresses;
};

class SectorOps : public enginetest::GroupOnSimulator {
protected:
    void SetUp() override
    {
        GroupOnSimulator::SetUp();
        Load("SIM25F020");
        // The same data file under a scripted group.
        ReleaseDeviceGroup();
        char path[1024] = "GAA____.rez";
        ASSERT_TRUE(MakeProgramPath(path, sizeof path));
        scripted = new ScriptedGroup(selection, new TResourceFile(new fpstream(path, 0)));
        ASSERT_TRUE(scripted->IsComplete());
        theDeviceGroup = scripted;
        theSystemState.errorState = 0;
        SetOperationMasks();
        PublishOperationFlags();
    }
    ScriptedGroup* scripted = nullptr;
    int32_t ownError = 0;
    int32_t ownAbort = 0;
};

TEST_F(SectorOps, EverySectorRunsOnTheMaskedResult)
{
    // Only module 0's bit set: the modules that take no part count as done.
    scripted->script = {0x01, 0x01, 0x01, 0x01};
    // The pass starts from the bound address, not from an argument. The end is inclusive: 0x2000
    // to 0x5FFF in steps of 0x1000 makes four sectors.
    SetBoundAddress(0x2000);
    EXPECT_EQ(scripted->SectorNormalOperation("Erasing", 1, 0x5FFF, 0, 0, 0, 0, 0), 1) << rec.AllText();
    EXPECT_EQ(scripted->addresses, (std::vector<uint64_t>{0x2000, 0x3000, 0x4000, 0x5000}));
    EXPECT_EQ(operationError, 0);

    // A failed sector is reported at its address and ends the pass.
    scripted->addresses.clear();
    scripted->script = {0x0F, 0x0E};
    SetBoundAddress(0);
    // 0x0E lacks bit 0, so the second sector, at 0x1000, fails for module 0 and the two after it
    // are not run. The call still returns 1; the failure shows in the log and in `operationError`.
    EXPECT_EQ(scripted->SectorNormalOperation("Erasing", 1, 0x3FFF, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(scripted->addresses.size(), 2u);
    EXPECT_TRUE(rec.Logged("Erasing error on Device Address 1000h, Buffer Address 1000h")) << rec.AllText();
    EXPECT_EQ(operationError, 1);
}

TEST_F(SectorOps, ALastSectorShorterThanASectorStopsAtTheRangeEnd)
{
    SetBoundAddress(0x1000);
    EXPECT_EQ(scripted->SectorNormalOperation("Erasing", 1, 0x17FF, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(scripted->addresses, (std::vector<uint64_t>{0x1000}));
    // The range holds only 0x800 bytes, so the address ends just past it, at 0x1800, and not at
    // the next sector boundary, 0x2000.
    EXPECT_EQ(BoundAddress(), 0x1800u);
}

// A layout of unequal sectors (16K, 8K, 8K, 96K, 128K): a pass from a boundary runs once
// per sector up to the range end; a start between boundaries and a range past the
// layout's end are refused.
TEST_F(SectorOps, ATableLayoutRunsOncePerSector)
{
    const uint64_t K = 1024;
    uint64_t id = kSectorLayoutIdBase + 0x001;
    ASSERT_EQ(LookupSectorRuns(id, 1, scripted->normalTable), 1);
    const struct {
        uint64_t start, last;
        int result;
        std::vector<uint64_t> runs;
        uint64_t end;
        const char* line;
    } cases[] = {
        {24 * K, 256 * K - 1, 1, {24 * K, 32 * K, 128 * K}, 256 * K, nullptr},
        {0, 64 * K - 1, 1, {0, 16 * K, 24 * K, 32 * K}, 64 * K, nullptr},
        {20 * K, 256 * K - 1, 0, {}, 20 * K, "Erasing: address 5000h is not on a sector boundary !"},
        {128 * K, 384 * K - 1, 0, {128 * K}, 256 * K, "Erasing: sector table ends before address 40000h !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        theSystemState.errorState = 0;
        SetOperationMasks();
        PublishOperationFlags();
        rec.Clear();
        progress.captions.clear();
        scripted->addresses.clear();
        SetBoundAddress(c.start);
        EXPECT_EQ(scripted->SectorNormalOperation("Erasing", 1, c.last, 0, 0, 0, 0, 0), c.result) << rec.AllText();
        EXPECT_EQ(scripted->addresses, c.runs);
        EXPECT_EQ(BoundAddress(), c.end);
        if (c.line != nullptr)
            EXPECT_TRUE(rec.Logged(c.line)) << rec.AllText();
        else
            EXPECT_EQ(progress.captions, std::vector<std::string>{"Erasing"});
    }
}

// Configuration bits over a layout: one run per bit at the layout's boundaries, the read
// at the same addresses; a bit past the layout's end is refused.
TEST_F(SectorOps, ConfigurationBitsWalkTheLayoutBoundaries)
{
    const uint64_t K = 1024;
    ASSERT_NE(theConfigState, nullptr);
    ASSERT_NE(PresenceWords(), nullptr);
    ASSERT_EQ(PresenceWords()->words[0], 0x7Fu); // seven bits
    uint64_t id = kSectorLayoutIdBase + 0x00B;   // 8 x 8K first
    ASSERT_EQ(LookupSectorRuns(id, 1, scripted->configTable), 1);
    scripted->sectorConfig = id;
    const std::vector<uint64_t> bits = {0, 8 * K, 16 * K, 24 * K, 32 * K, 40 * K, 48 * K};
    theConfigState->optionChecked[0] = 0x7F;
    EXPECT_EQ(scripted->SectorConfigOperation("Writing configured protection option", 1, 0, 0, 0, 0, 0), 1)
        << rec.AllText();
    EXPECT_EQ(scripted->addresses, bits);
    EXPECT_EQ(BoundAddress(), 56 * K);

    scripted->addresses.clear();
    scripted->script = {0, 1, 0, 1, 0, 0, 1}; // what each bit reads
    EXPECT_EQ(scripted->ReadConfiguration(), 1) << rec.AllText();
    EXPECT_EQ(scripted->addresses, bits);
    EXPECT_EQ(theConfigState->optionChecked[0], 0x4Au);

    uint64_t five = kSectorLayoutIdBase + 0x001; // five items for seven bits
    ASSERT_EQ(LookupSectorRuns(five, 1, scripted->configTable), 1);
    scripted->addresses.clear();
    EXPECT_EQ(scripted->SectorConfigOperation("UnProtect", 1, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(scripted->addresses, (std::vector<uint64_t>{0, 16 * K, 24 * K, 32 * K, 128 * K}));
    EXPECT_TRUE(rec.Logged("UnProtect: configuration table ends before address 40000h !")) << rec.AllText();
}

// A walk runs on what it is given: its own progress, stop flags and buffer, whatever the
// operation's flags say.
TEST_F(SectorOps, AWalkWorksOnItsOwnContext)
{
    class Recording : public qv::rangewalk::WalkProgress {
    public:
        explicit Recording(int32_t& abort) : abort_(abort) {}
        void Begin(const char* caption, uint16_t, int64_t total, int) override
        {
            lines.push_back(std::string(caption) + " " + std::to_string(total));
        }
        void Advance(int64_t n) override
        {
            lines.push_back("+" + std::to_string(n));
            abort_ = lines.size() == 3 ? 1 : 0;
        }
        void End() override { lines.push_back("end"); }
        std::vector<std::string> lines;

    private:
        int32_t& abort_;
    } recording(ownAbort);
    operationError = 1; // the operation's flags do not stop this walk
    operationAbort = 1;
    qv::rangewalk::RangeWalk walk;
    walk.context = {theMainBuffer, theProgrammer, &recording, &ownError, &ownAbort};
    walk.caption = "Reading";
    walk.first = 0x100;
    walk.count = 0x30;
    walk.piece = walk.progressStep = 0x10;
    qv::rangewalk::PieceBuffers b(walk, walk.piece);
    std::vector<uint64_t> pieces;
    auto read = [&](CSPI25XX&, uint64_t a, uint8_t* out, uint64_t n) {
        pieces.push_back(a);
        std::fill_n(out, n, static_cast<uint8_t>(a >> 4));
        return 1;
    };
    EXPECT_EQ(qv::rangewalk::WalkRange(
                  walk, 0, [&](uint64_t a, uint64_t n) { return qv::rangewalk::ReadPiece(read, b, a, a, n); }),
              1);
    EXPECT_EQ(pieces, (std::vector<uint64_t>{0x100, 0x110}));
    EXPECT_EQ(recording.lines, (std::vector<std::string>{"Reading 48", "+16", "+16", "end"}));
    EXPECT_TRUE(rec.Logged("User Break Address 120h")) << rec.AllText();
    uint8_t stored[0x20] = {};
    theMainBuffer->Read(stored, 0x100, sizeof stored);
    EXPECT_EQ(stored[0], 0x10);
    EXPECT_EQ(stored[0x1F], 0x11);
    operationError = 0;
    operationAbort = 0;
}

// A walk's steps move bytes over the walk's own link, not the process's: with a link that
// was never opened as theProgrammer the walk still reads the chip, and given that link
// instead it fails.
TEST_F(SectorOps, AWalkReadsOverTheLinkItIsGiven)
{
    std::vector<uint8_t> image(Image().size());
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>(i * 7 + 3);
    SetImage(image);
    // Ground driver and switched supply on, as a kernel's power-on does.
    ASSERT_EQ(simLink.link.SendControllerCommand(CTRL_GroundOn), 1);
    ASSERT_EQ(simLink.link.SendControllerCommand(CTRL_SupplyOn), 1);
    const std::vector<uint8_t> zeros(0x100, 0);
    theMainBuffer->Write(zeros.data(), 0x100, static_cast<uint32_t>(zeros.size()));
    CSPI25XX idle; // never opened
    CSPI25XX* const saved = theProgrammer;
    theProgrammer = &idle;
    auto read = [](CSPI25XX& link, uint64_t a, uint8_t* out, uint64_t n) {
        return SpiFlashRead(link, SPI25_RD, a, 3, out, n);
    };
    auto walkOver = [&](CSPI25XX* link) {
        qv::rangewalk::RangeWalk walk;
        walk.context.link = link;
        walk.caption = "Reading";
        walk.first = 0x1F0;
        walk.count = 0x40;
        walk.piece = walk.progressStep = 0x20;
        qv::rangewalk::PieceBuffers b(walk, walk.piece);
        return qv::rangewalk::WalkRange(
            walk, 0, [&](uint64_t a, uint64_t n) { return qv::rangewalk::ReadPiece(read, b, a, a, n); });
    };
    const bool followsTheProcess = qv::rangewalk::OperationContext().link == &idle;
    const int overSimulator = walkOver(&simLink.link);
    std::vector<uint8_t> stored(0x40);
    theMainBuffer->Read(stored.data(), 0x1F0, 0x40);
    const int overIdle = walkOver(&idle);
    theProgrammer = saved;
    EXPECT_TRUE(followsTheProcess);
    EXPECT_EQ(overSimulator, 1) << rec.AllText();
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), chip->Memory().begin() + 0x1F0));
    EXPECT_EQ(overIdle, 0);
}

TEST_F(SectorOps, RetryRunsUntilModuleZeroSucceeds)
{
    // `retries` is the total number of runs, not the number added to a first one: 3 allows three
    // runs. The first run takes place even with 0, so the last row fails after one run and its
    // 0x0F is never used.
    const struct {
        std::deque<uint8_t> script;
        int retries;
        size_t runs;
        bool error;
    } cases[] = {
        {{0x0F}, 3, 1, false},             // a first success ends it
        {{0x00, 0x00, 0x0F}, 3, 3, false}, // success on the last retry
        {{0x00, 0x00, 0x00}, 3, 3, true},  // the counter is used up
        {{0x00}, 1, 1, true},
        {{0x00, 0x0F}, 0, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.runs);
        // A failed row leaves its error in the global state, so the state is rebuilt before each
        // one.
        theSystemState.errorState = 0;
        SetOperationMasks();
        PublishOperationFlags();
        rec.Clear();
        scripted->addresses.clear();
        scripted->script = c.script;
        SetBoundAddress(0x40);
        scripted->RunWithRetry("Fuse", 1, c.retries, 1, 0x40);
        EXPECT_EQ(scripted->addresses.size(), c.runs);
        EXPECT_EQ(rec.Logged("Fuse error on Device Address 40h, Buffer Address 40h"), c.error) << rec.AllText();
        // Every attempt works on the same address, and it is still in place afterwards, whether
        // the run succeeded or not.
        EXPECT_EQ(BoundAddress(), 0x40u);
    }
}

// A pass of one sector over the whole range (a chip erase) shows the wait cursor and no
// dialog; a pass of several sectors shows the dialog.
TEST_F(SectorOps, AOneSectorPassShowsTheWaitCursorInsteadOfADialog)
{
    enginetest::WaitCursorWatch watch;
    scripted->sectorNormal = 0x4000;
    SetBoundAddress(0);
    progress.captions.clear();
    EXPECT_EQ(scripted->SectorNormalOperation("Erasing", 1, 0x3FFF, 0, 0, 0, 0, 0), 1) << rec.AllText();
    EXPECT_EQ(scripted->addresses.size(), 1u);
    EXPECT_EQ(watch.calls, (std::vector<bool>{true, false}));
    EXPECT_TRUE(progress.captions.empty());

    watch.calls.clear();
    scripted->sectorNormal = 0x1000;
    SetBoundAddress(0);
    EXPECT_EQ(scripted->SectorNormalOperation("Erasing", 1, 0x3FFF, 0, 0, 0, 0, 0), 1);
    EXPECT_TRUE(watch.calls.empty());
    EXPECT_EQ(progress.captions, std::vector<std::string>{"Erasing"});
}

TEST_F(SectorOps, ZeroSectorSizesFail)
{
    scripted->sectorNormal = 0;
    // A size of 0 would never move the address forward, so the pass is refused with 0 before any
    // kernel run.
    EXPECT_EQ(scripted->SectorNormalOperation("Erasing", 1, 0xFFF, 0, 0, 0, 0, 0), 0);
    EXPECT_TRUE(rec.Logged("sectorNormal set zero !"));
    scripted->sectorConfig = 0;
    EXPECT_EQ(scripted->SectorConfigOperation("UnProtect", 1, 0, 0, 0, 0, 0), 0);
    EXPECT_TRUE(rec.Logged("sectorConfig set zero !"));
    EXPECT_TRUE(scripted->addresses.empty());
    EXPECT_EQ(theSystemState.errorState, 1);
}

TEST_F(SectorOps, ReportTexts)
{
    const uint8_t device[] = {0x11, 0x22, 0x33};
    const uint8_t expected[] = {0x11, 0x22, 0xA3};
    struct Case {
        const char* what;
        std::function<void()> report;
        std::vector<std::string> lines;
    } cases[] = {
        {"mismatch",
         [&] { scripted->ReportMismatch("Verifying", device, expected, 3, 0x1F1, 0x1F1); },
         {"Verifying error on Device Address 1f3h, Buffer Address 1f3h", "Expect Data A3h", "Device Data 33h"}},
        {"mismatch address",
         [&] { scripted->ReportMismatchAddress("Verifying", device, expected, 3, 0, 0x1F1); },
         {"Verifying error on  Device Address 1f3h"}},
        {"equal bytes", [&] { scripted->ReportMismatch("Verifying", device, device, 3, 0, 0); }, {}},
        {"address",
         [&] { scripted->ReportAddressError("Erasing", 0, 0xABC000); },
         {"Erasing error on Device Address abc000h, Buffer Address abc000h"}},
        {"configuration",
         [&] { scripted->ReportAddressError("Verifying Configuration", 0, 0x10); },
         {"Verifying Configuration error"}},
        {"module",
         [&] { scripted->ReportModuleError("Programming", 0, 0); },
         {"Programming error on Module 0 Device Address 0h, Buffer Address 0h", "Expect Data 5Ah"}},
    };
    uint8_t first = 0x5A;
    theMainBuffer->Write(&first, 0, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        theSystemState.errorState = 0;
        SetOperationMasks();
        rec.Clear();
        c.report();
        std::vector<std::string> got;
        for (const auto& l : rec.lines)
            got.push_back(l.text);
        EXPECT_EQ(got, c.lines);
        for (const auto& l : rec.lines)
            EXPECT_EQ(l.level, 4);
        EXPECT_EQ(theSystemState.errorState, c.lines.empty() ? 0 : 1);
    }
}

} // namespace
