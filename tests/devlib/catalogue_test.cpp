// Catalogue filtering, lookup and vendor ownership.
#include "devlib/catalogue.h"
#include "tests/devlib/record_fixture.h"
#include "tests/support/message_recorder.h"

#include <gtest/gtest.h>

using namespace devtest;

namespace {

TDevice Dev(const char* name, int32_t type)
{
    TDevice d;
    std::snprintf(d.name, sizeof d.name, "%s", name);
    d.deviceType = type;
    return d;
}

// Two vendors in a library: ABCD (devices of every type) and QRS.
class Catalogue : public ::testing::Test {
protected:
    void SetUp() override
    {
        TDevPool abcd, qrs;
        for (const TDevice& d : {Dev("AB25X", 1), Dev("X52", 1), Dev("125B", 0), Dev("M25 P80", 1), Dev("MCU25", 2)})
            abcd.Add(d);
        for (const TDevice& d : {Dev("AB25", 1), Dev("BA25", 1), Dev("A2B5", 0)})
            qrs.Add(d);
        TVendor v1("ABCD"), v2("QRS"), v3("NOPOOL");
        TVendorCollection list(3, 10);
        list.SetOwnsItems(0);
        list.Append(&v1);
        list.Append(&v2);
        list.Append(&v3);
        library = MakeResourceFile([&](TResourceFileWriter& w) {
            w.Put("AllDevice", &list);
            w.Put("ABCD", &abcd);
            w.Put("QRS", &qrs);
        });
        list.ReleaseContents();
        SetCurrentDeviceLibrary(library.get());
        all = library->GetAs<TVendorCollection>("AllDevice");
        ASSERT_NE(all, nullptr);
        ASSERT_EQ(all->GetCount(), 3);
    }
    void TearDown() override
    {
        DisposeObject(all);
        ResetVendorRegistry();
        SetCurrentDeviceLibrary(nullptr);
        DeviceSearchText[0] = 0;
        DeviceTypeFilter = 0;
    }
    std::string Listed(int vendor, const char* text, int16_t filter)
    {
        SetDeviceSearchText(text);
        DeviceTypeFilter = filter;
        TVendor* v = all->Vendor(vendor);
        std::string out;
        if (v->FilterDevices())
            for (int i = 0; i < v->devices.GetCount(); ++i)
                out += std::string(out.empty() ? "" : ",") + v->devices.Device(i)->name;
        return out;
    }
    qvtest::MessageRecorder rec;
    std::unique_ptr<TResourceFile> library;
    TVendorCollection* all = nullptr;
};

TEST_F(Catalogue, FilteringBySearchTextAndType)
{
    struct Case {
        int vendor;
        const char* text;
        int16_t filter;
        const char* listed;
    } cases[] = {
        {0, "", 0, "AB25X,X52,125B,M25 P80,MCU25"},     // everything, pool order
        {0, "", 2, "AB25X,X52,M25 P80"},                // Flash only
        {0, "", 1, "125B"},                             // EPROM only
        {0, "AB25", 0, "AB25X,125B,M25 P80,MCU25"},     // A, B consumed by the vendor name
        {1, "AB25", 0, "AB25"},                         // nothing consumed: A, B, 2, 5 in order
        {0, "abcd", 0, "AB25X,X52,125B,M25 P80,MCU25"}, // the whole vendor name: all, any case
        {0, "ab 2 5", 2, "AB25X,M25 P80"},              // blanks removed, type still applies
        {0, "ABCDP8", 0, "M25 P80"},                    // the rest matched across the name's blank
        {0, "Z", 0, ""},
        {2, "", 0, ""}, // missing pool: no devices
    };
    for (const Case& c : cases)
        EXPECT_EQ(Listed(c.vendor, c.text, c.filter), c.listed) << c.vendor << " '" << c.text << "' " << c.filter;
    EXPECT_TRUE(rec.Logged("Device pool of vendor NOPOOL not found !"));
}

TEST_F(Catalogue, InOrderMatchRule)
{
    EXPECT_EQ(InOrderMatchRest("AB25", "ABCD"), "25");
    EXPECT_EQ(InOrderMatchRest("AB25", "qrs"), "AB25");
    EXPECT_EQ(InOrderMatchRest("25", "x2y5"), "");
    EXPECT_EQ(InOrderMatchRest("", "ANY"), "");
    SetDeviceSearchText(" a b\tc ");
    EXPECT_STREQ(DeviceSearchText, "ABC");
    SetDeviceSearchText(std::string(80, 'x').c_str());
    EXPECT_EQ(std::strlen(DeviceSearchText), kSearchTextLength);
}

TEST_F(Catalogue, FindDeviceByPrefixAndDigits)
{
    TVendor* abcd = all->Vendor(0);
    int index = -1;
    SetDeviceSearchText("25");
    EXPECT_TRUE(abcd->FindDevice(1, index)); // "25X" from the first digit
    EXPECT_EQ(abcd->devices.Device(index)->name, std::string("AB25X"));
    SetDeviceSearchText("ABCDM25");
    EXPECT_TRUE(abcd->FindDevice(0, index)); // vendor name and device name
    EXPECT_EQ(abcd->devices.Device(index)->name, std::string("M25 P80"));
    SetDeviceSearchText("ABCDM25P8"); // the blank of the key stops the prefix
    EXPECT_FALSE(abcd->FindDevice(0, index));
    SetDeviceSearchText("X5");
    EXPECT_TRUE(abcd->FindDevice(2, index));
    EXPECT_EQ(abcd->devices.Device(index)->name, std::string("X52"));
    EXPECT_FALSE(abcd->FindDevice(-1, index));
}

TEST_F(Catalogue, CacheAndHasMatch)
{
    TVendor* qrs = all->Vendor(1);
    EXPECT_EQ(Listed(1, "A25", 0), "AB25,BA25,A2B5");
    TDevice* first = qrs->devices.Device(0);
    EXPECT_TRUE(qrs->FilterDevices());
    EXPECT_EQ(qrs->devices.Device(0), first); // nothing rebuilt
    EXPECT_TRUE(qrs->HasMatch());             // same text: answered from the list
    SetDeviceSearchText("BA");
    EXPECT_TRUE(qrs->HasMatch());
    EXPECT_EQ(qrs->devices.GetCount(), 0); // HasMatch empties the list, builds nothing
    SetDeviceSearchText("ZZ");
    EXPECT_FALSE(qrs->HasMatch());
    EXPECT_TRUE(Listed(1, "BA", 0) == "BA25"); // rebuilt after HasMatch
}

TEST_F(Catalogue, VendorsAreOwnedOnlyByTheRegistry)
{
    EXPECT_EQ(VendorRegistry.count, 3);
    EXPECT_TRUE(VendorRegistryOwns(all->Vendor(0)));
    EXPECT_EQ(LastVendorListRead, all);
    Listed(0, "", 0);
    // Disposing of the list first, then the registry: each vendor freed once.
    DisposeObject(all);
    EXPECT_EQ(LastVendorListRead, nullptr);
    EXPECT_EQ(VendorRegistry.count, 3);
    ResetVendorRegistry();
    EXPECT_EQ(VendorRegistry.count, 0);
    // And the other order.
    all = library->GetAs<TVendorCollection>("AllDevice");
    ASSERT_NE(all, nullptr);
    TVendorCollection copy(*all);
    EXPECT_EQ(copy.OwnsItems(), 0);
    EXPECT_EQ(copy.GetCount(), 3);
    EXPECT_EQ(copy.GetCapacity(), 3);
    EXPECT_EQ(copy.GetStep(), 10);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(copy.Vendor(i), all->Vendor(i)) << i;
    ResetVendorRegistry();
    copy.ReleaseContents();
}

TEST(VendorMatch, WholeVendorNameMatchesWithoutLookingAtTheDevices)
{
    qvtest::MessageRecorder rec;
    TDevPool empty;
    TVendor v1("EMPTY"), v2("NOPOOL");
    TVendorCollection list(2, 10);
    list.SetOwnsItems(0);
    list.Append(&v1);
    list.Append(&v2);
    auto library = MakeResourceFile([&](TResourceFileWriter& w) {
        w.Put("AllDevice", &list);
        w.Put("EMPTY", &empty);
    });
    list.ReleaseContents();
    SetCurrentDeviceLibrary(library.get());
    TVendorCollection* all = library->GetAs<TVendorCollection>("AllDevice");
    ASSERT_NE(all, nullptr);
    SetDeviceSearchText("");
    DeviceTypeFilter = 0;
    EXPECT_TRUE(all->Vendor(0)->HasMatch()); // the text is used up by the name: at once
    EXPECT_FALSE(all->Vendor(0)->FilterDevices());
    DeviceTypeFilter = 2;
    EXPECT_FALSE(all->Vendor(0)->HasMatch()); // a type filter looks at the devices
    DeviceTypeFilter = 0;
    EXPECT_FALSE(all->Vendor(1)->HasMatch()); // no pool: no devices
    DisposeObject(all);
    ResetVendorRegistry();
    SetCurrentDeviceLibrary(nullptr);
}

TEST(VendorRegistryLimit, MoreThanAThousandVendorsAreRefused)
{
    qvtest::MessageRecorder rec;
    std::vector<std::unique_ptr<TVendor>> made;
    TVendorCollection list(1001, 10);
    list.SetOwnsItems(0);
    for (int i = 0; i < 1001; ++i) {
        made.push_back(std::make_unique<TVendor>(("V" + std::to_string(i)).c_str()));
        list.Append(made.back().get());
    }
    auto file = MakeResourceFile([&](TResourceFileWriter& w) { w.Put("AllDevice", &list); });
    list.ReleaseContents();
    EXPECT_EQ(file->Get("AllDevice"), nullptr);
    EXPECT_TRUE(rec.Logged("more than 1,000 vendors"));
    EXPECT_EQ(VendorRegistry.count, 1000);
    ResetVendorRegistry();
    EXPECT_EQ(VendorRegistry.count, 0);
}

} // namespace
