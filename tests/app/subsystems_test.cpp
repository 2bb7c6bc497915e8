// The program's wiring: Device > Change through the installed subsystems loads the sample
// 25-series device into a group, fills the device view and rebuilds the menus.
#include "tests/app/wiring_fixture.h"

#include "app/dev_view.h"
#include "core/insertion_sink.h"
#include "ui/insertion_dialog.h"

#include <QAction>

namespace {

namespace fs = std::filesystem;

TEST_F(Wiring, ChangeLoadsTheChosenDeviceAndFillsTheView)
{
    // The bridge has to be in place before InitInstance, which looks for the programmer through
    // it; demoMode at 0 afterwards shows that start-up found one.
    bridgeGuard = std::make_unique<qv::bridge::ScopedBridge>(*driver);
    app = std::make_unique<QVAPP>();
    ASSERT_EQ(app->InitInstance({"qvr720"}), 1);
    ASSERT_EQ(theSystemState.demoMode, 0);

    std::string libraryAsked;
    // Stands in for the selection dialog: it fills the choice and returns 1 for a confirmed one.
    // libraryAsked is captured by reference, so the command has to run while this test's locals
    // are alive.
    GroupCalls().selectDevice = [&](const char* path, DeviceSelection& chosen, QWidget*) {
        libraryAsked = path;
        chosen = DeviceSelection{};
        std::snprintf(chosen.vendorName, sizeof chosen.vendorName, "%s", "Sample Flash Co");
        std::snprintf(chosen.deviceName, sizeof chosen.deviceName, "%s", "SIM25F020");
        chosen.kernelKind = 0;
        chosen.definitionId = 0;
        return 1;
    };
    app->OnCommand(ID_DEVICE_CHANGE);

    // Only the file name is compared, as the folder in front of it depends on the working
    // directory of the run.
    EXPECT_EQ(fs::path(libraryAsked).filename(), "devR720.rez");
    ASSERT_NE(theDeviceGroup, nullptr) << rec.AllText();
    EXPECT_EQ(theSystemState.noDeviceData, 0);
    EXPECT_TRUE(rec.boxes.empty()) << rec.AllText();
    ASSERT_NE(DeviceView, nullptr);
    EXPECT_EQ(DeviceView->deviceText, "Sample Flash Co SIM25F020");
    EXPECT_EQ(DeviceView->fileName, "No File");
    EXPECT_NE(DeviceView->sizeText, "None");
    EXPECT_NE(app->capabilities, 0u);
    EXPECT_TRUE(app->MainFrame()->Action(ID_DEVICE_READ)->isEnabled());
    ASSERT_NE(theMainBuffer, nullptr);
    EXPECT_EQ(theMainBuffer->size, 256u * 1024u);
}

// The insertion wait opens its dialog through the installed sink, on the main window.
TEST_F(Wiring, TheInsertionDialogOpensOnTheMainWindow)
{
    bridgeGuard = std::make_unique<qv::bridge::ScopedBridge>(*driver);
    app = std::make_unique<QVAPP>();
    ASSERT_EQ(app->InitInstance({"qvr720"}), 1);
    SetSubsystemsMainWindow(app->MainFrame());
    InsertionSink* sink = CurrentInsertionSink();
    // dynamic_cast yields null for a null sink as well as for a sink of another type, so this one
    // check covers both.
    ASSERT_NE(dynamic_cast<CInsertionDialogSink*>(sink), nullptr);

    sink->OpenInsertion(0, "Insertion Test Report", 0, 5, 8);
    ASSERT_NE(InsertionDialog, nullptr);
    EXPECT_EQ(InsertionDialog->parentWidget(), app->MainFrame());
    EXPECT_TRUE(InsertionDialog->isVisible());
    // TearDown calls RemoveSubsystems again, so a second call with nothing installed has to be
    // harmless.
    RemoveSubsystems(); // closes what is still open
    EXPECT_EQ(InsertionDialog, nullptr);
    EXPECT_EQ(CurrentInsertionSink(), nullptr);
}

} // namespace
