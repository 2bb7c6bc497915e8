// Every kernel kind the sample library names builds its group with what that group
// binds; address-table devices that cannot be walked are refused at load.
#include "core/system_state.h"
#include "buffer/buffer.h"
#include "buffer/file_utils.h"
#include "engine/groups/addtab_group.h"
#include "engine/groups/beep_group.h"
#include "engine/groups/device_loader.h"
#include "engine/groups/mcu_mem_group.h"
#include "engine/kernel_load.h"
#include "engine/rcode_interpreter.h"
#include "tests/support/message_recorder.h"
#include "library_copy_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Loads devices from a private copy of the sample library and checks which group class each kernel
// kind yields, what that group binds, which ranges it accepts and which devices are refused. SetUp
// builds the directory and points the loader at it; Load then fills the selection and hands back
// the global device group. The group, main buffer, bound kernel and system state are globals, so
// tests that load several devices in turn call ReleaseDeviceGroup after each successful load.
class GroupKinds : public LibraryCopyTest {
protected:
    void SetUp() override
    {
        // A fatal failure inside a helper returns only from that helper; the wrapper stops SetUp
        // too, so nothing is copied into a directory that was not made.
        ASSERT_NO_FATAL_FAILURE(SetUpLibraryCopy("qv_kinds_"));
        CopyLibraryFiles(root, {"GAA____.rez", "GAB____.rez", "GAC____.rez", "GAD____.rez", "GAE____.rez"});
        // The A variants of each family, and an SPI flash family where an address table is due.
        const struct {
            const char* from;
            const char* to;
        } copies[] = {{"GAB____", "GABA___"}, {"GAC____", "GACA___"}, {"GAD____", "GADA___"}, {"GAA____", "GAEA___"}};
        for (const auto& c : copies)
            fs::copy_file(root / (std::string(c.from) + ".rez"), root / (std::string(c.to) + ".rez"),
                          fs::copy_options::overwrite_existing);
        UseDir(root);
    }
    // Loads a device of the sample library by its kind and definition.
    TProgramableDevGroup* Load(const char* device, uint16_t kind, uint16_t definition = 0)
    {
        // Starts from an empty selection so that no field of an earlier Load carries over.
        selection = DeviceSelection{};
        std::snprintf(selection.vendorName, sizeof selection.vendorName, "%s", "Sample Co");
        std::snprintf(selection.deviceName, sizeof selection.deviceName, "%s", device);
        selection.kernelKind = kind;
        selection.definitionId = definition;
        // The loader returns 1 for refused devices as well: the refusal tests pass through here
        // and still get a null group. Judge a refusal by the returned pointer and noDeviceData,
        // not by this value.
        EXPECT_EQ(LoadDeviceGroup(selection), 1);
        return theDeviceGroup;
    }

    qvtest::MessageRecorder rec;
    DeviceSelection selection{};
};

