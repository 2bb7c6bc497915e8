// Loading a device data file into a device-operation group: the sample 25-series family
// from the sample library, the load's failures, and the release of the group.
#include "engine/groups/device_group.h"
#include "core/system_state.h"
#include "buffer/buffer.h"
#include "buffer/file_io_param.h"
#include "buffer/file_utils.h"
#include "devlib/config_state.h"
#include "devlib/kernel.h"
#include "devlib/name_records.h"
#include "engine/device_notes.h"
#include "engine/groups/device_loader.h"
#include "engine/groups/group_sheets.h"
#include "engine/groups/mem_group.h"
#include "engine/kernel_load.h"
#include "engine/rcode_interpreter.h"
#include "streams/pstream.h"
#include "streams/resource_file.h"
#include "streams/resource_writer.h"
#include "tests/support/message_recorder.h"
#include "library_copy_fixture.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

// Builds the record that LoadDeviceGroup reads. The kind picks the data file, as
// FailedLoadsKeepThePreviousGroup shows: kind 0 meets the version 549 file, kind 100 needs
// GAB____.rez, and kind 5 has no row and falls back to a default file.
DeviceSelection Selection(const char* device, uint16_t kind, uint16_t definitionId, int32_t note = 0)
{
    // The braces zero the fields that are not set below. snprintf cuts a long name to the array
    // and still ends it with a null.
    DeviceSelection s{};
    std::snprintf(s.vendorName, sizeof s.vendorName, "%s", "Sample Flash Co");
    std::snprintf(s.deviceName, sizeof s.deviceName, "%s", device);
    s.kernelKind = kind;
    s.definitionId = definitionId;
    s.noteIndex = note;
    return s;
}

// A resource file holding one "Version" record (under `key`).
void WriteVersionFile(const fs::path& path, uint16_t version, const char* key = "Version")
{
    // A failing ASSERT_ returns from this helper alone, and the macro compiles here because the
    // function is void. Finish follows the last Put and comes before Close.
    ofpstream os(path.c_str());
    TResourceFileWriter w(os);
    TVersion v;
    v.version = version;
    ASSERT_EQ(w.Put(key, &v), 1);
    ASSERT_EQ(w.Finish(), 1);
    ASSERT_EQ(os.Close(), 1);
}

// Gives a test two directories: good holds the sample family files and one bare version file, bad
// holds files that break the version rule. A test starts in good and calls UseDir(bad) when it
// needs loads to fail. The group, the buffer and the bound kernel are globals, so the checks read
// them directly after a load.
class DeviceGroupLoad : public LibraryCopyTest {
protected:
    void SetUp() override
    {
        // A fatal failure inside a helper ends just the helper; this wrapper makes it end SetUp
        // too.
        ASSERT_NO_FATAL_FAILURE(SetUpLibraryCopy("qv_groups_"));
        ASSERT_TRUE(fs::exists(library / "GAA____.rez")) << "build the sample_library target first";
        good = root / "good";
        bad = root / "bad";
        fs::create_directories(good);
        fs::create_directories(bad);
        CopyLibraryFiles(good, {"GAA____.rez", "GAB____.rez", "GAC____.rez"});
        // 550 is the version that loads accept. In bad, GAA____.rez is one lower, and GAAA___.rez
        // has the right number under another key, so a lookup of "Version" finds nothing.
        WriteVersionFile(good / "GAN____.rez", 550);
        WriteVersionFile(bad / "GAA____.rez", 549);
        WriteVersionFile(bad / "GAAA___.rez", 550, "NoVersion");
        UseDir(good);
        // Preset to 1 so that a later 0 proves the load cleared it, and a later 1 proves a failed
        // load left it alone.
        theSystemState.noDeviceData = 1;
    }

    // Null both when there is no group and when the group is of another class, so a test that
    // asserts on it checks the two at once.
    TMemGroup* Group() { return dynamic_cast<TMemGroup*>(theDeviceGroup); }

