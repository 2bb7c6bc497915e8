// Compiled-in tables: sector layouts, socket pin maps, configuration sets, catalogue
// tables. One test walks every compiled-in record against the invariants the mapping,
// the pages and the sector operations rely on.
#include "devlib/catalogue_tables.h"
#include "devlib/config_sets.h"
#include "devlib/engsect/sector_items.h"
#include "devlib/engsect/socket_pin_maps.h"
#include "tests/support/message_recorder.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// Factor for the sizes below. Expected tables are written as multiples of it so that the running
// sums can be checked by eye.
constexpr uint64_t K = 1024;
// Builds the id of a compiled-in sector layout. A value below that base, such as the plain 0x1000
// used further down, is taken as a uniform sector size instead.
constexpr uint64_t Layout(uint64_t n) { return kSectorLayoutIdBase + n; }

std::vector<uint64_t> Expand(uint64_t n, int bytesPerWord = 1)
{
    uint64_t value = Layout(n);
    std::vector<uint64_t> table;
    EXPECT_EQ(LookupSectorLayout(value, bytesPerWord, table), 1);
    return table;
}

TEST(SectorLayouts, ExpandToRunningSums)
{
    EXPECT_EQ(Expand(0x001), (std::vector<uint64_t>{5, 0, 16 * K, 24 * K, 32 * K, 128 * K, 256 * K, 0}));
    EXPECT_EQ(Expand(0x15E), (std::vector<uint64_t>{1, 0, 64 * K, 0}));
    EXPECT_EQ(Expand(0x16E), (std::vector<uint64_t>{2, 0, 128 * K, 128 * K + 64, 0}));
    std::vector<uint64_t> big = Expand(0x130);
    ASSERT_EQ(big.size(), 8192u + 3);
    EXPECT_EQ(big[8193], 8192 * 4 * K);
    EXPECT_EQ(big[8194], 0u);
}

TEST(SectorLayouts, SixteenBitDeviceGetsByteAddresses)
{
    // Sizes are words; the table is in bytes: 64K words of 2 bytes end at 128K.
    EXPECT_EQ(Expand(0x15E, 2), (std::vector<uint64_t>{1, 0, 128 * K, 0}));
    EXPECT_EQ(Expand(0x16E, 2), (std::vector<uint64_t>{2, 0, 256 * K, 256 * K + 128, 0}));
}

TEST(SectorLayouts, UniformSizeAndMissingIds)
{
    qvtest::MessageRecorder rec;
    std::vector<uint64_t> table{1, 2, 3};
    uint64_t uniform = 0x1000;
    EXPECT_EQ(LookupSectorLayout(uniform, 1, table), 1);
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(uniform, 0x1000u);
    EXPECT_TRUE(rec.boxes.empty());

    uint64_t missing = Layout(0x0A9);
    EXPECT_EQ(LookupSectorLayout(missing, 1, table), 0);
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text, "Sector item a9h not found ! Check engsect & h");
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(missing, 0u); // no id is left behind to be taken as a sector size

    uint64_t found = Layout(0x001);
    EXPECT_EQ(LookupSectorLayout(found, 0, table), 0); // no bytes per word: refused
    EXPECT_EQ(found, 0u);
}

TEST(SectorLayouts, ExpandRefusesShortTablesAndBadRuns)
{
    const SectorItem* item = FindSectorItem(Layout(0x001));
    ASSERT_NE(item, nullptr);
    uint64_t small[7] = {};
    EXPECT_EQ(ExpandSectorItem(small, 7, *item, 1), 0);
    EXPECT_EQ(small[0], 0u);
    const uint64_t badRuns[] = {5, 2, 4096, 2, 4096}; // counts add up to 4, not 5
    const SectorItem bad{Layout(0x17C), badRuns, 5, nullptr};
    uint64_t out[8] = {};
    EXPECT_EQ(ValidateSectorItem(bad), 0);
    EXPECT_EQ(ExpandSectorItem(out, 8, bad, 1), 0);
}

