// The program as it runs: the subsystems installed, the simulated programmer as the bridge
// and the sample library in a working folder of the test's own, which is the program
// directory. Device > Change picks a sample device by name without showing the dialog.
#pragma once
#include "app/commands.h"
#include "app/group_calls.h"
#include "app/main_frame.h"
#include "app/msg_log.h"
#include "app/qvapp.h"
#include "app/subsystems.h"
#include "buffer/buffer.h"
#include "core/system_state.h"
#include "devlib/config_sets.h"
#include "devlib/engsect/sector_items.h"
#include "engine/groups/device_group.h"
#include "hardware/cspi25xx.h"
#include "platform/bridge/bridge.h"
#include "platform/bridge/tracing_bridge.h"
#include "platform/clock.h"
#include "platform/sim/sim_bridge.h"
#include "tests/support/message_recorder.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

QApplication& TestApp();

class Wiring : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ExitInstance frees the compiled-in lists for good; a test that ran it earlier in
        // the same process (not under ctest, which runs each test alone) leaves none.
        if (!theSectorItems || !theConfigRegisterSets)
            GTEST_SKIP() << "the compiled-in lists were freed earlier in this process";
        TestApp();
        theSystemState = SystemState();
        theProgrammer->Close();
        const char* bin = std::getenv("QV_BINARY_DIR");
        ASSERT_NE(bin, nullptr);
        dir = std::filesystem::temp_directory_path() / ("qv_wiring_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        for (const char* f : {"devR720.rez", "GAA____.rez", "GAB____.rez", "GAC____.rez"})
            std::filesystem::copy_file(std::filesystem::path(bin) / "library" / f, dir / f,
                                       std::filesystem::copy_options::overwrite_existing);
        old = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        TBuffer::SetDefaultSegmentSize(0x10000);
        InstallSubsystems();
    }
    void TearDown() override
    {
        if (dir.empty())
            return;
        DeleteDeviceGroup();
        app.reset();
        RemoveSubsystems();
        theProgrammer->Close();
        TBuffer::SetDefaultSegmentSize(0);
        std::filesystem::current_path(old);
        std::filesystem::remove_all(dir);
        theSystemState = SystemState();
    }

    // Start-up with the simulated programmer; 1 when it found the programmer.
    int StartWithProgrammer()
    {
        bridgeGuard = std::make_unique<qv::bridge::ScopedBridge>(tracer);
        app = std::make_unique<QVAPP>();
        return app->InitInstance({"qvr720"}) == 1 && theSystemState.demoMode == 0;
    }
    // Device > Change, confirmed with the named device of the sample vendor.
    void ChooseSampleDevice(const char* deviceName)
    {
        GroupCalls().selectDevice = [deviceName](const char*, DeviceSelection& chosen, QWidget*) {
            chosen = DeviceSelection{};
            std::snprintf(chosen.vendorName, sizeof chosen.vendorName, "%s", "Sample Flash Co");
            std::snprintf(chosen.deviceName, sizeof chosen.deviceName, "%s", deviceName);
            return 1;
        };
        app->OnCommand(ID_DEVICE_CHANGE);
    }
    const std::vector<CMsgLine>& Lines() const { return app->MainFrame()->LogPane()->Book().Lines(); }
    // The log lines from `from` on, each as its level, a blank and its text.
    std::vector<std::string> LinesFrom(size_t from) const
    {
        std::vector<std::string> out;
        for (size_t i = from; i < Lines().size(); ++i)
            out.push_back(std::to_string(Lines()[i].level) + " " + Lines()[i].text);
        return out;
    }

    qvtest::MessageRecorder rec;
    qv::VirtualClock clock;
    qv::ScopedClock clockGuard{clock};
    qv::sim::SimProgrammer sim;
    std::unique_ptr<qv::bridge::MpsseBridge> driver = qv::sim::MakeMpsseBridge(sim);
    qv::bridge::TracingBridge tracer{*driver};
    std::unique_ptr<qv::bridge::ScopedBridge> bridgeGuard;
    std::unique_ptr<QVAPP> app;
    std::filesystem::path dir, old;
};