    // Value of a defined name in the sample family file.
    int16_t DefinedValue(const char* name)
    {
        // Opens the family file a second time, apart from the loader, so the expected numbers come
        // from the file itself and not from what the group bound.
        TResourceFile file(new fpstream((good / "GAA____.rez").c_str(), 0));
        // Declared after file, so the collection is disposed of before the file closes. The
        // captureless lambda converts to the function pointer type, and unique_ptr does not call
        // it for a null result.
        std::unique_ptr<TDNCol, void (*)(TDNCol*)> names(file.GetAs<TDNCol>("DefineName"),
                                                         [](TDNCol* c) { DisposeObject(c); });
        const TDN* dn = names ? names->Find(name) : nullptr;
        // -1 stands for a missing name, and it is also what an unbound function number holds.
        // Comparing the two alone could pass on -1 == -1.
        return dn != nullptr ? static_cast<int16_t>(dn->value) : int16_t(-1);
    }

    // gtest makes a new fixture object for each test, so the recorder starts empty; tests with
    // several steps clear it themselves.
    qvtest::MessageRecorder rec;
    fs::path good, bad;
};

TEST_F(DeviceGroupLoad, SampleSpiFlashBuildsAMemoryGroup)
{
    DeviceSelection sel = Selection("SIM25F020", 0, 0);
    ASSERT_EQ(LoadDeviceGroup(sel), 1) << rec.AllText();
    TMemGroup* g = Group();
    ASSERT_NE(g, nullptr) << rec.AllText();
    EXPECT_EQ(theSystemState.noDeviceData, 0);

    // The seven bits add up to 0x7E01, and the comparison is exact: an extra capability fails the
    // test as much as a missing one.
    EXPECT_EQ(g->CapabilityFlags(), 0x1u | 0x200 | 0x400 | 0x800 | 0x1000 | 0x2000 | 0x4000);
    EXPECT_EQ(g->wordCount, 256u * 1024);
    EXPECT_EQ(g->bytesPerWord, 1);
    EXPECT_EQ(g->blankValue, 1);
    EXPECT_EQ(g->socketPins, 8);

    // Buffer: the device's size, checksum range over all of it, attached to the kernel.
    ASSERT_NE(theMainBuffer, nullptr);
    EXPECT_EQ(theMainBuffer->size, 256u * 1024);
    // An address comparison: the buffer refers to the range inside the group, so a change to the
    // group's range is seen by the buffer without copying.
    EXPECT_EQ(theMainBuffer->range, &g->checksumRange);
    EXPECT_EQ(g->checksumRange.from, 0u);
    EXPECT_EQ(g->checksumRange.to, 256u * 1024 - 1);
    EXPECT_EQ(g->checksumRange.options, 2u);
    EXPECT_EQ(KernelDataBuffer(), theMainBuffer);
    EXPECT_EQ(g->fileParam->bufferSize, 256u * 1024);
    EXPECT_EQ(g->fileParam->clearMode, 1);

    // Uniform 4 KiB sectors: no table. Options span the device.
    EXPECT_EQ(g->sectorNormal, 4096u);
    EXPECT_TRUE(g->normalTable.empty());
    // Numbers 1 and 3 are inclusive ends and number 4 is a size. For 256 KiB the ends are 0x3FFFF
    // and the size is 0x40000.
    EXPECT_EQ(g->RangeNumber(0), 0u);
    EXPECT_EQ(g->RangeNumber(1), 256u * 1024 - 1);
    EXPECT_EQ(g->RangeNumber(3), 256u * 1024 - 1);
    EXPECT_EQ(g->RangeNumber(4), 256u * 1024);
    EXPECT_EQ(*g->insertionTimer, 5u);
    // The limits in this global table follow the loaded device: an end address may not pass the
    // last byte, and a Buffer Size may not be smaller than the device.
    EXPECT_EQ(OperationNumericEntries[1].maximum, 256u * 1024 - 1);
    EXPECT_EQ(OperationNumericEntries[4].minimum, 256u * 1024);

    // Bound names: functions by the data file's numbers, variables by reference.
    // clang-format off
    const struct { int16_t bound; const char* name; } functions[] = {
        {KernelFunctionNumbers.POWERON, "_FUN_POWERON"},   {KernelFunctionNumbers.POWEROFF, "_FUN_POWEROFF"},
        {KernelFunctionNumbers.DEVINIT, "_FUN_DEVINIT"},   {KernelFunctionNumbers.DEVRESET, "_FUN_DEVRESET"},
        {KernelFunctionNumbers.ERASE, "_FUN_ERASE"},       {KernelFunctionNumbers.PROTECT, "_FUN_PROTECT"},
    };
    // clang-format on
    for (const auto& f : functions) {
        // Needed before the comparison, because DefinedValue returns -1 for a name it cannot find
        // and an unbound number is -1 as well.
        EXPECT_GE(f.bound, 0) << f.name;
        EXPECT_EQ(f.bound, DefinedValue(f.name)) << f.name;
        EXPECT_EQ(KernelFunctionExists(f.bound), 1) << f.name;
    }
    // The bound variables are pointers, so each is checked for null before it is read.
    ASSERT_NE(BoundKernel.page, nullptr);
    EXPECT_EQ(*BoundKernel.page, 256);
    ASSERT_NE(BoundKernel.vcc, nullptr);
    EXPECT_EQ(*BoundKernel.vcc, 3300);
    EXPECT_NE(BoundKernel.mode, nullptr);
    EXPECT_NE(g->buffers[TMemGroup::SpiRDID], nullptr);

    // The sample family defines every name the group binds; those of other families'
    // functions name no function.
    EXPECT_TRUE(rec.boxes.empty()) << rec.AllText();
    // This -1 came without a message box, unlike the unknown name looked up at the end of the
    // test.
    EXPECT_EQ(KernelFunctionNumbers.DNLDPROGVER, -1);
    // The range workers move the data; the family binds no function that would only
    // stand in for them, and no no-op unlock.
    for (int16_t unbound : {KernelFunctionNumbers.READ, KernelFunctionNumbers.PROG, KernelFunctionNumbers.VERIFY,
                            KernelFunctionNumbers.UNLOCK})
        EXPECT_EQ(KernelFunctionExists(unbound), 0);
    // A name that is not defined: one box, bound to nothing.
    EXPECT_EQ(g->LookupDefineName("_FUN_NOSUCH"), -1);
    EXPECT_TRUE(rec.Boxed("The internal defined name '_FUN_NOSUCH' doesn't exist !"));
}