// The runs a group keeps give every boundary and size of the expanded table, for every
// compiled-in layout and both word widths; an address between boundaries is no sector.
TEST(SectorLayouts, RunsAgreeWithTheExpandedTable)
{
    for (const SectorItem* s = theSectorItems->head; s; s = s->next) {
        for (int bytesPerWord : {1, 2}) {
            SCOPED_TRACE(testing::Message() << std::hex << s->id << " x" << bytesPerWord);
            uint64_t a = s->id, b = s->id;
            std::vector<uint64_t> table;
            SectorLayout layout;
            ASSERT_EQ(LookupSectorLayout(a, bytesPerWord, table), 1);
            ASSERT_EQ(LookupSectorRuns(b, bytesPerWord, layout), 1);
            const uint64_t n = table[0];
            ASSERT_EQ(layout.Sectors(), n);
            EXPECT_EQ(layout.Bytes(0), 0u);
            EXPECT_EQ(layout.Bytes(n + 1), 0u);
            for (uint64_t k = 1; k <= n + 1; ++k) {
                ASSERT_EQ(layout.Boundary(k), table[k]) << k;
                ASSERT_EQ(layout.SectorAt(table[k], n + 1), k);
                if (k <= n) {
                    ASSERT_EQ(layout.Bytes(k), table[k + 1] - table[k]) << k;
                    ASSERT_EQ(layout.SectorAt(table[k] + 1, n + 1), 0u);
                }
            }
            EXPECT_EQ(layout.SectorAt(table[n + 1], n), 0u); // the end is no sector's start
        }
    }
    uint64_t uniform = 0x1000, missing = Layout(0x0A9);
    SectorLayout layout;
    qvtest::MessageRecorder rec;
    EXPECT_EQ(LookupSectorRuns(uniform, 1, layout), 1);
    EXPECT_TRUE(layout.empty());
    EXPECT_EQ(LookupSectorRuns(missing, 1, layout), 0);
    EXPECT_TRUE(layout.empty());
    EXPECT_EQ(missing, 0u);
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text, "Sector item a9h not found ! Check engsect & h");
}

TEST(SocketPinMaps, FormIsChecked)
{
    const uint8_t good[] = {3, 1, 2, 48, 48};
    const uint8_t badEnd[] = {2, 1, 2, 47};
    const uint8_t badPin[] = {1, 49, 48};
    const SocketPinMap a{1, nullptr, good, 5};
    EXPECT_EQ(ValidateSocketPinMap(a), 1);
    EXPECT_EQ(ValidateSocketPinMap(SocketPinMap{2, nullptr, badEnd, 4}), 0);
    EXPECT_EQ(ValidateSocketPinMap(SocketPinMap{2, nullptr, badPin, 3}), 0);
    EXPECT_EQ(ValidateSocketPinMap(SocketPinMap{8, nullptr, good, 5}), 0);
}

// Every compiled-in record against the stated invariants.
TEST(CompiledTables, EveryRecordKeepsTheInvariants)
{
    std::set<uint64_t> ids;
    ASSERT_NE(theSectorItems, nullptr);
    uint32_t count = 0;
    for (const SectorItem* s = theSectorItems->head; s; s = s->next) {
        ++count;
        EXPECT_TRUE(ids.insert(s->id).second) << std::hex << s->id;
        EXPECT_GE(s->id, Layout(0x001));
        EXPECT_LE(s->id, Layout(0x17B));
        for (uint64_t gap : {0x0A9ull, 0x0B7ull, 0x15Cull, 0x166ull})
            EXPECT_NE(s->id, Layout(gap));
        EXPECT_EQ(ValidateSectorItem(*s), 1) << std::hex << s->id;
    }
    EXPECT_GE(count, 11u);
    if (theSocketPinMaps) {
        for (const SocketPinMap* m = theSocketPinMaps->head; m; m = m->next)
            EXPECT_EQ(ValidateSocketPinMap(*m), 1) << m->id;
    }

    ASSERT_NE(theProtOptionSets, nullptr);
    EXPECT_EQ(theProtOptionSets->head->id, 111);
    std::set<int> protIds;
    uint16_t protCount = 0;
    for (const ProtOptionSet* p = theProtOptionSets->head; p; p = p->next, ++protCount) {
        const char* why = "";
        EXPECT_EQ(ValidateProtOptionSet(*p, &why), 1) << p->id << ": " << why;
        EXPECT_TRUE(protIds.insert(p->id).second) << p->id;
    }
    EXPECT_EQ(protCount, theProtOptionSets->count);

    ASSERT_NE(theConfigRegisterSets, nullptr);
    EXPECT_EQ(theConfigRegisterSets->head->id, 10001);
    std::set<int> regIds;
    uint16_t regCount = 0;
    for (const ConfigRegisterSet* r = theConfigRegisterSets->head; r; r = r->next, ++regCount) {
        const char* why = "";
        EXPECT_EQ(ValidateConfigRegisterSet(*r, &why), 1) << r->id << ": " << why;
        EXPECT_TRUE(regIds.insert(r->id).second) << r->id;
        EXPECT_LE(r->id, 10358);
    }
    EXPECT_EQ(regCount, theConfigRegisterSets->count);

    for (int i = 1; i < kIdCodeRows; ++i) {
        const IdCodeRow& row = IdCodeTable[i];
        if (i == kIdCodeRows - 1)
            EXPECT_EQ(row.count, 0) << "row 162 is empty";
        else
            EXPECT_TRUE(row.count == 0 || row.count == 3 || row.count == 4) << i;
    }
    EXPECT_EQ(IdCodeTable[0].count, 0);
    EXPECT_STREQ(ShortNote(0), "No Note");
    EXPECT_STREQ(ShortNote(5), "Flash 0-7fffff,SecSi 800000-8000ff.");
    for (int a = 0; a < kAdapterCount; ++a)
        EXPECT_NE(AdapterName(a), nullptr);
}

