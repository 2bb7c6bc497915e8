// The device view's texts for a selection and a definition, the supply rules and the
// counters.
#include "engine/groups/device_group.h"
#include "core/system_state.h"
#include "app/dev_view.h"
#include "devlib/catalogue_tables.h"
#include "devlib/dev_records.h"
#include "devlib/wave_pin.h"
#include "ui/color_static.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QLabel>

#include <cstring>
#include <map>
#include <string>

QApplication& TestApp();

namespace {

class DevViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApp();
        // Zeroing also leaves idCodeIndex at 0, with which the view shows the device's own codes.
        std::memset(&sel, 0, sizeof sel);
        std::strcpy(sel.vendorName, "WINBOND");
        std::strcpy(sel.deviceName, "W25Q64FV");
        sel.manufacturerCode = 0xEF;
        sel.deviceCode = 0x4017;
        sel.deviceType = 1;
        sel.adapterIndex = 0;
        sel.noteIndex = 0;
        def.pinCode = new TPinCode();
        def.pinCode->pinCount = 8;
        savedState = theSystemState;
    }
    // Tests point theDeviceGroup at their own local variables, which are gone by now, and change
    // the counters whose initial values StartsWithTheNoneTexts expects.
    void TearDown() override
    {
        theDeviceGroup = nullptr;
        theSystemState = savedState;
    }
    std::string Text(int id)
    {
        QLabel* control = view.Control(id);
        return control ? control->text().toStdString() : "<none>";
    }

    DeviceSelection sel{};
    TDev def;
    CDevView view;
    SystemState savedState;
};

TEST_F(DevViewTest, StartsWithTheNoneTexts)
{
    // Nothing has been selected. The counters come from theSystemState, whose initial target is
    // 1000 and initial failure limit 5.
    view.OnPaint();
    // clang-format off
    const std::map<int, std::string> expected = {
        {1179, "None"}, {1180, "None"},     {1181, "None"},        {1182, "None"}, {1170, "Size : "},
        {1189, "None"}, {1186, "None"},     {1173, "VCC : "},      {1187, "None"}, {1174, ""},
        {1188, ""},     {1190, "Man. Code : "}, {1183, "None"},    {1178, "Dev. Code : "},
        {1184, "None"}, {1171, ""},         {1172, "No Note"},     {1027, ": 0"},  {1028, ": 1000"},
        {1029, ": 0"},  {1030, ": 5"},
    };
    // clang-format on
    for (const auto& [id, text] : expected)
        EXPECT_EQ(Text(id), text) << id;
    EXPECT_EQ(view.Control(1179)->objectName(), "1179");
    // The view itself is never shown here, so isVisible would be false for any control.
    // isVisibleTo tells whether this one would stay hidden once the view is shown.
    EXPECT_FALSE(view.Control(1033)->isVisibleTo(&view));
}

TEST_F(DevViewTest, ShowsTheSelectionAndTheDefinition)
{
    view.checksum = 0x00ABCDEF;
    view.SetDeviceInfo(&sel, &def);
    view.OnPaint();
    EXPECT_EQ(Text(1179), "WINBOND W25Q64FV");
    EXPECT_EQ(Text(1180), AdapterName(0));
    EXPECT_EQ(Text(1181), "Flash");
    EXPECT_EQ(Text(1182), "8");
    // The checksum is padded to eight hex digits, the codes below to four: 0xEF becomes "00EFh".
    EXPECT_EQ(Text(1186), "00ABCDEFh");
    EXPECT_EQ(Text(1190), "Man. Code : ");
    EXPECT_EQ(Text(1183), "00EFh");
    EXPECT_EQ(Text(1178), "Dev. Code : ");
    EXPECT_EQ(Text(1184), "4017h");
    EXPECT_EQ(Text(1172), ShortNote(0));

    // Colours: Device blue, Note cyan, the other values grey-blue.
    auto colour = [&](int id) { return static_cast<CColorStatic*>(view.Control(id))->textColour; };
    EXPECT_EQ(colour(1179), QColor(0, 0, 255));
    EXPECT_EQ(colour(1172), QColor(0, 255, 255));
    EXPECT_EQ(colour(1189), QColor(90, 90, 110));
    EXPECT_EQ(colour(1171), QColor(90, 90, 110));
}