TEST_F(GroupKinds, EverySampleKindBuildsItsGroup)
{
    // The words column counts units of width bytes, so 64 words of width 2 make a 128-byte buffer.
    // For the address-table rows it is the table's whole length, for example 200000h bytes of
    // array plus a 40h-byte area.
    const struct Case {
        const char* device;
        uint16_t kind, definition;
        const char* group;
        uint64_t words;
        int16_t width;
    } cases[] = {
        {"SIM93C46", 100, 0, "Microwire", 64, 2},
        {"SIM93C66", 110, 1, "Microwire", 256, 2},
        {"SIM24C16", 200, 1, "I2C", 2048, 1},
        {"SIM24C256", 210, 2, "I2C", 32768, 1},
        {"SIM25F160S", 300, 0, "SPI table", 0x200040, 1},
        {"SIM25F160S", 310, 0, "SPI table", 0x200040, 1},
        {"SIM24C64D", 400, 0, "I2C table", 0x2020, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " kind " + std::to_string(c.kind));
        // Drops the previous row's messages, so a box found below belongs to this load.
        rec.Clear();
        TProgramableDevGroup* g = Load(c.device, c.kind, c.definition);
        ASSERT_NE(g, nullptr) << rec.AllText();
        EXPECT_TRUE(rec.boxes.empty()) << rec.AllText();
        const std::string group = c.group;
        if (group == "Microwire") {
            auto* m = dynamic_cast<TBEEPGroup*>(g);
            ASSERT_NE(m, nullptr);
            ASSERT_NE(m->commandBits, nullptr);
            ASSERT_NE(m->dataBits, nullptr);
            ASSERT_NE(m->writeTime, nullptr);
            // Chip address bits + 1: 6 + 1 for the 64-word part, 8 + 1 for the 256-word one.
            EXPECT_EQ(*m->commandBits, c.words == 64 ? 7 : 9);
            EXPECT_EQ(*m->dataBits, 16);
        } else if (group == "I2C") {
            auto* m = dynamic_cast<TMCUMemGroup*>(g);
            ASSERT_NE(m, nullptr);
            ASSERT_NE(m->writeTime, nullptr);
            EXPECT_EQ(*m->writeTime, 100);
        } else {
            auto* t = dynamic_cast<TAddTabMemGroup*>(g);
            ASSERT_NE(t, nullptr);
            // An I2C table group passes both casts and an SPI table group only the first, so this
            // comparison is what tells the two apart.
            EXPECT_EQ(dynamic_cast<TAddTabMCUGroup*>(g) != nullptr, group == "I2C table");
            ASSERT_NE(t->table, nullptr);
            // Comparing bytes with words holds because these rows have width 1.
            EXPECT_EQ(t->table->TotalBytes(), c.words);
            EXPECT_NE(t->bufAddress, nullptr);
            EXPECT_NE(t->sysPage, nullptr);
            // Loading alone leaves the read function selected, before any SelectOperation call.
            EXPECT_EQ(KernelFunctionNumbers.current, KernelFunctionNumbers.READ);
            EXPECT_EQ(KernelFunctionExists(KernelFunctionNumbers.READ), 1);
        }
        auto* m = dynamic_cast<TMemGroup*>(g);
        EXPECT_EQ(m->wordCount, c.words);
        EXPECT_EQ(m->bytesPerWord, c.width);
        // rfind from position 0 can match only at the start of the name, so only the SIM25 rows
        // expect the flag.
        EXPECT_EQ(theMainBuffer->size, c.words * static_cast<uint64_t>(c.width));
        // The EEPROMs offer no erase their kernel could not do.
        EXPECT_EQ((g->CapabilityFlags() & 0x4000) != 0, std::string(c.device).rfind("SIM25", 0) == 0);
        // The ranges set by the load itself must already pass, since nothing has changed them yet.
        EXPECT_EQ(m->OperationRangeValid(), 1);
        ReleaseDeviceGroup();
    }
}

TEST_F(GroupKinds, ReleaseLeavesNoBindingOfTheLastDevice)
{
    TBEEPGroup* m = dynamic_cast<TBEEPGroup*>(Load("SIM93C46", 100));
    ASSERT_NE(m, nullptr);
    // ReleaseDevice unbinds but keeps the group object, so its pointers can still be inspected;
    // ReleaseDeviceGroup comes only after these checks.
    m->ReleaseDevice();
    EXPECT_EQ(m->commandBits, nullptr);
    EXPECT_EQ(m->dataBits, nullptr);
    EXPECT_EQ(m->writeTime, nullptr);
    EXPECT_EQ(BoundKernel.address, nullptr);
    ReleaseDeviceGroup();
    TAddTabMemGroup* t = dynamic_cast<TAddTabMemGroup*>(Load("SIM25F160S", 300));
    ASSERT_NE(t, nullptr);
    t->ReleaseDevice();
    EXPECT_EQ(t->table, nullptr);
    EXPECT_EQ(t->bufAddress, nullptr);
    EXPECT_EQ(KernelFunctionNumbers.current, -1);
}

TEST_F(GroupKinds, AnAddressTableDeviceWithoutATableIsRefused)
{
    // Kind 410 here opens the SPI flash family: its definition is a plain memory device.
    EXPECT_EQ(Load("SIM25F020", 410), nullptr);
    EXPECT_TRUE(rec.Boxed("the device definition has no address table")) << rec.AllText();
    EXPECT_EQ(theMainBuffer, nullptr);
    EXPECT_EQ(theSystemState.noDeviceData, 1);
}

