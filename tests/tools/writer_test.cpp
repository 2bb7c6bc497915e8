// The library writers: what they refuse, and the sample library read back.
#include "devlib/catalogue.h"
#include "devlib/dev_records.h"
#include "devlib/fam_code.h"
#include "devlib/name_records.h"
#include "devlib/registration.h"
#include "streams/pstream.h"
#include "streams/resource_file.h"
#include "tests/support/message_recorder.h"
#include "tools/family_writer.h"
#include "tools/library_writer.h"
#include "tools/sample_library.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

TEST(LibraryWriter, RefusesWhatWouldNotReadBack)
{
    qvtest::MessageRecorder rec;
    DeviceLibraryWriter w;
    EXPECT_EQ(w.AddVendor("ABCDEFGHIJKLMNOPQRSTUV"), 0); // 22 characters
    EXPECT_EQ(w.AddVendor(""), 0);
    EXPECT_EQ(w.AddVendor("ACME"), 1);
    EXPECT_EQ(w.AddVendor("ACME"), 0);
    TDevice d;
    std::strcpy(d.name, "ABCDEFGHIJKLMNOPQRSTUVWXYZ1"); // 27: fits
    EXPECT_EQ(w.AddDevice("ACME", d), 1);
    std::strcpy(d.name, "ABCDEFGHIJKLMNOPQRSTUVWXYZ12");
    EXPECT_EQ(w.AddDevice("ACME", d), 0);
    std::strcpy(d.name, "X");
    EXPECT_EQ(w.AddDevice("NOBODY", d), 0);
    d.deviceType = 3;
    EXPECT_EQ(w.AddDevice("ACME", d), 0);
    d.deviceType = 0;
    d.noteIndex = 182;
    EXPECT_EQ(w.AddDevice("ACME", d), 0);
}

TEST(FamilyWriter, RefusesIndexesOutsideTheKernel)
{
    qvtest::MessageRecorder rec;
    auto build = [](auto change) {
        FamilyFileWriter w;
        w.Header().familyVariableCount = 1;
        w.Header().kernelFunctionCount = 1;
        w.Header().pinListCount = 1;
        w.Header().pinMapSize = 1;
        auto pins = std::make_unique<TPinCode>();
        pins->groups = {{0, {1}}};
        pins->map = {{0, 1, 0}};
        auto code = std::make_unique<TFamCode>();
        code->waves = {{0, 0, nullptr}};
        code->varRecords = {FamVarRecord::Constant(0, 0, 1)};
        auto dev = std::make_unique<TMemDev>();
        change(w, *pins, *code, *dev);
        w.AddPinCode(0, std::move(pins));
        w.AddFamilyCode(0, std::move(code));
        w.AddDevice(0, std::move(dev));
        w.AddWave(0, 0, {13});
        return w.Validate();
    };
    EXPECT_EQ(build([](FamilyFileWriter&, TPinCode&, TFamCode&, TMemDev&) {}), 1);
    EXPECT_EQ(build([](FamilyFileWriter&, TPinCode& p, TFamCode&, TMemDev&) { p.groups[0].listNumber = 1; }), 0);
    EXPECT_EQ(build([](FamilyFileWriter&, TPinCode& p, TFamCode&, TMemDev&) { p.map[0].logicalPin = 1; }), 0);
    EXPECT_EQ(build([](FamilyFileWriter&, TPinCode&, TFamCode& c, TMemDev&) { c.waves[0].functionNumber = 1; }), 0);
    EXPECT_EQ(build([](FamilyFileWriter&, TPinCode&, TFamCode& c, TMemDev&) { c.waves[0].waveId = 9; }), 0);
    EXPECT_EQ(build([](FamilyFileWriter&, TPinCode&, TFamCode& c, TMemDev&) { c.varRecords[0].slot = 1; }), 0);
    EXPECT_EQ(build([](FamilyFileWriter&, TPinCode&, TFamCode&, TMemDev& d) { d.dataWidth = 0; }), 0);
    EXPECT_EQ(
        build([](FamilyFileWriter& w, TPinCode&, TFamCode&, TMemDev&) { w.SetVariableNames({"ABCDEFGHIJKLMNO"}); }), 0);
    FamilyFileWriter w;
    EXPECT_EQ(w.AddDefinedName(std::string(50, 'N'), 0), 0);
    EXPECT_EQ(w.AddDefinedName("_FUN_READ", 0), 1);
    EXPECT_EQ(w.AddDefinedName("_FUN_READ", 1), 0);
    EXPECT_EQ(w.AddWave(0, 0, std::vector<uint8_t>(kMaxWaveRowBytes + 1)), 0);
}