TEST_F(DevViewTest, AnIdCodeRowGivesItsCodesAndCaptions)
{
    int index = 0;
    // Takes the first row with at least two codes, since the test reads codes[0] and codes[1]. The
    // search starts at 1 because 0 means "not found" here and "no row" in the selection.
    for (int i = 1; i < kIdCodeRows && !index; ++i)
        if (IdCodeRowAt(i) && IdCodeRowAt(i)->count >= 2)
            index = i;
    ASSERT_NE(index, 0);
    const IdCodeRow* row = IdCodeRowAt(index);
    sel.idCodeIndex = static_cast<uint16_t>(index);
    view.SetDeviceInfo(&sel, &def);
    view.OnPaint();
    char man[16], dev[16];
    // The expected codes are read from the table itself, so the test does not depend on which row
    // was found.
    std::snprintf(man, sizeof man, "%04Xh", row->codes[0]);
    std::snprintf(dev, sizeof dev, "%04Xh", row->codes[1]);
    EXPECT_EQ(Text(1190), "Man. ID : ");
    EXPECT_EQ(Text(1178), "Dev ID1 : ");
    EXPECT_EQ(Text(1183), man);
    EXPECT_EQ(Text(1184), dev);

    // An index outside the table falls back to the device's own codes.
    sel.idCodeIndex = 9999;
    view.SetDeviceInfo(&sel, &def);
    view.OnPaint();
    EXPECT_EQ(Text(1190), "Man. Code : ");
    EXPECT_EQ(Text(1183), "00EFh");
}

TEST_F(DevViewTest, NamesWithoutTerminatorsAndPinCountsAsSignedBytes)
{
    std::memset(sel.vendorName, 'V', sizeof sel.vendorName);
    std::memset(sel.deviceName, 'D', sizeof sel.deviceName);
    // 0xF8 is 248 unsigned, but read as a signed byte it is 248 - 256 = -8, the text expected
    // below.
    def.pinCode->pinCount = 0xF8;
    sel.deviceType = 7; // outside the type table
    sel.adapterIndex = -1;
    view.SetDeviceInfo(&sel, &def);
    view.OnPaint();
    // The names are cut at 23 and 29 characters; without a bound the read would run on into the
    // neighbouring fields.
    EXPECT_EQ(Text(1179), std::string(23, 'V') + " " + std::string(29, 'D'));
    EXPECT_EQ(Text(1182), "-8");
    EXPECT_EQ(Text(1181), "");
    EXPECT_EQ(Text(1180), "");
}

TEST_F(DevViewTest, SuppliesShowWhileTheirGroupIsCurrent)
{
    // Only the addresses of these two integers matter, as identities of two groups. They are not
    // group objects, so the view may compare the pointers but not follow them.
    int groupA = 0, groupB = 0;
    int32_t vcc = 3300, vpp = 12000;
    // The view gets the address of the pointer and reads through both levels at each paint. The
    // later change of vpp to 0 therefore shows without another SetSupplySources.
    int32_t* vccVar = &vcc;
    int32_t* vppVar = &vpp;
    theDeviceGroup = reinterpret_cast<TProgramableDevGroup*>(&groupA);
    // theDeviceGroup is set before this call because the sources count only while the group they
    // were given for is current.
    view.SetSupplySources(&vccVar, &vppVar);
    view.OnPaint();
    EXPECT_EQ(Text(1173), "VCC : ");
    // The values are in millivolts: 3300 is shown as 3.30V.
    EXPECT_EQ(Text(1187), "3.30V");
    EXPECT_EQ(Text(1174), "VPP : ");
    EXPECT_EQ(Text(1188), "12.00V");

    vpp = 0;
    view.OnPaint();
    // A VPP of zero clears the caption as well as the value.
    EXPECT_EQ(Text(1174), "");
    EXPECT_EQ(Text(1188), "");

    // Another group took over: the old sources are not read any more; the last VCC
    // text stays.
    vcc = 5000;
    theDeviceGroup = reinterpret_cast<TProgramableDevGroup*>(&groupB);
    view.OnPaint();
    EXPECT_EQ(Text(1187), "3.30V");
    // Once the group is forgotten, a null theDeviceGroup must not pass as a match; reading the old
    // source now would show 5.00V.
    view.ForgetDeviceGroup();
    theDeviceGroup = nullptr;
    view.OnPaint();
    EXPECT_EQ(Text(1187), "3.30V");
}