// The log pane is emptied right before the group names its device.
TEST_F(DeviceGroupLoad, BuildingAGroupEmptiesTheLogPaneFirst)
{
    DeviceSelection sel = Selection("SIM25F020", 0, 0);
    ASSERT_EQ(LoadDeviceGroup(sel), 1) << rec.AllText();
    // The line count serves as "not found", which the ASSERT_LT below catches. The loop does not
    // stop at a match, so the last one wins.
    size_t named = rec.lines.size();
    for (size_t i = 0; i < rec.lines.size(); ++i)
        if (rec.lines[i].text == "Sample Flash Co SIM25F020")
            named = i;
    ASSERT_LT(named, rec.lines.size()) << rec.AllText();
    ASSERT_FALSE(rec.flushedAt.empty());
    // A flush is recorded as the number of lines logged before it, which is the index of the next
    // line. Equality therefore means nothing was logged between the flush and the device name.
    EXPECT_EQ(rec.flushedAt.back(), named);
}

TEST_F(DeviceGroupLoad, SelectOperationWritesTheModeVariables)
{
    DeviceSelection sel = Selection("SIM25F020", 0, 0);
    ASSERT_EQ(LoadDeviceGroup(sel), 1);
    ASSERT_NE(Group(), nullptr);
    // A nonzero byte is planted first; otherwise the 0 expected afterwards would not show that the
    // call cleared the data.
    BoundKernel.dataIn->bytes[0] = 0x5A;
    // The address needs 37 bits, so a path that kept 32 would deliver 0x3456789A and fail below.
    theDeviceGroup->SelectOperation(-2, 1, 0x123456789AULL);
    EXPECT_EQ(BoundKernel.dataIn->bytes[0], 0); // cleared
    uint64_t address = 0, size = 0;
    uint32_t mode = 0;
    // The variables are raw byte arrays; memcpy reads them as integers without relying on their
    // alignment.
    std::memcpy(&address, BoundKernel.address->bytes, 8);
    std::memcpy(&size, BoundKernel.chipSize->bytes, 8);
    std::memcpy(&mode, BoundKernel.mode->bytes, 4);
    EXPECT_EQ(address, 0x123456789AULL);
    EXPECT_EQ(size, 256u * 1024);
    // -2 stored in four bytes, in two's complement.
    EXPECT_EQ(mode, 0xFFFFFFFEu);
}

