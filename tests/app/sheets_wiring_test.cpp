// The sheets as the program opens them: Parameters (F3) with the device view showing the
// new supply at once, Operation (F4) with its address-range retry, Configuration (Alt+U)
// on a paged set, and the set-up sheets of mass production.
#include "tests/app/wiring_fixture.h"

#include "app/dev_view.h"
#include "engine/groups/mem_group.h"
#include "hardware/link_checks.h"
#include "ui/insertion_dialog.h"
#include "ui/options_page.h"
#include "ui/para_page.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

namespace {

class SheetsWiring : public Wiring {
protected:
    // The simulated programmer and a sample device of the 25-series family file.
    bool StartWith(const char* vendor, const char* device, uint16_t definitionId)
    {
        if (!StartWithProgrammer())
            return false;
        GroupCalls().selectDevice = [=](const char*, DeviceSelection& chosen, QWidget*) {
            chosen = DeviceSelection{};
            std::snprintf(chosen.vendorName, sizeof chosen.vendorName, "%s", vendor);
            std::snprintf(chosen.deviceName, sizeof chosen.deviceName, "%s", device);
            chosen.kernelKind = 0;
            chosen.definitionId = definitionId;
            return 1;
        };
        app->OnCommand(ID_DEVICE_CHANGE);
        return theDeviceGroup != nullptr;
    }
    // Runs the command; each sheet it opens is handed to the next step, in order.
    void RunWithSheets(uint16_t id, std::vector<std::function<void(COptionsDialog&)>> steps)
    {
        pending_ = std::move(steps);
        ArmNext();
        app->OnCommand(id);
        EXPECT_TRUE(pending_.empty()) << pending_.size() << " sheets did not open";
        pending_.clear();
    }
    static void Press(COptionsDialog& sheet, int id) { sheet.findChild<QPushButton*>(QString::number(id))->click(); }
    static QLineEdit* Field(COptionsDialog& sheet, int id) { return sheet.findChild<QLineEdit*>(QString::number(id)); }

