// The Microwire and I2C groups' commands end to end on the simulated programmer: what
// each sample EEPROM holds afterwards, the reports of a failing chip, and the refusals.
#include "ops_fixture.h"

#include "engine/groups/beep_group.h"
#include "engine/groups/bound_access.h"
#include "engine/groups/mcu_mem_group.h"
#include "engine/groups/operation_frame.h"

#include <algorithm>

using enginetest::GroupOnSimulator;

namespace {

constexpr uint32_t P_BLANK = 2, P_PROGRAM = 4, P_VERIFY = 8;

const char* const kEeproms[] = {"SIM93C46", "SIM93C66", "SIM24C02", "SIM24C16", "SIM24C256"};

class EepromOps : public GroupOnSimulator {
protected:
    // Bytes of a write page (I2C) or word (Microwire).
    uint64_t StepBytes() const { return microwire != nullptr ? 2 : static_cast<uint64_t>(*BoundKernel.page); }
    size_t Count(const std::string& traceLine) const
    {
        const auto& t = tracer.Trace();
        return static_cast<size_t>(std::count(t.begin(), t.end(), traceLine));
    }
    size_t CountContaining(const std::string& fragment) const
    {
        const auto& t = tracer.Trace();
        return static_cast<size_t>(
            std::count_if(t.begin(), t.end(), [&](const std::string& l) { return l.find(fragment) != l.npos; }));
    }
};

TEST_F(EepromOps, ProgramThenReadThroughTheChipsOwnMemory)
{
    for (const char* device : kEeproms) {
        SCOPED_TRACE(device);
        Load(device, 0x00); // old contents: an EEPROM is written over without erasing
        const auto data = FillBuffer(theMainBuffer->size);
        SetOptions(0, P_PROGRAM | P_VERIFY, 0);
        group->Program();
        EXPECT_TRUE(rec.Logged("Program completed !")) << rec.AllText();
        EXPECT_EQ(Image(), data);
        if (microwire != nullptr) {
            EXPECT_FALSE(microwire->WriteEnabled()); // the closing write disable
        }
        EXPECT_FALSE(sim.Socket().Powered());

        // Read into a cleared buffer.
        std::vector<uint8_t> cells(data.size());
        for (size_t i = 0; i < cells.size(); ++i)
            cells[i] = static_cast<uint8_t>(i * 13 + 7);
        SetImage(cells);
        std::vector<uint8_t> zeros(data.size(), 0);
        theMainBuffer->Write(zeros.data(), 0, static_cast<uint32_t>(zeros.size()));
        rec.Clear();
        group->Read();
        EXPECT_TRUE(rec.Logged("Read completed !")) << rec.AllText();
        std::vector<uint8_t> got(data.size());
        theMainBuffer->Read(got.data(), 0, static_cast<uint32_t>(got.size()));
        EXPECT_EQ(got, cells);
        ReleaseDeviceGroup();
        rec.Clear();
    }
}

TEST_F(EepromOps, VerifyReportsABitErrorWithItsFourLines)
{
    qv::sim::SimChipFaults flip;
    flip.readBitErrorEvery = 37; // the 37th byte read out: address 24h
    for (const char* device : kEeproms) {
        SCOPED_TRACE(device);
        Load(device, 0xFF, flip);
        const auto data = FillBuffer(theMainBuffer->size);
        SetImage(data);
        group->Verify();
        EXPECT_TRUE(rec.Logged("Verifying error on  Device Address 24h")) << rec.AllText();
        EXPECT_TRUE(rec.Logged("Verifying error on Device Address 24h, Buffer Address 24h"));
        EXPECT_TRUE(rec.Logged("Expect Data "));
        EXPECT_TRUE(rec.Logged("Device Data "));
        EXPECT_TRUE(rec.Logged("Verify error found !"));
        ReleaseDeviceGroup();
        rec.Clear();
    }
}

TEST_F(EepromOps, AChipThatNeverGetsReadyFailsAtItsAddress)
{
    qv::sim::SimChipFaults stuck;
    stuck.neverReady = true;
    for (const char* device : kEeproms) {
        SCOPED_TRACE(device);
        Load(device, 0x00, stuck);
        const auto data = FillBuffer(theMainBuffer->size);
        SetOptions(0, P_PROGRAM, 0);
        group->Program();
        // Microwire: the first word's cycle never ends. I2C: the second page is not
        // acknowledged.
        const uint64_t failed = microwire != nullptr ? 0 : StepBytes();
        const std::string at = HexText(failed);
        EXPECT_TRUE(rec.Logged("Programming error on Device Address " + at + "h, Buffer Address " + at + "h"))
            << rec.AllText();
        EXPECT_TRUE(rec.Logged("Program error found !"));
        EXPECT_FALSE(rec.Logged("Program completed !"));
        const auto image = Image();
        const uint64_t written = microwire != nullptr ? 2 : StepBytes();
        EXPECT_TRUE(std::equal(image.begin(), image.begin() + static_cast<ptrdiff_t>(written), data.begin()));
        EXPECT_TRUE(std::all_of(image.begin() + static_cast<ptrdiff_t>(written), image.end(),
                                [](uint8_t b) { return b == 0x00; }));
        ReleaseDeviceGroup();
        rec.Clear();
    }
}

TEST_F(EepromOps, StartAddressOffZeroTouchesOnlyItsWords)
{
    for (const char* device : {"SIM93C46", "SIM24C16"}) {
        SCOPED_TRACE(device);
        Load(device, 0x00);
        const auto data = FillBuffer(theMainBuffer->size);
        // Word 10h is buffer byte 20h on the 16-bit Microwire part; a page start on the I2C one.
        const uint64_t w = static_cast<uint64_t>(group->bytesPerWord);
        const uint64_t words = group->wordCount;
        SetRange(0x10, words - 1);
        SetOptions(0, P_PROGRAM | P_VERIFY, 0);
        group->Program();
        EXPECT_TRUE(rec.Logged("Program completed !")) << rec.AllText();
        const auto image = Image();
        EXPECT_TRUE(std::all_of(image.begin(), image.begin() + static_cast<ptrdiff_t>(0x10 * w),
                                [](uint8_t b) { return b == 0x00; }));
        EXPECT_TRUE(std::equal(image.begin() + static_cast<ptrdiff_t>(0x10 * w), image.end(),
                               data.begin() + static_cast<ptrdiff_t>(0x10 * w)));
        ReleaseDeviceGroup();
        rec.Clear();
    }
}

TEST_F(EepromOps, AbortStopsAfterTheStepAndNamesTheAddress)
{
    const struct {
        const char* device;
        const char* line;
        uint64_t written;
    } cases[] = {
        {"SIM93C46", "User Break Address 3h", 6},     // three words
        {"SIM24C16", "User Break Address 30h", 0x30}, // three pages
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        Load(c.device, 0x00);
        const auto data = FillBuffer(theMainBuffer->size);
        SetOptions(0, P_PROGRAM, 0);
        progress.abortAfter = 3;
        progress.chunks = 0;
        group->Program();
        EXPECT_TRUE(rec.Logged(c.line)) << rec.AllText();
        EXPECT_TRUE(rec.Logged("Program Aborted !"));
        const auto image = Image();
        EXPECT_TRUE(std::equal(image.begin(), image.begin() + static_cast<ptrdiff_t>(c.written), data.begin()));
        EXPECT_TRUE(std::all_of(image.begin() + static_cast<ptrdiff_t>(c.written), image.end(),
                                [](uint8_t b) { return b == 0x00; }));
        ReleaseDeviceGroup();
        rec.Clear();
    }
}

TEST_F(EepromOps, TransfersAsTheBusesCarryThem)
{
    // Microwire: with "Blank Check" and a blank buffer no word is written, and the write
    // disable (d + 2 bits) still closes the pass.
    Load("SIM93C46", 0xFF);
    std::vector<uint8_t> blank(theMainBuffer->size, 0xFF);
    theMainBuffer->Write(blank.data(), 0, static_cast<uint32_t>(blank.size()));
    SetOptions(0, P_BLANK | P_PROGRAM, 0);
    tracer.SetTracing(true);
    group->Program();
    EXPECT_TRUE(rec.Logged("Program completed !")) << rec.AllText();
    EXPECT_EQ(CountContaining("ctl=25 "), 0u); // a word write: 7 + 16 + 2 bits
    EXPECT_GE(CountContaining("ctl=9 "), 1u);  // write disable: 7 + 2 bits
    tracer.SetTracing(false);
    ReleaseDeviceGroup();

    // I2C: one page transfer per page, with the block bits in the control byte.
    for (const auto& c : {std::pair<const char*, const char*>{"SIM24C16", "I2C_JGHGH 2 16 1x16"},
                          {"SIM24C256", "I2C_JGHGH 3 64 1x64"}}) {
        SCOPED_TRACE(c.first);
        Load(c.first, 0x00);
        const auto data = FillBuffer(theMainBuffer->size);
        SetOptions(0, P_PROGRAM, 0);
        tracer.ClearTrace();
        tracer.SetTracing(true);
        group->Program();
        tracer.SetTracing(false);
        EXPECT_EQ(Count(c.second), theMainBuffer->size / static_cast<uint64_t>(*BoundKernel.page)) << rec.AllText();
        EXPECT_EQ(Image(), data);
        ReleaseDeviceGroup();
    }
}

TEST_F(EepromOps, FailuresAreNeverReportedAsSuccess)
{
    // An I2C device without its write time or page size refuses to program.
    for (const char* missing : {"_VAR_tW", "_VAR_Page"}) {
        SCOPED_TRACE(missing);
        Load("SIM24C16", 0x00);
        FillBuffer(theMainBuffer->size);
        if (std::string(missing) == "_VAR_tW")
            dynamic_cast<TMCUMemGroup*>(group)->writeTime = nullptr;
        else
            BoundKernel.page = nullptr;
        SetOptions(0, P_PROGRAM, 0);
        group->Program();
        EXPECT_TRUE(rec.Logged(std::string("Programming: the device defines no ") + missing + " !")) << rec.AllText();
        EXPECT_TRUE(rec.Logged("Program error found !"));
        const auto image = Image();
        EXPECT_TRUE(std::all_of(image.begin(), image.end(), [](uint8_t b) { return b == 0x00; }));
        ReleaseDeviceGroup();
        rec.Clear();
    }
    // A Microwire device without its bit counts refuses to move data.
    Load("SIM93C46", 0x00);
    dynamic_cast<TBEEPGroup*>(group)->commandBits = nullptr;
    group->Read();
    EXPECT_TRUE(rec.Logged("Reading: the device defines no _VAR_cmdCnt or _VAR_dataCnt !")) << rec.AllText();
    EXPECT_TRUE(rec.Logged("Read error found !"));
    ReleaseDeviceGroup();
    rec.Clear();
    // A control byte the I2C read does not know reads nothing and fails.
    Load("SIM24C16", 0x00);
    theSystemState.errorState = 0; // the worker runs here without its command's frame
    SetOperationMasks();
    PublishOperationFlags();
    group->SelectOperation(1, 0, 0);
    ASSERT_EQ(group->PowerOn(), 1);
    group->buffers[TMemGroup::OpCode]->bytes[0] = 0x50;
    EXPECT_EQ(group->ReadRange(), 0);
    EXPECT_TRUE(rec.Logged("Unknown I2C read control byte 0x50 !")) << rec.AllText();
    group->PowerOff();
    ReleaseDeviceGroup();
    rec.Clear();
    // An empty socket: Microwire reads ones and verify says where; I2C reads nothing and
    // verify compares nothing, so no device data is shown.
    for (const char* device : {"SIM93C46", "SIM24C16"}) {
        SCOPED_TRACE(device);
        Load(device, 0xFF);
        FillBuffer(theMainBuffer->size);
        sim.Socket().Seat(nullptr);
        const bool i2cBus = i2c != nullptr;
        group->Verify();
        EXPECT_TRUE(rec.Logged("Verify error found !")) << rec.AllText();
        EXPECT_FALSE(rec.Logged("Verify completed !"));
        EXPECT_EQ(rec.Logged("Device Data FFh"), !i2cBus);
        ReleaseDeviceGroup();
        rec.Clear();
    }
}

} // namespace