// Ends are inclusive, so it is end + 1 that must lie on a boundary: 256 for the program range,
// 4096 for the erase range. 0x1FFF + 1 = 0x2000 passes, 0x1FFE + 1 does not; 0xFF + 1 = 0x100
// passes, 0xFE + 1 does not. The last two rows have a start above the end, first in the program
// range and then in the erase range.
TEST_F(DeviceGroupLoad, OperationRangeFollowsSectorsAndPages)
{
    DeviceSelection sel = Selection("SIM25F020", 0, 0);
    ASSERT_EQ(LoadDeviceGroup(sel), 1);
    TMemGroup* g = Group();
    ASSERT_NE(g, nullptr);
    // clang-format off
    const struct { uint64_t start, end, startErase, endErase; bool valid; } cases[] = {
        {0, 0x3FFFF, 0x1000, 0x1FFF, true},
        {0, 0x3FFFF, 0x1000, 0x1FFE, false}, // erase end off a sector boundary
        {0, 0xFF, 0, 0xFFF, true},
        {0, 0xFE, 0, 0xFFF, false},          // end off a page boundary
        {0x100, 0x100, 0, 0xFFF, false},     // start equal to end
        {0x200, 0x100, 0, 0xFFF, false},
        {0, 0xFF, 0x2000, 0x0FFF, false},
    };
    // clang-format on
    for (const auto& c : cases) {
        *g->RangeNumbers[0] = c.start;
        *g->RangeNumbers[1] = c.end;
        *g->RangeNumbers[2] = c.startErase;
        *g->RangeNumbers[3] = c.endErase;
        // The four numbers were written through the group's own pointers, so the check sees them
        // at once, with no reload or apply step.
        EXPECT_EQ(g->OperationRangeValid(), c.valid ? 1 : 0)
            << std::hex << c.start << " " << c.end << " " << c.startErase << " " << c.endErase;
    }
}

TEST_F(DeviceGroupLoad, SecondLoadReplacesGroupAndResizesBuffer)
{
    DeviceSelection first = Selection("SIM25F020", 0, 0);
    ASSERT_EQ(LoadDeviceGroup(first), 1);
    ASSERT_NE(Group(), nullptr);
    DeviceSelection second = Selection("SIM25F160", 0, 4);
    ASSERT_EQ(LoadDeviceGroup(second), 1);
    ASSERT_NE(Group(), nullptr) << rec.AllText();
    // The group keeps the address of the caller's record, not a copy, so the record has to stay
    // alive while the group uses it.
    EXPECT_EQ(Group()->selection, &second);
    // 2048 KiB, eight times the first device. The checksum range must grow with it, or a checksum
    // would cover just the first 256 KiB.
    EXPECT_EQ(theMainBuffer->size, 2048u * 1024);
    EXPECT_EQ(Group()->checksumRange.to, 2048u * 1024 - 1);
    // The kernel's data pointer has to match the current buffer after the swap, whichever object
    // that now is.
    EXPECT_EQ(KernelDataBuffer(), theMainBuffer);
}