    std::vector<std::string> captions;

private:
    void ArmNext()
    {
        QTimer::singleShot(0, [this] {
            auto* sheet = qobject_cast<COptionsDialog*>(QApplication::activeModalWidget());
            if (!sheet || pending_.empty()) {
                ADD_FAILURE() << "no sheet to work on";
                if (sheet)
                    sheet->reject();
                return;
            }
            captions.push_back(sheet->windowTitle().toStdString());
            auto step = pending_.front();
            pending_.erase(pending_.begin());
            if (!pending_.empty())
                ArmNext();
            step(*sheet);
        });
    }
    std::vector<std::function<void(COptionsDialog&)>> pending_;
};

TEST_F(SheetsWiring, ParametersOkShowsTheNewSupplyAtOnceCancelKeepsIt)
{
    ASSERT_TRUE(StartWith("Sample Flash Co", "SIM25F020", 0)) << rec.AllText();
    ASSERT_NE(DeviceView, nullptr);
    ASSERT_NE(BoundKernel.vcc, nullptr);
    // Shown and exposed, so that a repaint paints at once.
    app->MainFrame()->show();
    QApplication::processEvents();
    DeviceView->RedrawNow();
    EXPECT_EQ(DeviceView->vccText, "3.30V");
    RunWithSheets(ID_OPTIONS_PARAMETERS, {[](COptionsDialog& sheet) {
                      Field(sheet, 100)->setText("3.0V"); // VCC, variable 0
                      Press(sheet, 2);
                  }});
    EXPECT_EQ(*BoundKernel.vcc, 3300);
    EXPECT_EQ(DeviceView->vccText, "3.30V");
    RunWithSheets(ID_OPTIONS_PARAMETERS, {[](COptionsDialog& sheet) {
                      EXPECT_EQ(Field(sheet, 100)->text(), "3.3V");
                      Field(sheet, 100)->setText("3.0V");
                      Press(sheet, 1);
                  }});
    EXPECT_EQ(captions, (std::vector<std::string>{"Programming Parameters", "Programming Parameters"}));
    EXPECT_EQ(*BoundKernel.vcc, 3000);
    EXPECT_EQ(DeviceView->vccText, "3.00V");
}

TEST_F(SheetsWiring, OperationRepeatsUntilTheAddressRangeIsValid)
{
    ASSERT_TRUE(StartWith("Sample Flash Co", "SIM25F020", 0)) << rec.AllText();
    auto* group = dynamic_cast<TMemGroup*>(theDeviceGroup);
    ASSERT_NE(group, nullptr);
    RunWithSheets(ID_OPTIONS_OPERATION, {[](COptionsDialog& sheet) {
                                             Field(sheet, 100)->setText("1000"); // Start Address
                                             Field(sheet, 101)->setText("FFF");  // End Address
                                             Press(sheet, 1);
                                         },
                                         [](COptionsDialog& sheet) {
                                             EXPECT_EQ(Field(sheet, 101)->text(), "FFF");
                                             Field(sheet, 101)->setText("1FFF");
                                             Press(sheet, 1);
                                         }});
    EXPECT_EQ(captions, (std::vector<std::string>{"Device Operation Option", "Device Operation Option"}));
    EXPECT_TRUE(rec.Boxed("Illegal range of address setting ! Retry again !")) << rec.AllText();
    EXPECT_EQ(group->RangeNumber(0), 0x1000u);
    EXPECT_EQ(group->RangeNumber(1), 0x1FFFu);
    EXPECT_EQ(group->editorOffset, 0x1000u);
}

TEST_F(SheetsWiring, ConfigurationOpensThePagesOfTheSet)
{
    struct Case {
        const char* vendor;
        const char* device;
        uint16_t definitionId;
        int pages;
    } cases[] = {{"Sample Flash Co", "SIM25F020", 0, 1},
                 {"Sample Flash Co", "SIM25N128", 7, 2},
                 {"Sample MCU Co", "SIMMCU15", 8, 1},
                 {"Sample MCU Co", "SIMMCU91", 9, 3}};
    ASSERT_TRUE(StartWithProgrammer());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        GroupCalls().selectDevice = [&](const char*, DeviceSelection& chosen, QWidget*) {
            chosen = DeviceSelection{};
            std::snprintf(chosen.vendorName, sizeof chosen.vendorName, "%s", c.vendor);
            std::snprintf(chosen.deviceName, sizeof chosen.deviceName, "%s", c.device);
            chosen.definitionId = c.definitionId;
            return 1;
        };
        app->OnCommand(ID_DEVICE_CHANGE);
        ASSERT_NE(theConfigState, nullptr);
        ASSERT_TRUE(app->MainFrame()->Action(ID_DEVICE_CONFIGURATION)->isEnabled());
        const ConfigState before = *theConfigState;
        int pages = 0;
        RunWithSheets(ID_DEVICE_CONFIGURATION, {[&](COptionsDialog& sheet) {
                          pages = sheet.PageCount();
                          for (int k = 0; k < pages; ++k)
                              sheet.Tabs()->setCurrentIndex(k);
                          Press(sheet, 1);
                      }});
        EXPECT_EQ(pages, c.pages);
        EXPECT_EQ(std::memcmp(theConfigState, &before, sizeof before), 0);
    }
}

// Cancel on the set-up sheets keeps the previous settings and production starts with them:
// both sheets and the statistics dialog come up, then the insertion wait (aborted here).
TEST_F(SheetsWiring, MassProductionStartsWhateverItsSetUpSheetsReturned)
{
    ASSERT_TRUE(StartWith("Sample Flash Co", "SIM25N128", 7)) << rec.AllText();
    int statistics = 0;
    SetStatisticsDialog([&statistics](StatisticsValues&) { return statistics++, 0; });
    int aborted = 0;
    bool watching = true;
    std::function<void()> abortWait = [&] {
        if (!watching)
            return;
        if (InsertionDialog) {
            InsertionDialog->abortButton->click();
            ++aborted;
        }
        QTimer::singleShot(1, abortWait);
    };
    QTimer::singleShot(1, abortWait);
    const size_t before = Lines().size();
    RunWithSheets(ID_DEVICE_MASS_PRODUCTION, {[](COptionsDialog& sheet) { Press(sheet, 2); },
                                              [](COptionsDialog& sheet) {
                                                  EXPECT_EQ(sheet.PageCount(), 2);
                                                  Press(sheet, 2);
                                              }});
    watching = false;
    QApplication::processEvents();
    SetStatisticsDialog(nullptr);
    EXPECT_EQ(captions, (std::vector<std::string>{"Device Operation Option", "Configuration"}));
    EXPECT_EQ(statistics, 1);
    EXPECT_GE(aborted, 1);
    EXPECT_EQ(theSystemState.massProductionMode, 0);
    for (const std::string& line : LinesFrom(before))
        EXPECT_EQ(line.find("cancelled"), std::string::npos) << line;
}

} // namespace
