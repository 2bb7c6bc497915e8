// Loading a device definition into a kernel, and the kernel's ownership of its tables.
#include "core/system_state.h"
#include "devlib/config_state.h"
#include "devlib/dev_records.h"
#include "devlib/fam_code.h"
#include "devlib/kernel.h"
#include "devlib/name_records.h"
#include "devlib/wave_pin.h"
#include "tests/devlib/record_fixture.h"
#include "tests/support/message_recorder.h"

#include <gtest/gtest.h>

using namespace devtest;

namespace {

// Writes a small device definition to an in-memory resource file, loads it into a kernel and
// checks what the kernel then holds. FileParts describes a definition that loads, and most tests
// change a field or two before writing it. LoadFrom reads the kernel, gives it the definition and
// starts the load, which follows the stored ids to the pin, family and wave records and calls the
// two stubs. Counters, hooks, the current file and the system state are global, so the fixture
// resets them around each test.
int placed = 0;
// Function numbers in the order the loader handed them over.
std::vector<int> compiled;
// Only counts the call and reports success, so no pin list is filled in.
int PlaceStub(TKernel&, const TPinCode&) { return ++placed, 1; }
// Stores each row byte as one program word, so the row {13} becomes the program {13}. It indexes
// the table without a check of its own, so the loader has to refuse a bad function number before
// calling it.
int CompileStub(TKernel& k, int16_t number, const uint8_t* row, uint32_t length, uint16_t raw)
{
    compiled.push_back(number);
    k.tables.functions[static_cast<size_t>(number)].program.assign(row, row + length);
    k.tables.functions[static_cast<size_t>(number)].rawFlag = raw;
    return 1;
}

// Every id and index here fits the header's counts: slot 3 of 4, pin list 0 of 3, logical pin 7 of
// 8 and function 5 of 6. A change to a count must keep that true, or the good case stops loading.
struct FileParts {
    TKernel kernel;
    TMemDev dev;
    TPinCode pins;
    TFamCode code;
    TWaveCode wave;
    // These choose which records are written, so a link can be left without its target.
    bool withPins = true, withCode = true, withWave = true, pinsAsWave = false;
    FileParts()
    {
        kernel.header.familyVariableCount = 4;
        kernel.header.bufferVariableCount = 3;
        kernel.header.pinListCount = 3;
        kernel.header.pinMapSize = 8;
        kernel.header.kernelFunctionCount = 6;
        // A recognisable fill shows later whether the load touched these bytes.
        std::memset(kernel.header.unused, 0x5A, sizeof kernel.header.unused);
        // Ids become signed in the record key, so 0x8000 is stored under Mffff8000.
        dev.familyCodeId = 0x8000;
        dev.pinCodeId = 1;
        pins.socketPins = 8;
        pins.groups = {{0, {3, 7}}};
        pins.map = {{7, 2, 0}};
        // Function 5 takes its program from row 0x1A, which is the record W1a.
        code.waves = {{5, 0x1A, nullptr}};
        code.varRecords = {FamVarRecord::Voltage(3, 1, 3300, 0, 0)};
        code.blockFlag = 1;
        code.block.capabilityFlags = 0x1E01;
        code.configSetId = 10276;
        wave.row = {13};
    }
    std::unique_ptr<TResourceFile> Write()
    {
        return MakeResourceFile([&](TResourceFileWriter& w) {
            w.Put("Kernel", &kernel);
            w.Put("D0", &dev);
            // The key exists but holds an object of another class, which the loader must treat
            // like a missing record.
            if (withPins)
                w.Put("P1", pinsAsWave ? static_cast<TStreamable*>(&wave) : &pins);
            if (withCode)
                w.Put("Mffff8000", &code);
            if (withWave)
                w.Put("W1a", &wave);
        });
    }
};

class Load : public ::testing::Test {
protected:
    // The hooks must be in place before a load, and the configuration id starts at 0 so that a
    // value found later came from the load.
    void SetUp() override
    {
        placed = 0;
        compiled.clear();
        InstallKernelLoadHooks({PlaceStub, CompileStub});
        theSystemState.configSetId = 0;
    }
    // The file belonged to the test body and is already destroyed here, so the global pointer to
    // it has to be dropped.
    void TearDown() override
    {
        InstallKernelLoadHooks({});
        ClearMappedConfiguration();
        SetCurrentDeviceDataFile(nullptr);
    }
    // Reads the kernel and the definition and loads it; the kernel holds the definition.
    int LoadFrom(TResourceFile& file, std::unique_ptr<TKernel>& kernel)
    {
        // These checks are EXPECT because ASSERT needs a function that returns void.
        kernel.reset(file.GetAs<TKernel>("Kernel"));
        EXPECT_NE(kernel, nullptr);
        TDev* dev = file.GetAs<TDev>("D0");
        EXPECT_NE(dev, nullptr);
        kernel->HoldDevice(dev);
        // LoadLinked takes no arguments and finds its file through this global, so the file has to
        // be set first.
        SetCurrentDeviceDataFile(&file);
        return dev->LoadLinked();
    }
    qvtest::MessageRecorder rec;
};

TEST_F(Load, FillsTheKernelAndMapsTheConfiguration)
{
    FileParts parts;
    auto file = parts.Write();
    std::unique_ptr<TKernel> kernel;
    ASSERT_EQ(LoadFrom(*file, kernel), 1) << rec.AllText();
    EXPECT_EQ(CurrentKernel(), kernel.get());
    const KernelTables& t = kernel->tables;
    ASSERT_EQ(t.bufferVariables.size(), 3u);
    // One flag for each of the three buffer variables, all set after a load.
    EXPECT_EQ(t.clearFlags, (std::vector<uint8_t>{1, 1, 1}));
    EXPECT_EQ(placed, 1);
    EXPECT_EQ(compiled, std::vector<int>{5});
    EXPECT_EQ(t.functions[5].program, (std::vector<uint16_t>{13}));
    ASSERT_NE(t.familyVariables[3], nullptr);
    EXPECT_EQ(t.familyVariables[3]->value, 132);
    // Slots that no record names stay null.
    EXPECT_EQ(t.familyVariables[0], nullptr);
    // The family's block replaced the kernel's; the first 26 bytes stay the record's.
    EXPECT_EQ(kernel->header.setup.capabilityFlags, 0x1E01u);
    EXPECT_EQ(kernel->header.unused[15], 0x5A);
    EXPECT_EQ(theSystemState.configSetId, 10276);
    EXPECT_EQ(theSystemState.configIsOptionSet, 0);
    ASSERT_NE(theConfigState, nullptr);
    EXPECT_EQ(theConfigState->optionChecked[0], 0x20u);
    kernel.reset(); // frees the definition, its records and the state of the current kernel
    EXPECT_EQ(theConfigState, nullptr);
    EXPECT_EQ(CurrentKernel(), nullptr);
}

TEST_F(Load, LoadingAgainLeavesNoReferenceToTheOldFamilyCode)
{
    FileParts parts;
    auto file = parts.Write();
    std::unique_ptr<TKernel> kernel;
    ASSERT_EQ(LoadFrom(*file, kernel), 1);
    ASSERT_NE(kernel->tables.familyVariables[3], nullptr);
    // The same definition loaded from a file whose variable stands at another slot.
    FileParts moved;
    // With the variable in slot 1 instead of 3, a pointer left in slot 3 would refer to family
    // code that has been replaced.
    moved.code.varRecords[0].slot = 1;
    auto other = moved.Write();
    TDev* dev = kernel->Device();
    // This form is given its file and kernel and does not rely on the current ones.
    ASSERT_EQ(dev->LoadLinkedFrom(*other, *kernel), 1) << rec.AllText();
    EXPECT_EQ(kernel->tables.familyVariables[3], nullptr);
    ASSERT_NE(kernel->tables.familyVariables[1], nullptr);
    // The table only borrows the variable; the family code owns it.
    EXPECT_EQ(kernel->tables.familyVariables[1], dev->famCode->vars[0].get());
}

TEST_F(Load, EachKernelOwnsItsTables)
{
    FileParts parts;
    auto file = parts.Write();
    std::unique_ptr<TKernel> first(file->GetAs<TKernel>("Kernel"));
    std::unique_ptr<TKernel> second(file->GetAs<TKernel>("Kernel"));
    ASSERT_TRUE(first && second);
    // Reading a kernel makes it the current one, so the second read wins.
    EXPECT_EQ(CurrentKernel(), second.get());
    first.reset(); // not current: frees its own tables only
    EXPECT_EQ(CurrentKernel(), second.get());
    EXPECT_EQ(second->tables.pinMap.size(), 8u);
    second.reset();
    EXPECT_EQ(CurrentKernel(), nullptr);
}

TEST_F(Load, BrokenLinksFailInOrder)
{
    // Each change breaks one link of a set that would otherwise load, so the message can be tied
    // to it. The index cases use the first value outside: list 3 of 3, pin 8 of 8, slot 4 of 4 and
    // function 6 of 6. 0xFFFF reads as -1, which an upper limit alone would let through.
    struct Case {
        const char* what;
        void (*change)(FileParts&);
        const char* message;
    } cases[] = {
        {"missing pin code", [](FileParts& p) { p.withPins = false; }, "Device record P1 not found"},
        {"pin code of another class", [](FileParts& p) { p.pinsAsWave = true; }, "Device record P1 not found"},
        {"missing family code", [](FileParts& p) { p.withCode = false; }, "Device record Mffff8000 not found"},
        {"missing row", [](FileParts& p) { p.withWave = false; }, "Device record W1a not found"},
        {"pin list outside", [](FileParts& p) { p.pins.groups[0].listNumber = 3; }, "Pin list 3"},
        {"logical pin outside", [](FileParts& p) { p.pins.map[0].logicalPin = 8; }, "Logical pin 8"},
        {"slot outside", [](FileParts& p) { p.code.varRecords[0].slot = 4; }, "Family variable slot 4"},
        {"bad timing unit", [](FileParts& p) { p.code.varRecords[0] = FamVarRecord::Timing(0, 1, 7, 1); },
         "no valid value"},
        {"function outside", [](FileParts& p) { p.code.waves[0].functionNumber = 6; }, "Kernel function 6"},
        {"negative function", [](FileParts& p) { p.code.waves[0].functionNumber = 0xFFFF; }, "Kernel function -1"},
    };
    for (const Case& c : cases) {
        rec.Clear();
        FileParts parts;
        c.change(parts);
        auto file = parts.Write();
        std::unique_ptr<TKernel> kernel;
        EXPECT_EQ(LoadFrom(*file, kernel), 0) << c.what;
        EXPECT_TRUE(rec.Boxed(c.message)) << c.what << ": " << rec.AllText();
        // A failed load must leave no variable pointers behind, even when it failed at a late
        // step.
        for (TFamVar* v : kernel->tables.familyVariables)
            EXPECT_EQ(v, nullptr) << c.what;
    }
}

TEST_F(Load, WithoutBlockOrConfigurationTheKernelKeepsItsOwn)
{
    FileParts parts;
    parts.code.blockFlag = 0;
    parts.code.configSetId = 0;
    // Differs from the 0x1E01 in the family's block, so the test can tell which of the two was
    // kept.
    parts.kernel.header.setup.capabilityFlags = 0x200;
    // A definition without a configuration must write 0 over this, or the old device's set would
    // be mapped again.
    theSystemState.configSetId = 111; // left from an earlier device
    auto file = parts.Write();
    std::unique_ptr<TKernel> kernel;
    ASSERT_EQ(LoadFrom(*file, kernel), 1);
    EXPECT_EQ(kernel->header.setup.capabilityFlags, 0x200u);
    EXPECT_EQ(theSystemState.configSetId, 0);
    EXPECT_EQ(theConfigState, nullptr);
    EXPECT_TRUE(rec.boxes.empty()) << rec.AllText();
}

TEST_F(Load, NoFileOrKernelIsRefused)
{
    TDev dev;
    // Neither a file nor a holding kernel is present, and the load must report this instead of
    // reading through null.
    SetCurrentDeviceDataFile(nullptr);
    EXPECT_EQ(dev.LoadLinked(), 0);
    EXPECT_FALSE(rec.boxes.empty());
}

} // namespace