// Rewrites the write-time record in the copied family file and expects the load to fail with the
// matching line. Each row uses a different file, and the A variant was copied during SetUp, so one
// row's patch cannot affect another.
TEST_F(GroupKinds, ANegativeWriteTimeRefusesTheDevice)
{
    // The write time stored as a constant of -5 (a timing record cannot hold a sign).
    const struct Case {
        const char* device;
        uint16_t kind, definition;
        const char* file;
        uint8_t slot, count;
        const char* line;
    } cases[] = {
        {"SIM93C46", 100, 0, "GAB____", 4, 50, "The device cannot be loaded: _VAR_tWP is negative (-5) !"},
        {"SIM93C66", 110, 1, "GABA___", 4, 50, "The device cannot be loaded: _VAR_tWP is negative (-5) !"},
        {"SIM24C16", 200, 1, "GAC____", 5, 100, "The device cannot be loaded: _VAR_tW is negative (-5) !"},
        {"SIM24C64D", 400, 0, "GAE____", 5, 100, "The device cannot be loaded: _VAR_tW is negative (-5) !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        const fs::path path = root / (std::string(c.file) + ".rez");
        std::string bytes;
        {
            // Binary mode here and on writing keeps the record bytes free of newline translation.
            std::FILE* f = std::fopen(path.c_str(), "rb");
            ASSERT_NE(f, nullptr);
            char buf[4096];
            for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
                bytes.append(buf, n);
            std::fclose(f);
        }
        // Built from a character list because the record contains zero bytes, at which a plain C
        // string would end. The slot and count must match the sample file exactly or the search
        // finds nothing.
        const std::string timing = {1, 0, static_cast<char>(c.slot),  0, 1, 0, 0, 0,
                                    1, 0, static_cast<char>(c.count), 0};
        // The last four bytes are -5 as a little-endian 32-bit value, FFFFFFFBh. Both patterns are
        // 12 bytes long, so the replacement shifts nothing else in the file.
        const std::string negative = {2, 0, static_cast<char>(c.slot), 0, 1, 0, 0, 0, '\xFB', '\xFF', '\xFF', '\xFF'};
        size_t patched = 0;
        // Replaces every match. The search resumes one byte further on, and the count shows
        // whether the pattern was there at all.
        for (size_t at = bytes.find(timing); at != std::string::npos; at = bytes.find(timing, at + 1), ++patched)
            bytes.replace(at, timing.size(), negative);
        // Without a match the file would be unchanged and the device would load normally, so stop
        // here rather than fail later with a misleading message.
        ASSERT_GT(patched, 0u);
        {
            std::FILE* f = std::fopen(path.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
            // Closing flushes the patched bytes to disk before the loader opens the file.
            std::fclose(f);
        }
        rec.Clear();
        EXPECT_EQ(Load(c.device, c.kind, c.definition), nullptr);
        EXPECT_TRUE(rec.Logged(c.line)) << rec.AllText();
        EXPECT_EQ(theSystemState.noDeviceData, 1);
    }
}

TEST_F(GroupKinds, AddressTableOperationsPickTheirKernelFunction)
{
    // The load must come before the table below, which copies the function numbers of the loaded
    // device.
    ASSERT_NE(Load("SIM25F160S", 300), nullptr);
    // A reference, so f.current in the loop shows the value after each SelectOperation.
    const KernelFunctionNumberSet& f = KernelFunctionNumbers;
    const struct {
        int16_t code, function;
    } cases[] = {
        {0, f.BLKCHK}, {1, f.READ}, {2, f.PROG}, {3, f.READ}, {4, f.VERIFY}, {7, f.ERASE}, {14, f.UNLOCK}, {8, f.READ},
    };
    // Each row expecting READ follows one that names another function, so a code that left the
    // selection untouched would show up. Code 8 comes after UNLOCK for that reason.
    for (const auto& c : cases) {
        theDeviceGroup->SelectOperation(c.code, 0, 0);
        EXPECT_EQ(f.current, c.function) << c.code;
    }
}

// Ends are inclusive, so the last valid address of the 200040h-byte layout is 20003Fh. A start
// must lie on a page of its segment and an end just before one: 20001Fh fails because 200020h is
// not a multiple of 40h. Each refused row breaks one bound and keeps the other range legal, so the
// refusal can be pinned to that bound.
TEST_F(GroupKinds, AddressTableRangesFollowTheSegments)
{
    auto* g = dynamic_cast<TAddTabMemGroup*>(Load("SIM25F160S", 300));
    ASSERT_NE(g, nullptr);
    // clang-format off
    const struct { uint64_t start, end, startErase, endErase; bool valid; } cases[] = {
        {0, 0x20003F, 0, 0x20003F, true},            // the whole device: pages and sectors by segment
        {0x200000, 0x20003F, 0x200000, 0x20003F, true}, // the security area alone
        {0x1FFF00, 0x20001F, 0, 0x1FFFFF, false},     // ends off the area's 64-byte page
        {0x200010, 0x20003F, 0, 0xFFF, false},        // starts off it
        {0x100, 0x1FFFFF, 0x1000, 0x1FFF, true},
        {0x80, 0x1FFFFF, 0, 0xFFF, false},            // off a 256-byte page of the array
        {0, 0x20003F, 0, 0x200010, false},            // erase ends inside the area
        {0, 0x200040, 0, 0xFFF, false},               // past the layout
    };
    // clang-format on
    for (const auto& c : cases) {
        *g->RangeNumbers[0] = c.start;
        *g->RangeNumbers[1] = c.end;
        *g->RangeNumbers[2] = c.startErase;
        *g->RangeNumbers[3] = c.endErase;
        // All four range numbers are rewritten before this call, so no row inherits a bound from
        // the one before.
        EXPECT_EQ(g->OperationRangeValid(), c.valid ? 1 : 0)
            << std::hex << c.start << " " << c.end << " " << c.startErase << " " << c.endErase;
    }
}

} // namespace
