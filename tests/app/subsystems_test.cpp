// The program's wiring: Device > Change through the installed subsystems loads the sample
// 25-series device into a group, fills the device view and rebuilds the menus.
#include "app/commands.h"
#include "engine/groups/device_group.h"
#include "core/system_state.h"
#include "app/dev_view.h"
#include "app/group_calls.h"
#include "app/main_frame.h"
#include "app/qvapp.h"
#include "app/subsystems.h"
#include "buffer/buffer.h"
#include "devlib/config_sets.h"
#include "devlib/engsect/sector_items.h"
#include "hardware/cspi25xx.h"
#include "platform/bridge/bridge.h"
#include "platform/clock.h"
#include "platform/sim/sim_programmer.h"
#include "tests/support/message_recorder.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

QApplication& TestApp();

namespace {

namespace fs = std::filesystem;

class Wiring : public ::testing::Test {
protected:
    void SetUp() override {
        // ExitInstance frees the compiled-in lists for good; a test that ran it earlier in
        // the same process (not under ctest, which runs each test alone) leaves none.
        if (!theSectorItems || !theConfigRegisterSets)
            GTEST_SKIP() << "the compiled-in lists were freed earlier in this process";
        TestApp();
        theSystemState = SystemState();
        theProgrammer->Close();
        const char* bin = std::getenv("QV_BINARY_DIR");
        ASSERT_NE(bin, nullptr);
        dir = fs::temp_directory_path() / ("qv_wiring_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        for (const char* f : {"devR720.rez", "GAA____.rez", "GAB____.rez", "GAC____.rez"})
            fs::copy_file(fs::path(bin) / "library" / f, dir / f, fs::copy_options::overwrite_existing);
        old = fs::current_path();
        fs::current_path(dir);
        TBuffer::SetDefaultSegmentSize(0x10000);
        InstallSubsystems();
    }
    void TearDown() override {
        if (dir.empty())
            return;
        DeleteDeviceGroup();
        app.reset();
        RemoveSubsystems();
        theProgrammer->Close();
        TBuffer::SetDefaultSegmentSize(0);
        fs::current_path(old);
        fs::remove_all(dir);
        theSystemState = SystemState();
    }

    qvtest::MessageRecorder rec;
    qv::VirtualClock clock;
    qv::ScopedClock clockGuard{clock};
    qv::sim::SimProgrammer sim;
    std::unique_ptr<qv::bridge::ScopedBridge> bridgeGuard;
    std::unique_ptr<QVAPP> app;
    fs::path dir, old;
};

TEST_F(Wiring, ChangeLoadsTheChosenDeviceAndFillsTheView) {
    bridgeGuard = std::make_unique<qv::bridge::ScopedBridge>(sim);
    app = std::make_unique<QVAPP>();
    ASSERT_EQ(app->InitInstance({"qvr720"}), 1);
    ASSERT_EQ(theSystemState.demoMode, 0);

    std::string libraryAsked;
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

} // namespace