TEST(CompiledTables, ValidatorsCatchBrokenRecords)
{
    using Names = const char* const[kConfigSlots];
    static Names names = {"A", "B", nullptr, nullptr, nullptr, nullptr, nullptr, "H"};
    const OptionGroup groups[] = {{"G", 8, names}};
    const CountedWordList sparse = {1, {0x83}};
    const CountedWordList unnamed = {1, {0x87}};
    const CountedWordList zero = {1, {0}};
    const char* why = nullptr;
    EXPECT_EQ(ValidateProtOptionSet(ProtOptionSet{1, nullptr, nullptr, groups, &sparse, 1}), 1);
    EXPECT_EQ(ValidateProtOptionSet(ProtOptionSet{1, nullptr, nullptr, groups, &unnamed, 1}, &why), 0);
    EXPECT_STREQ(why, "present item without a name");
    EXPECT_EQ(ValidateProtOptionSet(ProtOptionSet{1, nullptr, nullptr, groups, &zero, 1}), 0);
    EXPECT_EQ(ValidateProtOptionSet(ProtOptionSet{1, nullptr, nullptr, groups, nullptr, 1}), 0);
    const PageLayout falling = {2, {0, 1, 1}};
    const PageLayout shortLast = {1, {0, 0}};
    EXPECT_EQ(ValidatePageLayout(falling, 1), 0);
    EXPECT_EQ(ValidatePageLayout(shortLast, 1), 0);

    const NumericEntry entries[] = {{"ID0", 3, 16, 255, 0, 0}};
    const int32_t defaults[] = {256};
    ConfigRegisterSet r{};
    r.id = 10500;
    r.numericEntries = entries;
    r.numberMask = 0x1;
    r.numberDefaults = defaults;
    r.numericEntryCount = 1;
    r.numberDefaultCount = 1;
    EXPECT_EQ(ValidateConfigRegisterSet(r, &why), 0);
    EXPECT_STREQ(why, "numeric default outside its limits");
    r.numberMask = 0x2; // not the lowest bits
    EXPECT_EQ(ValidateConfigRegisterSet(r), 0);
    r.numberMask = 0x3; // two entries, one default
    EXPECT_EQ(ValidateConfigRegisterSet(r), 0);
}

TEST(CatalogueTables, IndexesAreChecked)
{
    EXPECT_STREQ(DeviceTypeText(1), "Flash");
    EXPECT_EQ(DeviceTypeText(3), nullptr);
    EXPECT_EQ(DeviceTypeText(-1), nullptr);
    ASSERT_NE(IdCodeRowAt(10), nullptr);
    EXPECT_EQ(IdCodeRowAt(10)->codes[1], 0x227E);
    EXPECT_EQ(IdCodeRowAt(0), nullptr);
    EXPECT_EQ(IdCodeRowAt(163), nullptr);
    EXPECT_EQ(ShortNote(182), nullptr);
    EXPECT_STREQ(ShortNote(2), "");
    EXPECT_TRUE(DeviceIndexesValid(2, 0, 0, 181));
    EXPECT_FALSE(DeviceIndexesValid(3, 0, 0, 0));
    EXPECT_FALSE(DeviceIndexesValid(0, 163, 0, 0));
    EXPECT_FALSE(DeviceIndexesValid(0, 0, kAdapterCount, 0));
    EXPECT_FALSE(DeviceIndexesValid(0, 0, 0, 182));
}

} // namespace