TEST_F(DevViewTest, FileTextCountersAndLamp)
{
    view.fileName = "No File";
    // While this is set, "User Input" in cyan covers the file name. fileName itself is kept and
    // returns, in grey-blue, when the flag is cleared.
    view.bufferEdited = 1;
    theSystemState.currentCount = 12;
    theSystemState.targetCount = 0;
    theSystemState.failureCount = 3;
    theSystemState.maxFailures = 4;
    theSystemState.indicatorState = 2;
    view.OnPaint();
    EXPECT_EQ(Text(1171), "User Input");
    EXPECT_EQ(static_cast<CColorStatic*>(view.Control(1171))->textColour, QColor(0, 255, 255));
    EXPECT_EQ(Text(1027), ": 12");
    EXPECT_EQ(Text(1028), ": 0");
    EXPECT_EQ(Text(1029), ": 3");
    EXPECT_EQ(Text(1030), ": 4");
    // Both checked pairs fit indicatorState + 9: 2 gives 11, and 8 gives 17 below.
    EXPECT_EQ(theSystemState.lampCode, 11);
    theSystemState.indicatorState = 8;
    view.bufferEdited = 0;
    view.OnPaint();
    EXPECT_EQ(theSystemState.lampCode, 17);
    EXPECT_EQ(Text(1171), "No File");
    EXPECT_EQ(static_cast<CColorStatic*>(view.Control(1171))->textColour, QColor(90, 90, 110));
}

TEST_F(DevViewTest, ALongFilePathDoesNotWidenThePane)
{
    view.OnPaint();
    // Measured after a first paint, so the two widths differ only by the file text.
    int before = view.minimumSizeHint().width();
    view.fileName = "/data/" + std::string(2000, 'f') + ".hex";
    view.OnPaint();
    // The label keeps the whole path; only its claim on the layout is limited.
    EXPECT_EQ(Text(1171), view.fileName);
    EXPECT_LE(view.minimumSizeHint().width(), before);
    EXPECT_LT(before, 720);
}

// Counts the paints of one widget.
struct PaintCount : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false passes the event on to the view; true would swallow the very paint being
        // counted.
        return false;
    }
};

// A paint that writes texts the controls already show asks for no further paint: otherwise
// the view repaints on every pass of the event loop, also while an operation pumps it.
TEST_F(DevViewTest, APaintLeavesNothingToPaint)
{
    int group = 0;
    int32_t vcc = 3300, vpp = 12000;
    int32_t* vccVar = &vcc;
    int32_t* vppVar = &vpp;
    theDeviceGroup = reinterpret_cast<TProgramableDevGroup*>(&group);
    view.SetDeviceInfo(&sel, &def);
    view.SetSupplySources(&vccVar, &vppVar);
    view.resize(720, 200);
    view.show();
    // Covers both forms of the VPP texts, filled at 12000 and cleared at 0, since either could ask
    // for another paint.
    for (int32_t supply : {int32_t{12000}, int32_t{0}}) {
        vpp = supply;
        view.repaint();
        for (int i = 0; i < 3; ++i) // the show and the changed texts settle
            QCoreApplication::processEvents();
        // Installed only after the events have settled, so paints caused by the show or by changed
        // texts are not counted.
        PaintCount count;
        view.installEventFilter(&count);
        // repaint paints at once, which accounts for the single paint. An update requested during
        // it would arrive through the event loop and raise the count to 2 in the second check.
        view.repaint();
        EXPECT_EQ(count.paints, 1);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(count.paints, 1) << supply;
        view.removeEventFilter(&count);
    }
    EXPECT_EQ(Text(1187), "3.30V");
    EXPECT_EQ(Text(1188), "");
}

} // namespace
