#include "core/system_state.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstring>

namespace {

TEST(SystemState, ConstructionValues)
{
    SystemState s;
    EXPECT_EQ(s.demoMode, 1);
    EXPECT_EQ(s.noDeviceData, 1);
    EXPECT_EQ(s.loadingProject, 0);
    EXPECT_EQ(s.passMask, 15);
    EXPECT_EQ(s.failMask, 0);
    EXPECT_EQ(s.ignoreModuleMask, 15);
    EXPECT_EQ(s.moduleActive, 1);
    EXPECT_EQ(s.moduleSelection, 15);
    EXPECT_EQ(s.modulesPresent, 15);
    EXPECT_EQ(s.targetCount, 1000);
    EXPECT_EQ(s.maxFailures, 5);
    EXPECT_EQ(s.errorState, 3);
    EXPECT_EQ(s.lampCode, 13);
    EXPECT_EQ(s.osVersion.size, 156u);
    EXPECT_EQ(s.machineSerial[0], 0);
    EXPECT_NE(s.osDescription[0], 0);
}

TEST(SystemState, ResetLeavesGateFlagsModulesAndMasksAlone)
{
    SystemState s;
    s.demoMode = 0;
    s.noDeviceData = 0;
    s.moduleSelection = 3;
    s.currentModule = 2;
    s.indicatorState = 5;
    s.moduleActive = 0;
    s.passMask = 1;
    s.failMask = 14;
    std::strcpy(s.machineSerial, "AB0102030405");
    s.errorState = 0;
    s.targetCount = 7;
    s.currentCount = 9;
    s.failureCount = 2;
    s.maxFailures = 1;
    s.statisticsEnabled = 1;
    s.PinRoleMasks.first[1] = 5;
    s.configSetMapped = 1;
    s.configIsOptionSet = 0;
    s.lampCode = 2;
    s.ResetOperationOptions();
    EXPECT_EQ(s.errorState, 3);
    EXPECT_EQ(s.targetCount, 1000);
    EXPECT_EQ(s.currentCount, 0);
    EXPECT_EQ(s.failureCount, 0);
    EXPECT_EQ(s.maxFailures, 5);
    EXPECT_EQ(s.statisticsEnabled, 0);
    EXPECT_EQ(s.PinRoleMasks.first[1], 0u);
    EXPECT_EQ(s.configSetMapped, 0);
    EXPECT_EQ(s.configIsOptionSet, 1);
    EXPECT_EQ(s.lampCode, 13);
    EXPECT_EQ(s.demoMode, 0);
    EXPECT_EQ(s.noDeviceData, 0);
    EXPECT_EQ(s.moduleSelection, 3);
    EXPECT_EQ(s.currentModule, 2);
    EXPECT_EQ(s.indicatorState, 5);
    EXPECT_EQ(s.moduleActive, 0);
    EXPECT_EQ(s.passMask, 1);
    EXPECT_EQ(s.failMask, 14);
    EXPECT_STREQ(s.machineSerial, "AB0102030405");
}

TEST(SystemState, DataDirectoryUnderDocumentsIsCreated)
{
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    std::string data = QDir(docs).filePath("Veltronix Dedozuvod Corp./Quorvex-R720").toStdString() + "/";
    EXPECT_EQ(std::string(theSystemState.dataDir), data);
    EXPECT_EQ(std::string(theSystemState.lockFilePath), QDir(docs).filePath("QVR720.tkn").toStdString());
    EXPECT_TRUE(QFileInfo(QString::fromStdString(data)).isDir());
    EXPECT_TRUE(DeviceHistory.empty());
}

} // namespace