TEST_F(DeviceGroupLoad, FailedLoadsKeepThePreviousGroup)
{
    DeviceSelection sel = Selection("SIM25F020", 0, 0);
    ASSERT_EQ(LoadDeviceGroup(sel), 1);
    // Taken before the failing loads. Comparing pointers later shows that the group was kept, not
    // released and built again.
    TProgramableDevGroup* before = theDeviceGroup;
    TBuffer* buffer = theMainBuffer;
    ASSERT_NE(before, nullptr);

    UseDir(bad);
    // clang-format off
    const struct { uint16_t kind; const char* box; } cases[] = {
        {0, "Data file version unmatched !"},      // version 549
        {10, "Data file version unmatched !"},     // no "Version" record
        {5, "Cannot not open file : "},            // no row: the default file, missing
        {100, "Cannot not open file : "},          // GAB____.rez missing here
    };
    // clang-format on
    for (const auto& c : cases) {
        // Cleared for each case so that exactly one box can be demanded from each load.
        rec.Clear();
        DeviceSelection other = Selection("Other", c.kind, 0);
        EXPECT_EQ(LoadDeviceGroup(other), 0);
        ASSERT_EQ(rec.boxes.size(), 1u) << rec.AllText();
        EXPECT_NE(rec.boxes[0].text.find(c.box), std::string::npos) << rec.boxes[0].text;
        EXPECT_EQ(theDeviceGroup, before);
        EXPECT_EQ(theMainBuffer, buffer);
        // The kernel of the earlier device must also stay loaded and bound; a group without its
        // functions could not run a command.
        EXPECT_EQ(KernelFunctionExists(KernelFunctionNumbers.POWERON), 1);
    }
    rec.Clear();
    // The loop matched just the start of the message. This repeats kind 5 to check the full path,
    // which shows that the default file is sought in the current library directory.
    DeviceSelection dummy = Selection("Other", 5, 0);
    LoadDeviceGroup(dummy);
    EXPECT_TRUE(rec.Boxed("Cannot not open file : " + (bad / "Dummy__.rez").string() + " !")) << rec.AllText();
}

TEST_F(DeviceGroupLoad, KindWithoutGroupClassLeavesNoGroup)
{
    DeviceSelection sel = Selection("SIM25F020", 0, 0);
    ASSERT_EQ(LoadDeviceGroup(sel), 1);
    // The first load set this to 0, so it is raised again to let the second load prove that it
    // clears it.
    theSystemState.noDeviceData = 1;
    DeviceSelection other = Selection("Other", 1300, 0);
    // The result is 1 although no group exists: it reports that the data file was accepted. A
    // caller has to look at theDeviceGroup as well. The earlier group and its buffer are gone by
    // then.
    EXPECT_EQ(LoadDeviceGroup(other), 1);
    EXPECT_EQ(theDeviceGroup, nullptr);
    EXPECT_EQ(theMainBuffer, nullptr);
    EXPECT_EQ(theSystemState.noDeviceData, 0);
    // Refused with a box, never a device whose commands silently do nothing.
    EXPECT_TRUE(rec.Boxed("The device Sample Flash Co Other has no device operations")) << rec.AllText();
}

TEST_F(DeviceGroupLoad, DeviceThatCannotLoadLeavesNoHalfMadeGroup)
{
    // The family file is valid but this device cannot be loaded from it. The definition id 0x123
    // shows up in the box as hex digits, "D123".
    DeviceSelection missing = Selection("SIM25F999", 0, 0x123);
    EXPECT_EQ(LoadDeviceGroup(missing), 1);
    EXPECT_TRUE(rec.Boxed("D123")) << rec.AllText();
    EXPECT_EQ(theDeviceGroup, nullptr);
    EXPECT_EQ(theMainBuffer, nullptr);
    EXPECT_EQ(CurrentKernel(), nullptr);
    // Still 1, in contrast to a kind without a group class, although both loads return 1.
    EXPECT_EQ(theSystemState.noDeviceData, 1);
}

TEST_F(DeviceGroupLoad, NoteIsShownAsText)
{
    DeviceSelection sel = Selection("SIM25F020", 0, 0, 1);
    ASSERT_EQ(LoadDeviceGroup(sel), 1);
    ASSERT_FALSE(rec.boxes.empty());
    // Note index 1 yields text 13, so the index is resolved first and does not address the text
    // table directly. back() is used because other boxes may come before the note.
    EXPECT_EQ(rec.boxes.back().text, DeviceNoteText(13));
    rec.Clear();
    // An index far past the notes must not stop the load. Having no box passes here too; a box
    // that does appear has to say that something doesn't exist.
    DeviceSelection past = Selection("SIM25F020", 0, 0, 5000);
    ASSERT_EQ(LoadDeviceGroup(past), 1);
    for (const auto& b : rec.boxes)
        EXPECT_NE(b.text.find("doesn't exist"), std::string::npos) << b.text;
}

