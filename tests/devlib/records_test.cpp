// Device definition records: keys, golden byte layouts, round trips through the resource
// writer and reader, family-variable values, and malformed records.
#include "devlib/catalogue.h"
#include "devlib/catalogue_tables.h"
#include "devlib/dev_records.h"
#include "devlib/fam_code.h"
#include "devlib/kernel.h"
#include "devlib/name_records.h"
#include "devlib/record_util.h"
#include "devlib/wave_pin.h"
#include "streams/registry.h"
#include "tests/devlib/record_fixture.h"
#include "tests/support/message_recorder.h"

#include <gtest/gtest.h>

using namespace devtest;

namespace {

// Checks the stored form of the device records from several sides. Objects are first written and
// compared with bytes put together by hand, then sent through a resource file and back, and
// finally hand-made bytes are read to see what is refused and what is kept. The golden layouts fix
// the format itself; the round trips only show that reading and writing agree. The message
// recorder catches the log, which tells a proper refusal from a silent failure.
class Records : public ::testing::Test {
protected:
    void SetUp() override { RegisterDevlibStreamables(); }
    // The vendor registry outlives a test, so it is emptied here; the malformed cases expect a
    // count of 0.
    void TearDown() override { ResetVendorRegistry(); }
    qvtest::MessageRecorder rec;
};

TEST(RecordKeys, SignedSixteenBitHex)
{
    // The id is taken as a signed 16-bit number, widened to 32 bits and printed without padding.
    // 0x001F gives "1f", while 0x8000 is negative and gives "ffff8000".
    EXPECT_EQ(MakeRecordKey('D', 0x001F), "D1f");
    EXPECT_EQ(MakeRecordKey('D', 0), "D0");
    EXPECT_EQ(MakeRecordKey('W', 0x1A), "W1a");
    EXPECT_EQ(MakeRecordKey('D', 0x8000), "Dffff8000");
    EXPECT_EQ(MakeRecordKey('M', 0xFFFF), "Mffffffff");
}

TEST(Registration, EveryStreamNameIsRegisteredAndIdempotent)
{
    EXPECT_EQ(RegisterDevlibStreamables(), 1);
    // Many helpers register again, so a second call has to succeed and change nothing.
    EXPECT_EQ(RegisterDevlibStreamables(), 1);
    for (const char* name : {"TDev", "TMemDev", "TAddTabMemDev", "TMemDevTest", "TFamCode", "TWaveCode", "TPinCode",
                             "TVarName", "TBVarName", "TDN", "TDNCol", "TDevice", "TDevPool", "TVendor",
                             "TDeviceCollection", "TVendorCollection", "TKernel", "TVersion", "TResourceCollection"}) {
        const TStreamableRegistration* r = FindStreamableRegistration(name);
        ASSERT_NE(r, nullptr) << name;
        // The name asked for and the name the new object reports must match, or a stored object
        // could not be read back as the class that wrote it.
        TStreamable* made = r->factory();
        EXPECT_STREQ(made->GetStreamName(), name);
        DisposeStreamable(made);
    }
    // The base collection is never stored under its own name, so it has no entry.
    EXPECT_EQ(FindStreamableRegistration("TCollection"), nullptr);
}

// One golden layout per record kind, written by hand from the stored field order.
TEST_F(Records, GoldenLayouts)
{
    TMemDev mem;
    mem.familyCodeId = 0x0102;
    mem.pinCodeId = 0x0304;
    mem.blank = 1;
    mem.size = 0x20000;
    mem.sectorNormal = 0xF00000000000015Eull;
    mem.sectorConfig = 0x10;
    mem.bufferSize = 0x40000;
    mem.dataWidth = 16;
    // These five bytes begin every device definition: two ids and the blank flag. The longer
    // classes add their fields after them.
    Bytes dev;
    dev.u16(0x0102).u16(0x0304).u8(1);
    Bytes memBytes = dev;
    // Four 64-bit fields and the data width follow, which is where the zeros(5) and zeros(32) of
    // the later cases come from.
    memBytes.u64(0x20000).u64(0xF00000000000015Eull).u64(0x10).u64(0x40000).u16(16);
    EXPECT_EQ(FieldBytes(mem), memBytes.b);
    TDev plain;
    plain.familyCodeId = 0x0102;
    plain.pinCodeId = 0x0304;
    plain.blank = 1;
    EXPECT_EQ(FieldBytes(plain), dev.b);
    TAddTabMemDev addTab;
    addTab.dataWidth = 8;
    addTab.addressTableNumber = 7;
    EXPECT_EQ(FieldBytes(addTab), Bytes().zeros(5).zeros(32).u16(8).u16(7).b);
    TMemDevTest test;
    // The unset fields are written as zeros. The 16-bit field sits between 64-bit ones, so the
    // order is not by width, and -2 is stored as 0xFFFE.
    test.extra8 = 9;
    test.extra16 = -2;
    test.extra64d = 5;
    EXPECT_EQ(FieldBytes(test), Bytes().zeros(5).u8(9).u64(0).u16(0xFFFE).u64(0).u64(0).u64(5).b);

    TFamCode code;
    // The null third member is a link filled in by loading and is not stored; a wave takes 4
    // bytes, its function and its row id.
    code.waves = {{3, 0x21, nullptr}};
    // A variable takes 12 bytes whatever its kind, and the final -5 is one signed byte, 0xFB.
    code.varRecords = {FamVarRecord::Voltage(2, 1, 3300, 2, -5)};
    code.configSetId = 10238;
    EXPECT_EQ(FieldBytes(code), Bytes()
                                    .u16(1)
                                    .u16(1)
                                    .u16(3)
                                    .u16(0x21)
                                    .u16(0)
                                    .u16(2)
                                    .u16(1)
                                    .u16(0)
                                    .u16(3300)
                                    .u8(2)
                                    .u8(0xFB)
                                    .u16(0)
                                    .u16(10238)
                                    .b);
    code.blockFlag = 1;
    code.block.capabilityFlags = 0x1A00;
    // The block is written only when its flag is set. The parts are the two counts, one wave, one
    // variable, the flag, the block and the configuration id: 612 bytes, against 24 without the
    // block.
    EXPECT_EQ(FieldBytes(code).size(), 4u + 4 + 12 + 2 + 588 + 2);

    TWaveCode wave;
    wave.rawFlag = 1;
    // The row length is stored in 32 bits, ahead of the bytes themselves.
    wave.row = {0xAA, 0xBB, 0xCC};
    EXPECT_EQ(FieldBytes(wave), Bytes().u16(1).u32(3).u8(0xAA).u8(0xBB).u8(0xCC).b);

    TPinCode pins;
    pins.pinCount = 8;
    pins.socketPins = 8;
    // Both counts stand in the four-byte head, then come the groups and after them the map. A
    // group is its list number, a 16-bit pin count and one byte for each pin.
    pins.groups = {{1, {2, 3}}};
    pins.map = {{4, 5, 0}};
    EXPECT_EQ(FieldBytes(pins), Bytes().u8(8).u8(8).u8(1).u8(1).u16(1).u16(2).u8(2).u8(3).u16(4).u8(5).u8(0).b);
    // With no groups or map entries only the head remains.
    EXPECT_EQ(FieldBytes(TPinCode()).size(), 4u);

    TVarName names;
    // An empty name still takes its length byte, so the names after it keep their numbers.
    names.names = {"VCC", ""};
    EXPECT_EQ(FieldBytes(names), Bytes().u16(2).str("VCC").str("").b);

    TDN dn("_FUN_READ", 5);
    EXPECT_EQ(FieldBytes(dn), Bytes().str("_FUN_READ").u16(5).b);
    TDNCol col(2, 10);
    // Inserted out of order on purpose: the collection sorts by name, so _A has to be stored
    // first.
    col.Insert(new TDN("_B", 1));
    col.Insert(new TDN("_A", 2));
    EXPECT_EQ(FieldBytes(col), Bytes()
                                   .u32(2)
                                   .u32(2)
                                   .u32(10)
                                   .raw(ObjectBytes("TDN", Bytes().str("_A").u16(2).b))
                                   .raw(ObjectBytes("TDN", Bytes().str("_B").u16(1).b))
                                   .u32(0)
                                   .b);
    col.ReleaseContents();

    TKernel kernel;
    kernel.header.familyVariableCount = 1;
    kernel.header.kernelFunctionCount = 0x1234;
    kernel.header.setup.capabilityFlags = 0xA0B0C0D0;
    // The last field of the record shows that nothing is missing before it: 26 header bytes, 4 of
    // flags and offset 582 within the options give 612.
    kernel.header.setup.operationOptions.choices[31] = 0xFFFF;
    std::vector<uint8_t> k = FieldBytes(kernel);
    ASSERT_EQ(k.size(), 614u);
    EXPECT_EQ(k[0], 1);
    EXPECT_EQ(k[8], 0x34);
    EXPECT_EQ(k[9], 0x12);
    // The setup block starts at byte 26, low byte first.
    EXPECT_EQ(k[26], 0xD0);
    EXPECT_EQ(k[29], 0xA0);
    EXPECT_EQ(k[612], 0xFF);
    EXPECT_EQ(k[613], 0xFF);

    TVersion version;
    version.version = 550;
    EXPECT_EQ(FieldBytes(version), Bytes().u16(550).b);

    // The values mostly differ, so two fields written in the wrong order would change the bytes.
    TDevice device;
    std::strcpy(device.name, "SF25S010");
    device.kernelKind = 10;
    device.definitionId = 0x1F;
    device.deviceType = 1;
    device.manufacturerCode = 0xEF;
    device.deviceCode = 0x4011;
    device.idCodeIndex = 10;
    device.adapterIndex = 2;
    device.noteIndex = 5;
    device.extraAttribute = -1;
    device.attribute1 = 7;
    device.attribute2 = 8;
    Bytes devBytes;
    devBytes.str("SF25S010")
        .u16(10)
        .u16(0x1F)
        .u16(1)
        .u16(0xEF)
        .u16(0x4011)
        .u16(10)
        .u16(2)
        .u16(5)
        .u16(0xFFFF)
        .u32(7)
        .u32(8);
    EXPECT_EQ(FieldBytes(device), devBytes.b);

    TDevPool pool;
    pool.Add(device);
    std::strcpy(device.name, "B");
    pool.Add(device);
    Bytes poolBytes;
    // The pool is stored by column: each field for all devices, then the next field. The head
    // gives 2 devices and 11 bytes of names. "SF25S010" and its terminator take 9 bytes, so the
    // second name starts at offset 9, and "B" adds 2 more.
    poolBytes.u16(2)
        .u16(11)
        .u16(0)
        .u16(9)
        .u16(10)
        .u16(10)
        .u16(0x1F)
        .u16(0x1F)
        .u16(1)
        .u16(1)
        .u16(0xEF)
        .u16(0xEF)
        .u16(0x4011)
        .u16(0x4011)
        .u16(10)
        .u16(10)
        .u16(2)
        .u16(2)
        .u16(5)
        .u16(5)
        .u16(0xFFFF)
        .u16(0xFFFF)
        .u32(7)
        .u32(7)
        .u32(8)
        .u32(8)
        .raw({'S', 'F', '2', '5', 'S', '0', '1', '0', 0, 'B', 0});
    EXPECT_EQ(FieldBytes(pool), poolBytes.b);
    // An empty pool is just its two zero counts.
    EXPECT_EQ(FieldBytes(TDevPool()), Bytes().u16(0).u16(0).b);

    TVendor vendor("ACME");
    EXPECT_EQ(FieldBytes(vendor), Bytes().str("ACME").b);
}

// Every record class through the resource writer and back.
TEST_F(Records, RoundTripThroughResourceFiles)
{
    TMemDev mem;
    mem.familyCodeId = 3;
    mem.pinCodeId = 4;
    mem.size = 1 << 20;
    mem.sectorNormal = 0x1000;
    mem.dataWidth = 16;
    TAddTabMemDev addTab;
    addTab.addressTableNumber = 9;
    TMemDevTest test;
    test.extra64c = 0x123456789ull;
    TFamCode code;
    // The second pair holds the largest positive function number and a row id with all bits set,
    // to show that neither is changed on the way.
    code.waves = {{1, 2, nullptr}, {0x7FFF, 0xFFFF, nullptr}};
    code.varRecords = {FamVarRecord::Timing(0, 1, 2, 3), FamVarRecord::Constant(1, 0, -7)};
    code.blockFlag = 1;
    code.block.capabilityFlags = 0x1E01;
    // Seven packed low bits; a mask with a gap would be refused on reading.
    code.block.operationOptions.numberMask = 0x7f;
    code.block.operationOptions.numbers[1] = 0xFFFFF;
    code.configSetId = 111;
    TWaveCode wave;
    wave.row = {13};
    TPinCode pins;
    pins.socketPins = 8;
    // The second group has no pins, which is a valid record.
    pins.groups = {{0, {3, 7}}, {2, {}}};
    pins.map = {{0, 0, 0}, {5, 4, 0}};
    TVarName vn;
    vn.names = {"VCC", "tWP"};
    TBVarName bn;
    bn.names = {"DataIn"};
    TDNCol dn(3, 10);
    dn.Insert(new TDN("_VAR_VCC", 0));
    dn.Insert(new TDN("_BUF_DataIn", 1));
    TKernel kernel;
    kernel.header.bufferVariableCount = 3;
    kernel.header.pinMapSize = 16;
    TVersion version;
    version.version = 550;
    TDevice device;
    std::strcpy(device.name, "SE24C02");
    device.noteIndex = 181;
    TDevPool pool;
    pool.Add(device);
    TDeviceCollection devices(2, 10);
    devices.Append(new TDevice(device));
    TVendor vendor("ACME");
    TVendorCollection vendors(1, 10);
    vendors.Append(&vendor);
    // The vendor is a local variable, so the collection must not delete it.
    vendors.SetOwnsItems(0);

    auto file = MakeResourceFile([&](TResourceFileWriter& w) {
        EXPECT_EQ(w.Put("Dmem", &mem), 1);
        w.Put("Dadd", &addTab);
        w.Put("Dtest", &test);
        w.Put("M3", &code);
        w.Put("W2", &wave);
        w.Put("P4", &pins);
        w.Put("VarName", &vn);
        w.Put("BVarName", &bn);
        w.Put("DefineName", &dn);
        w.Put("Kernel", &kernel);
        w.Put("Version", &version);
        w.Put("Device", &device);
        w.Put("ACME", &pool);
        w.Put("Devices", &devices);
        w.Put("AllDevice", &vendors);
    });
    // Compares the class name and the bytes written again from the object read. A member that
    // Write leaves out is not covered by this.
    auto same = [&](const char* key, const TStreamable& original) {
        Owned back(file->Get(key));
        ASSERT_NE(back, nullptr) << key;
        EXPECT_STREQ(back->GetStreamName(), original.GetStreamName());
        EXPECT_EQ(FieldBytes(*back), FieldBytes(original)) << key;
    };
    same("Dmem", mem);
    same("Dadd", addTab);
    same("Dtest", test);
    same("M3", code);
    same("W2", wave);
    same("P4", pins);
    same("VarName", vn);
    same("BVarName", bn);
    same("DefineName", dn);
    same("Kernel", kernel);
    same("Version", version);
    same("Device", device);
    same("ACME", pool);
    same("Devices", devices);
    same("AllDevice", vendors);
    // Good records must be read without any log line, not just without a refusal.
    EXPECT_TRUE(rec.lines.empty()) << rec.AllText();

    std::unique_ptr<TDNCol> names(file->GetAs<TDNCol>("DefineName"));
    ASSERT_NE(names, nullptr);
    // Finding names after the read shows that the collection is still usable for lookup, not only
    // equal in bytes.
    ASSERT_NE(names->Find("_VAR_VCC"), nullptr);
    EXPECT_EQ(names->Find("_BUF_DataIn")->value, 1);
    EXPECT_EQ(names->Find("_FUN_READ"), nullptr);
    names->ReleaseContents();
    dn.ReleaseContents();
    devices.ReleaseContents();
    vendors.ReleaseContents();
}

TEST(FamilyVariables, ComputedValues)
{
    struct Case {
        // Timing unit 2 multiplies by 100000, so 3 gives 300000. 21475 would give 2147500000, just
        // above INT32_MAX, and is held at that limit. With 1 as the second argument an amount of 0
        // counts as 1: unit 1 then gives 100 and the constant gives 1, while a constant with 0
        // there stays 0.
        FamVarRecord record;
        int32_t value;
        // A failed calculation also has to leave the value at 0.
        int ok;
    } cases[] = {
        {FamVarRecord::Voltage(0, 1, 3300, 0, 0), 132, 1},
        {FamVarRecord::Voltage(0, 1, 3300, 1, 0), 132, 1},
        {FamVarRecord::Voltage(0, 1, 3300, 2, 0), 49, 1},
        {FamVarRecord::Voltage(0, 1, 3300, 3, -5), 61, 1},
        {FamVarRecord::Voltage(0, 1, 3300, 4, 0), 0, 0},
        {FamVarRecord::Timing(0, 1, 1, 0), 100, 1},
        {FamVarRecord::Timing(0, 1, 2, 3), 300000, 1},
        {FamVarRecord::Timing(0, 1, 0, 65535), 65535, 1},
        {FamVarRecord::Timing(0, 1, 3, 1), 0, 0},             // no such unit
        {FamVarRecord::Timing(0, 1, 2, 21475), INT32_MAX, 1}, // beyond 32 bits: saturated
        {FamVarRecord::Timing(0, 1, 2, 65535), INT32_MAX, 1},
        {FamVarRecord::Constant(0, 1, 0), 1, 1},
        {FamVarRecord::Constant(0, 0, 0), 0, 1},
        {FamVarRecord::Constant(0, 0, -9), -9, 1},
    };
    for (const Case& c : cases) {
        TFamVar v;
        // Decoding only copies the record's fields; the value is worked out by the separate call
        // below.
        v.Decode(c.record);
        EXPECT_EQ(TFamVar::ComputeValue(v), c.ok);
        EXPECT_EQ(v.value, c.value) << c.record.kind << " " << c.record.UnitCode();
    }
    TFamVar odd;
    // A kind with no calculation is refused as well.
    odd.kind = 3;
    EXPECT_EQ(TFamVar::ComputeValue(odd), 0);
}

// Malformed stored objects fail cleanly: no crash, no overrun, a refusal in the log.
TEST_F(Records, MalformedRecordsAreRefused)
{
    struct Case {
        const char* what;
        const char* className;
        // Only the fields are bad; the frame around them is well formed, so the refusal has to
        // come from the class's own checks. In "bad option masks" the 0x5 falls on the choice
        // mask, four bytes into the block, and has a gap at bit 1. Counts are tried both as
        // negative numbers and as positive ones larger than the bytes that follow.
        std::vector<uint8_t> fields;
    } cases[] = {
        {"negative wave count", "TFamCode", Bytes().u16(0xFFFF).u16(0).u16(0).u16(0).b},
        {"negative variable count", "TFamCode", Bytes().u16(0).u16(0x8000).u16(0).u16(0).b},
        {"counts beyond the record", "TFamCode", Bytes().u16(1000).u16(0).u16(0).u16(0).b},
        {"bad option masks", "TFamCode", Bytes().u16(0).u16(0).u16(1).u32(0).u32(0x5).zeros(580).u16(0).b},
        {"huge row length", "TWaveCode", Bytes().u16(0).u32(0xFFFFFFF0u).b},
        {"row beyond record", "TWaveCode", Bytes().u16(0).u32(10).u8(1).b},
        {"group count 128", "TPinCode", Bytes().u8(8).u8(8).u8(128).u8(0).b},
        {"map count 200", "TPinCode", Bytes().u8(8).u8(8).u8(0).u8(200).b},
        {"group beyond pin list", "TPinCode", Bytes().u8(8).u8(8).u8(1).u8(0).u16(0).u16(48).zeros(48).b},
        {"negative list number", "TPinCode", Bytes().u8(8).u8(8).u8(1).u8(0).u16(0xFFFF).u16(0).b},
        {"negative logical pin", "TPinCode", Bytes().u8(8).u8(8).u8(0).u8(1).u16(0xFFFF).u8(1).u8(0).b},
        {"socket too wide", "TPinCode", Bytes().u8(8).u8(12).u8(0).u8(0).b},
        {"negative name count", "TVarName", Bytes().u16(0xFFFF).b},
        {"name count beyond record", "TBVarName", Bytes().u16(30000).b},
        {"negative kernel count", "TKernel", Bytes().u16(0).u16(0xFFFF).zeros(610).b},
        {"short kernel", "TKernel", Bytes().zeros(100).b},
        {"zero data width", "TMemDev", Bytes().zeros(5).zeros(32).u16(0).b},
        {"negative data width", "TMemDev", Bytes().zeros(5).zeros(32).u16(0xFFF8).b},
        {"device name of 28", "TDevice", Bytes().str("ABCDEFGHIJKLMNOPQRSTUVWXYZ12").zeros(26).b},
        {"name offset outside pool", "TDevPool", Bytes().u16(1).u16(2).u16(2).zeros(18).zeros(8).u8('A').u8(0).b},
        {"pool beyond record", "TDevPool", Bytes().u16(500).u16(0).zeros(10).b},
        {"defined names unsorted", "TDNCol",
         Bytes()
             .u32(2)
             .u32(2)
             .u32(5)
             .raw(ObjectBytes("TDN", Bytes().str("_B").u16(1).b))
             .raw(ObjectBytes("TDN", Bytes().str("_A").u16(1).b))
             .u32(0)
             .b},
        {"wrong class in the names", "TDNCol",
         Bytes().u32(1).u32(1).u32(5).raw(ObjectBytes("TVersion", Bytes().u16(550).b)).u32(0).b},
        {"null vendor", "TVendorCollection", Bytes().u32(1).u32(1).u32(5).u8(0).u32(0).b},
        {"vendor name of 22", "TVendor", Bytes().str("ABCDEFGHIJKLMNOPQRSTUV").b},
    };
    for (const Case& c : cases) {
        rec.Clear();
        TStreamable* object = ReadStored(ObjectBytes(c.className, c.fields));
        EXPECT_EQ(object, nullptr) << c.what;
        // If a case is wrongly accepted, the object belongs to this loop and has to be freed.
        DisposeStreamable(object);
        // A null result alone could also come from a broken frame, so the log must name a refusal.
        EXPECT_NE(rec.AllText().find("refused"), std::string::npos) << c.what << ": " << rec.AllText();
    }
    EXPECT_EQ(VendorRegistry.count, 0); // a refused vendor leaves the registry
}

// An index outside the type, ID-code, adapter or note table keeps the device (and its
// pool); the lookups give no text for it.
TEST_F(Records, IndexesOutsideTheTablesKeepTheDevice)
{
    struct Case {
        const char* what;
        const char* className;
        // The zeros skip to the field under test. After the name come nine 16-bit fields, so the
        // ID-code index is at offset 10, the adapter at 12 and the note at 14. With one device in
        // a pool each column has a single entry, so the same offsets apply after the name offset.
        std::vector<uint8_t> fields;
    } cases[] = {
        {"device type 3", "TDevice", Bytes().str("X").u16(0).u16(0).u16(3).zeros(12).zeros(8).b},
        {"ID-code index 163", "TDevice", Bytes().str("X").zeros(10).u16(163).zeros(6).zeros(8).b},
        {"adapter index -1", "TDevice", Bytes().str("X").zeros(12).u16(0xFFFF).zeros(4).zeros(8).b},
        {"adapter index 4", "TDevice", Bytes().str("X").zeros(12).u16(4).zeros(4).zeros(8).b},
        {"note index 182", "TDevice", Bytes().str("X").zeros(14).u16(182).zeros(2).zeros(8).b},
        {"pool note index", "TDevPool",
         Bytes().u16(1).u16(2).u16(0).zeros(14).u16(200).zeros(2).zeros(8).u8('A').u8(0).b},
        {"pool adapter index", "TDevPool",
         Bytes().u16(1).u16(2).u16(0).zeros(12).u16(9).zeros(4).zeros(8).u8('A').u8(0).b},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rec.Clear();
        Owned object(ReadStored(ObjectBytes(c.className, c.fields)));
        ASSERT_NE(object, nullptr) << rec.AllText();
        std::unique_ptr<TDevice> pooled;
        // Null for a pool, in which case a device is made from its first entry instead.
        const TDevice* d = dynamic_cast<TDevice*>(object.get());
        if (auto* pool = dynamic_cast<TDevPool*>(object.get())) {
            // The caller owns the device MakeDevice returns, so it is held until the checks below
            // are done.
            pooled.reset(pool->MakeDevice(0));
            d = pooled.get();
        }
        ASSERT_NE(d, nullptr);
        // The bad index must still be there: the reader keeps it and does not replace it with a
        // valid one.
        EXPECT_FALSE(DeviceIndexesValid(d->deviceType, d->idCodeIndex, d->adapterIndex, d->noteIndex));
        EXPECT_EQ(rec.AllText().find("refused"), std::string::npos) << rec.AllText();
    }
}

// The same device stored twice in a list reads as two devices; a list that refers to
// itself (a cycle) is refused.
TEST_F(Records, RepeatedObjectsReadAsCopiesAndCyclesAreRefused)
{
    const std::vector<uint8_t> device = ObjectBytes("TDevice", Bytes().str("AB25").zeros(26).b);
    struct Case {
        const char* what;
        // Tag 1 refers back to an object by its number in the stream. The list itself is 0 and the
        // device inside it is 1, so u16(1) repeats the device and u16(0) puts the list inside
        // itself.
        std::vector<uint8_t> fields;
        int devices; // -1: refused
    } cases[] = {
        {"device twice", Bytes().u32(2).u32(2).u32(5).raw(device).u8(1).u16(1).u32(0).b, 2},
        {"list in itself", Bytes().u32(2).u32(2).u32(5).raw(device).u8(1).u16(0).u32(0).b, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rec.Clear();
        Owned object(ReadStored(ObjectBytes("TDeviceCollection", c.fields)));
        auto* list = dynamic_cast<TDeviceCollection*>(object.get());
        if (c.devices < 0) {
            EXPECT_EQ(list, nullptr);
            continue;
        }
        ASSERT_NE(list, nullptr) << rec.AllText();
        ASSERT_EQ(list->GetCount(), c.devices);
        // The entries must be separate objects, so that each can be freed without touching the
        // other.
        EXPECT_NE(list->Device(0), list->Device(1));
        EXPECT_STREQ(list->Device(1)->name, "AB25");
    }
}

TEST_F(Records, UnterminatedLastPoolNameIsEnded)
{
    Bytes b;
    // The name area is three letters with no terminator, and its stated size of 3 is the only end
    // it has.
    b.u16(1).u16(3).u16(0).zeros(18).zeros(8).u8('A').u8('B').u8('C');
    Owned pool(ReadStored(ObjectBytes("TDevPool", b.b)));
    ASSERT_NE(pool, nullptr);
    auto* p = dynamic_cast<TDevPool*>(pool.get());
    ASSERT_NE(p, nullptr);
    std::unique_ptr<TDevice> d(p->MakeDevice(0));
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->name, "ABC");
    // Valid positions run from 0 to one below the count; both sides outside give null.
    EXPECT_EQ(p->MakeDevice(1), nullptr);
    EXPECT_EQ(p->MakeDevice(-1), nullptr);
}

TEST_F(Records, TooLongNamesAreLeftEmptyInStep)
{
    Bytes b;
    // The first name has 15 letters, more than a name may hold. It has to be skipped by its full
    // stored length, or the reader would take its remaining letters for the next name.
    b.u16(2).str("ABCDEFGHIJKLMNO").str("VCC");
    Owned names(ReadStored(ObjectBytes("TVarName", b.b)));
    ASSERT_NE(names, nullptr);
    auto* n = dynamic_cast<TVarName*>(names.get());
    // The long name leaves an empty text in its place, so VCC is still number 1.
    EXPECT_STREQ(n->Name(0), "");
    EXPECT_STREQ(n->Name(1), "VCC");
    // A number past the end gives null, which keeps it apart from a name that is empty.
    EXPECT_EQ(n->Name(2), nullptr);
}

} // namespace