TEST(FamilyFileNames, BaseNameByKernelKind)
{
    const struct {
        int16_t kind;
        const char* base;
    } rows[] = {
        {0, "GAA____"},     {10, "GAAA___"},    {100, "GAB____"},   {110, "GABA___"},   {200, "GAC____"},
        {210, "GACA___"},   {300, "GAD____"},   {310, "GADA___"},   {400, "GAE____"},   {410, "GAEA___"},
        {1300, "GAN____"},  {1310, "GANA___"},  {1400, "GAO____"},  {1410, "GAOA___"},  {1600, "GAQ____"},
        {1610, "GAQA___"},  {2600, "GBA____"},  {2610, "GBAA___"},  {2700, "GBB____"},  {2810, "GBCA___"},
        {19000, "GTA____"}, {19010, "GTAA___"}, {19100, "GTB____"}, {19110, "GTBA___"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(FamilyFileName(row.kind), std::string(row.base) + ".rez") << row.kind;
    for (int16_t other : {int16_t(5), int16_t(2800), int16_t(-1), int16_t(32000)})
        EXPECT_EQ(FamilyFileName(other), "Dummy__.rez") << other;
}

TEST(SampleLibrary, ReadsBackThroughTheCatalogue)
{
    qvtest::MessageRecorder rec;
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qv_sample_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ASSERT_EQ(WriteSampleLibrary(dir.string()), 1);
    RegisterDevlibStreamables();
    {
        TResourceFile lib(new fpstream((dir / "devR720.rez").c_str(), 0));
        ASSERT_TRUE(lib.HasHeader());
        // The index is in byte order.
        TResourceCollection* index = lib.Index();
        for (int i = 1; i < index->GetCount(); ++i)
            EXPECT_LT(ByteOrderCompare(static_cast<ResourceIndexEntry*>(index->At(i - 1))->key,
                                       static_cast<ResourceIndexEntry*>(index->At(i))->key),
                      0);
        SetCurrentDeviceLibrary(&lib);
        TVendorCollection* all = lib.GetAs<TVendorCollection>("AllDevice");
        ASSERT_NE(all, nullptr);
        ASSERT_GE(all->GetCount(), 2);
        SetDeviceSearchText("");
        DeviceTypeFilter = 0;
        int devices = 0;
        for (int v = 0; v < all->GetCount(); ++v) {
            ASSERT_TRUE(all->Vendor(v)->FilterDevices()) << all->Vendor(v)->name;
            devices += all->Vendor(v)->devices.GetCount();
        }
        EXPECT_EQ(devices, 17);
        SetDeviceSearchText("SIM25F08");
        int index80 = -1;
        ASSERT_TRUE(all->Vendor(0)->FindDevice(2, index80));
        EXPECT_STREQ(all->Vendor(0)->devices.Device(index80)->name, "SIM25F080");
        // The simulated programmer's default chip: JEDEC ID 5A 40 12 as the 9F check
        // compares it, definition 0 of the SPI flash family.
        SetDeviceSearchText("SIM25F020");
        int index20 = -1;
        ASSERT_TRUE(all->Vendor(0)->FindDevice(2, index20));
        const TDevice* chip = all->Vendor(0)->devices.Device(index20);
        EXPECT_EQ(chip->kernelKind, 0);
        EXPECT_EQ(chip->definitionId, 0);
        EXPECT_EQ(chip->deviceType, 1);
        EXPECT_EQ(chip->manufacturerCode, 0x405A);
        EXPECT_EQ(chip->deviceCode, 0x12);
        for (const char* eeprom : {"SIM93C46", "SIM24C16"}) {
            SetDeviceSearchText(eeprom);
            int at = -1;
            EXPECT_TRUE(all->Vendor(1)->FindDevice(2, at)) << eeprom;
        }
        DisposeObject(all);
        ResetVendorRegistry();
        SetCurrentDeviceLibrary(nullptr);
    }
    for (const char* name : {"GAA____.rez", "GAB____.rez", "GAC____.rez", "GAD____.rez", "GAE____.rez"}) {
        TResourceFile f(new fpstream((dir / name).c_str(), 0));
        std::unique_ptr<TVersion> v(f.GetAs<TVersion>("Version"));
        ASSERT_NE(v, nullptr) << name;
        EXPECT_EQ(v->version, 550);
        for (const char* key : {"Kernel", "VarName", "BVarName", "DefineName", "D0", "P0", "M0", "W0"}) {
            TStreamable* r = f.Get(key);
            EXPECT_NE(r, nullptr) << name << " " << key;
            DisposeStreamable(r);
        }
    }
    {
        // D0 of the SPI flash family is the 2 Mbit part, 8 bits wide.
        TResourceFile f(new fpstream((dir / "GAA____.rez").c_str(), 0));
        std::unique_ptr<TMemDev> d0(f.GetAs<TMemDev>("D0"));
        ASSERT_NE(d0, nullptr);
        EXPECT_EQ(d0->size, 256u * 1024);
        EXPECT_EQ(d0->dataWidth, 8);
        // The 93-series parts are 16 bits wide: SIM93C46 holds 64 words.
        TResourceFile m(new fpstream((dir / "GAB____.rez").c_str(), 0));
        std::unique_ptr<TMemDev> c46(m.GetAs<TMemDev>("D0"));
        ASSERT_NE(c46, nullptr);
        EXPECT_EQ(c46->size, 64u);
        EXPECT_EQ(c46->dataWidth, 16);
        EXPECT_EQ(c46->bufferSize, 128u);
    }
    EXPECT_TRUE(rec.lines.empty()) << rec.AllText();
    std::filesystem::remove_all(dir);
}

// What a device operation needs of every sample part: its catalogue entry with the ID the
// simulated chip answers, a definition with the size, sectors and blank flag, and family
// variables the group accepts (a clock whose SPI divisor fits the bridge's 16 bits).
TEST(SampleLibrary, EveryPartCarriesWhatItsOperationsNeed)
{
    qvtest::MessageRecorder rec;
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qv_sample_parts_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ASSERT_EQ(WriteSampleLibrary(dir.string()), 1);
    RegisterDevlibStreamables();
    constexpr uint64_t KiB = 1024, MiB = 1024 * KiB;
    const struct Part {
        const char* name;
        const char* file;
        uint16_t definitionId, manCode, devCode;
        uint64_t words, sectorWords;
        int16_t width;
        uint16_t addressTable = 0; // layout number of an address-table device
    } parts[] = {
        {"SIM25F010", "GAA____.rez", 1, 0x405A, 0x11, 128 * KiB, 0x1000, 8},
        {"SIM25F020", "GAA____.rez", 0, 0x405A, 0x12, 256 * KiB, 0x1000, 8},
        {"SIM25F160", "GAA____.rez", 4, 0x405A, 0x15, 2 * MiB, 0x1000, 8},
        {"SIM25F128", "GAA____.rez", 5, 0x405A, 0x18, 16 * MiB, 0x1000, 8},
        {"SIM25F256", "GAA____.rez", 6, 0x405A, 0x19, 32 * MiB, 0x1000, 8},
        {"SIM93C46", "GAB____.rez", 0, 0, 0, 64, 64, 16},
        {"SIM24C256", "GAC____.rez", 2, 0, 0, 32 * KiB, 32 * KiB, 8},
        {"SIM25F160S", "GAD____.rez", 0, 0x405A, 0x15, 2 * MiB + 0x40, 0x1000, 8, 53},
        {"SIM24C64D", "GAE____.rez", 0, 0, 0, 8 * KiB + 0x20, 8 * KiB + 0x20, 8, 200},
    };
    TResourceFile lib(new fpstream((dir / "devR720.rez").c_str(), 0));
    SetCurrentDeviceLibrary(&lib);
    TVendorCollection* all = lib.GetAs<TVendorCollection>("AllDevice");
    ASSERT_NE(all, nullptr);
    SetDeviceSearchText("");
    DeviceTypeFilter = 0;
    auto find = [&](const char* name) -> const TDevice* {
        for (int v = 0; v < all->GetCount(); ++v) {
            all->Vendor(v)->FilterDevices();
            for (int i = 0; i < all->Vendor(v)->devices.GetCount(); ++i)
                if (std::strcmp(all->Vendor(v)->devices.Device(i)->name, name) == 0)
                    return all->Vendor(v)->devices.Device(i);
        }
        return nullptr;
    };
    for (const Part& p : parts) {
        SCOPED_TRACE(p.name);
        const TDevice* entry = find(p.name);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->definitionId, p.definitionId);
        EXPECT_EQ(entry->manufacturerCode, p.manCode);
        EXPECT_EQ(entry->deviceCode, p.devCode);

        TResourceFile f(new fpstream((dir / p.file).c_str(), 0));
        const std::string id = std::to_string(p.definitionId); // ids below 10 read the same in hex
        std::unique_ptr<TMemDev> d(f.GetAs<TMemDev>(("D" + id).c_str()));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->size, p.words);
        EXPECT_EQ(d->sectorNormal, p.sectorWords);
        EXPECT_EQ(d->bufferSize, p.words * ((p.width + 7) / 8));
        EXPECT_EQ(d->blank, 1); // erased cells read as ones
        const auto* table = dynamic_cast<const TAddTabMemDev*>(d.get());
        EXPECT_EQ(table != nullptr ? table->addressTableNumber : 0, p.addressTable);

        std::unique_ptr<TFamCode> code(f.GetAs<TFamCode>(("M" + std::to_string(d->familyCodeId)).c_str()));
        TDNCol* names = f.GetAs<TDNCol>("DefineName");
        ASSERT_NE(code, nullptr);
        ASSERT_NE(names, nullptr);
        auto raw = [&](const char* name) -> int64_t {
            const TDN* dn = names->Find(name);
            for (const FamVarRecord& r : code->varRecords)
                if (dn != nullptr && r.slot == dn->value)
                    return r.kind == 0 ? r.Millivolts() : r.Value();
            return -1;
        };
        const int64_t rate = raw("_VAR_ClockRate");
        ASSERT_GT(rate, 0);
        EXPECT_LE(rate, 30'000'000);
        EXPECT_EQ(30'000'000 % rate, 0) << rate;
        EXPECT_LE(30'000'000 / rate - 1, 0xFFFF) << rate;
        EXPECT_EQ(raw("_VAR_VCC"), 3300);
        DisposeObject(names);
    }
    DisposeObject(all);
    ResetVendorRegistry();
    SetCurrentDeviceLibrary(nullptr);
    EXPECT_TRUE(rec.lines.empty()) << rec.AllText();
    std::filesystem::remove_all(dir);
}

// The normal build writes the sample library where the run script starts the program.
TEST(SampleLibrary, TheBuildWritesItIntoTheLibraryFolder)
{
    const std::filesystem::path dir = QV_LIBRARY_FOLDER;
    for (const char* name : {"devR720.rez", "GAA____.rez", "GAB____.rez", "GAC____.rez"})
        EXPECT_TRUE(std::filesystem::is_regular_file(dir / name)) << (dir / name);
}

} // namespace