TEST_F(DeviceGroupLoad, ReleaseFreesEverything)
{
    DeviceSelection sel = Selection("SIM25F020", 0, 0);
    ASSERT_EQ(LoadDeviceGroup(sel), 1);
    ASSERT_NE(theDeviceGroup, nullptr);
    ASSERT_NE(theConfigState, nullptr); // the sample family maps a configuration set
    // One call has to undo the whole load. Bound pointers such as mode return to null and function
    // numbers to -1, so that nothing refers to the kernel that was released.
    ReleaseDeviceGroup();
    EXPECT_EQ(theDeviceGroup, nullptr);
    EXPECT_EQ(theMainBuffer, nullptr);
    EXPECT_EQ(CurrentKernel(), nullptr);
    EXPECT_EQ(theConfigState, nullptr);
    EXPECT_EQ(theConfigDescriptor, nullptr);
    EXPECT_EQ(KernelDataBuffer(), nullptr);
    EXPECT_EQ(BoundKernel.mode, nullptr);
    EXPECT_EQ(KernelFunctionNumbers.POWERON, -1);
    ReleaseDeviceGroup(); // nothing left: harmless
}

TEST_F(DeviceGroupLoad, BufferImageAndNamedFileReachTheBuffer)
{
    DeviceSelection sel = Selection("SIM25F020", 0, 0);
    ASSERT_EQ(LoadDeviceGroup(sel), 1);
    TMemGroup* g = Group();
    ASSERT_NE(g, nullptr);
    // The word count in hex, 0x40000, then the word width in bits: one byte per word gives 8.
    EXPECT_EQ(g->SizeText(), "40000hX8");

    // A binary file loaded by name (no dialog) lands at address 0.
    const fs::path data = root / "data.bin";
    {
        std::FILE* f = std::fopen(data.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        const uint8_t bytes[4] = {0x11, 0x22, 0x33, 0x44};
        std::fwrite(bytes, 1, 4, f);
        // Closing flushes the four bytes to disk before the loader opens the file by name.
        std::fclose(f);
    }
    rec.Clear();
    ASSERT_EQ(g->LoadNamedFileToBuffer(theMainBuffer, g->fileParam, data.c_str(), 0), 1) << rec.AllText();
    uint8_t back[4] = {};
    ASSERT_EQ(theMainBuffer->Read(back, 0, 4), 4u);
    EXPECT_EQ(back[2], 0x33);
    EXPECT_STREQ(g->fileName, data.c_str());
    // The load refreshes the group's stored checksum; it would otherwise still describe the blank
    // buffer.
    EXPECT_EQ(g->checksum, theMainBuffer->Checksum());
    EXPECT_TRUE(rec.Logged("File CheckSum = ")) << rec.AllText();
    EXPECT_EQ(g->fileIO, nullptr);

    // The project image: Buffer Size bytes out, and back in after the buffer changed.
    std::FILE* image = std::tmpfile();
    ASSERT_NE(image, nullptr);
    g->SaveBufferToStream(image);
    // The position after writing equals the number of bytes written, here the Buffer Size option
    // of 0x40000.
    EXPECT_EQ(std::ftell(image), 256 * 1024);
    const uint8_t zero = 0;
    // Overwrites just address 2, so the 0x33 read at the end can come from nowhere but the image.
    theMainBuffer->Write(&zero, 2, 1);
    // The stream stands at its end after the save, and C requires a repositioning call between
    // writing and reading the same stream.
    std::rewind(image);
    g->LoadBufferFromStream(image);
    std::fclose(image);
    ASSERT_EQ(theMainBuffer->Read(back, 0, 4), 4u);
    EXPECT_EQ(back[2], 0x33);
}

// A project image that cannot be written leaves the write's own reason in errno for the
// project writer, whatever the device view's repaint did to errno afterwards.
TEST_F(DeviceGroupLoad, AFailedImageWriteKeepsItsReason)
{
    DeviceSelection sel = Selection("SIM25F020", 0, 0);
    ASSERT_EQ(LoadDeviceGroup(sel), 1);
    const GroupSheets previous = CurrentGroupSheets();
    GroupSheets sheets = previous;
    // Plays a repaint that disturbs errno after the write has failed. ENOSPC survives only if the
    // save keeps the value across this callback.
    sheets.deviceViewChanged = [](int) { errno = EAGAIN; };
    SetGroupSheets(sheets);
    // On Linux this device opens normally and fails writes with ENOSPC once stdio hands the data
    // over.
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    errno = 0;
    EXPECT_EQ(Group()->SaveBufferToStream(full), 0);
    // Checked before fclose, which may set errno itself.
    EXPECT_EQ(errno, ENOSPC);
    std::fclose(full);
    SetGroupSheets(previous);
}

TEST_F(DeviceGroupLoad, ChecksumIsTheBuffersAfterAPickAndAfterAFailedLoad)
{
    DeviceSelection sel = Selection("SIM25F020", 0, 0);
    ASSERT_EQ(LoadDeviceGroup(sel), 1);
    TMemGroup* g = Group();
    ASSERT_NE(g, nullptr);
    // A plain sum of bytes: 262144 * 255 = 66846720.
    EXPECT_EQ(g->checksum, 256u * 1024 * 0xFF); // blank: all 0xFF

    // An Intel HEX file whose second record is bad: the first one stays in the buffer.
    const fs::path data = root / "bad.hex";
    {
        std::FILE* f = std::fopen(data.c_str(), "w");
        ASSERT_NE(f, nullptr);
        // The first record sums to 0xAE, and its check byte 0x52 brings that to 0x100. The second
        // sums to 0x1C2 and would need 0x3E, so its 0xFF makes it bad.
        std::fputs(":040000001122334452\n:0400040055667788FF\n:00000001FF\n", f);
        std::fclose(f);
    }
    g->fileParam->fileFormat = 2;
    rec.Clear();
    // The load reports failure yet has already changed the buffer. With just the first record in,
    // four bytes of 0xFF (1020) become 0x11 + 0x22 + 0x33 + 0x44 (170), so the checksum drops by
    // 850.
    EXPECT_EQ(g->LoadNamedFileToBuffer(theMainBuffer, g->fileParam, data.c_str(), 0), 0) << rec.AllText();
    uint8_t first = 0;
    ASSERT_EQ(theMainBuffer->Read(&first, 0, 1), 1u);
    EXPECT_EQ(first, 0x11) << rec.AllText();
    EXPECT_EQ(g->checksum, theMainBuffer->Checksum());
    EXPECT_NE(g->checksum, 256u * 1024 * 0xFF);
}

TEST_F(DeviceGroupLoad, ProjectStateRoundTripAndForeignOptionsRefused)
{
    DeviceSelection sel = Selection("SIM25F020", 0, 0);
    ASSERT_EQ(LoadDeviceGroup(sel), 1);
    TMemGroup* g = Group();
    ASSERT_NE(g, nullptr);
    ConfigState options{}, config{};
    FileIOParam param{};
    VariableRecord records[16];
    *g->RangeNumbers[4] = 0x80000;
    g->SaveProjectState(options, config, param, records, nullptr);
    // The Buffer Size option is saved in two places, the file parameters and the option numbers,
    // and both must carry the new value.
    EXPECT_EQ(param.bufferSize, 0x80000u);
    EXPECT_EQ(options.numbers[4], 0x80000u);
    // Low byte first: 3300 is 0x0CE4, so byte 12 is 0xE4 and byte 13 is 0x0C. The shift binds
    // tighter than the bitwise or.
    EXPECT_EQ(records[0].bytes[12] | records[0].bytes[13] << 8, 3300); // VCC raw value

    ConfigState foreign = options;
    // Flipping one bit guarantees a difference whatever the saved value was. A mismatch in
    // optionItems is enough for the state to be refused.
    foreign.optionItems[1] ^= 1;
    options.numbers[0] = 0x100;
    EXPECT_EQ(g->LoadProjectState(foreign, config, param, 0, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(g->RangeNumber(0), 0u);
    EXPECT_EQ(g->LoadProjectState(options, config, param, 0, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(g->RangeNumber(0), 0x100u);
}

TEST_F(DeviceGroupLoad, OptionsPageReturnsUntilTheRangeIsValid)
{
    DeviceSelection sel = Selection("SIM25F020", 0, 0);
    ASSERT_EQ(LoadDeviceGroup(sel), 1);
    TMemGroup* g = Group();
    ASSERT_NE(g, nullptr);
    // Counts how often the page opens. Calls 1 and 2 leave a bad start address and call 3 a good
    // one, giving three pages and two boxes.
    int shown = 0;
    GroupSheets sheets;
    sheets.editOptionsPage = [&](QWidget*, const ConfigDescriptor* d, ConfigState* state, const char* caption) {
        EXPECT_EQ(d, &OperationOptionDescriptor);
        EXPECT_STREQ(caption, "Device Operation Option");
        ++shown;
        state->numbers[0] = shown < 3 ? 0x1234 : 0x1200; // 0x1234 is off a 256-word page
        state->numbers[1] = 0x12FF;
        state->choices[3] = 1;
        // Reports the page as accepted, so the group goes on to test the range.
        return 1;
    };
    SetGroupSheets(sheets);
    g->EditOperationOptions(nullptr);
    // The callback refers to locals of this test, so it is taken out of the global sheets before
    // they go away.
    SetGroupSheets(GroupSheets{});
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(std::count_if(rec.boxes.begin(), rec.boxes.end(),
                            [](const qvtest::ShownBox& b) {
                                return b.text == "Illegal range of address setting ! Retry again !";
                            }),
              2);
    // The accepted start address also becomes the place where the buffer editor opens, and choice
    // 3 reaches the system state as the insertion timer switch.
    EXPECT_EQ(g->editorOffset, 0x1200u);
    EXPECT_EQ(theSystemState.insertionTimerSwitch, 1);
}

TEST_F(DeviceGroupLoad, EndStepPublishesTheErrorState)
{
    DeviceSelection sel = Selection("SIM25F020", 0, 0);
    ASSERT_EQ(LoadDeviceGroup(sel), 1);
    ASSERT_NE(theDeviceGroup, nullptr);
    // A nonzero state counts as an error, but state 3 is not a failure: error and failed differ in
    // that row alone.
    const struct {
        uint8_t errorState;
        int32_t error, failed;
    } cases[] = {
        {0, 0, 0},
        {1, 1, 1},
        {2, 1, 1},
        {3, 1, 0},
    };
    for (const auto& c : cases) {
        theSystemState.errorState = c.errorState;
        theDeviceGroup->EndStep("Read", nullptr);
        EXPECT_EQ(operationError, c.error) << int(c.errorState);
        EXPECT_EQ(operationFailed, c.failed) << int(c.errorState);
    }
    theSystemState.errorState = 3;
}

TEST_F(DeviceGroupLoad, BufferEditorKeepsItsPageAndGetsTheEditorSize)
{
    DeviceSelection sel = Selection("SIM25F020", 0, 0);
    ASSERT_EQ(LoadDeviceGroup(sel), 1);
    TMemGroup* g = Group();
    ASSERT_NE(g, nullptr);
    ASSERT_NE(theMainBuffer, nullptr);
    const uint64_t bufferSize = theMainBuffer->size;
    g->editorOffset = 0x1200;
    uint64_t shownSize = 0, shownOffset = 0;
    GroupSheets sheets;
    // The offset is passed by reference and works both ways: it tells the editor where to open and
    // brings back where it closed.
    sheets.editBuffer = [&](uint64_t& offset, uint8_t, ChecksumRange* range, uint64_t size) {
        EXPECT_EQ(range, &g->checksumRange);
        shownOffset = offset;
        offset = 0x3450; // the page the editor closed on
        shownSize = size;
    };
    SetGroupSheets(sheets);
    g->EditBuffer();
    EXPECT_EQ(shownOffset, 0x1200u);
    EXPECT_EQ(g->editorOffset, 0x3450u);
    // The editor gets the smaller of the Buffer Size option and the real buffer, so it cannot show
    // addresses that have no storage.
    EXPECT_EQ(shownSize, std::min(g->RangeNumber(4), bufferSize));
    // A Buffer Size option beyond the buffer (not applied yet): the buffer's size.
    *g->RangeNumbers[4] = bufferSize + 0x100000000ull;
    g->EditBuffer();
    EXPECT_EQ(shownSize, bufferSize);
    *g->RangeNumbers[4] = 0x100;
    g->EditBuffer();
    // The third opening still starts at 0x3450, the page the callback left, and not at the 0x1200
    // set at the top.
    EXPECT_EQ(shownOffset, 0x3450u);
    EXPECT_EQ(shownSize, 0x100u);
    SetGroupSheets(GroupSheets{});
}

} // namespace
