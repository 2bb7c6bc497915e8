// A whole run of the application object in a test: the process-wide state a fresh run
// starts with, the virtual clock, the bridge of the test, and what the run leaves behind.
#pragma once
#include "engine/groups/device_group.h"
#include "engine/groups/device_loader.h"
#include "core/system_state.h"
#include "app/group_calls.h"
#include "app/qvapp.h"
#include "app/window_placement.h"
#include "hardware/cspi25xx.h"
#include "platform/bridge/bridge.h"
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QStringList>

#include <cstring>
#include <memory>

QApplication& TestApp();

class AppRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApp();
        ResetRunState();
        theProgrammer->Close();
    }
    // Drops the application, the link and the group the run left behind.
    void EndRun()
    {
        app.reset();
        theProgrammer->Close();
        ReleaseDeviceGroup();
        GroupCalls() = DeviceGroupCalls{};
    }
    // The state a new process starts with.
    static void ResetRunState()
    {
        theSystemState = SystemState();
        std::memset(WindowPlacementSection, 0, sizeof WindowPlacementSection);
    }
    // Runs the start-up with the given bridge and returns its result.
    int Start(qv::bridge::BridgeLibrary& bridge, QStringList args = {"qvr720"})
    {
        bridgeGuard = std::make_unique<qv::bridge::ScopedBridge>(bridge);
        app = std::make_unique<QVAPP>();
        return app->InitInstance(args);
    }

    qv::VirtualClock clock;
    qv::ScopedClock clockGuard{clock};
    std::unique_ptr<qv::bridge::ScopedBridge> bridgeGuard;
    std::unique_ptr<QVAPP> app;
};
