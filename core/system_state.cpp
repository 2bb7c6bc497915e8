/*
 * Defines the global program state and fills it at construction. The constructor sets the
 * operation defaults, records the system description through QSysInfo, and has InitDataDirectory
 * create the data folder and store its path. ResetOperationOptions can also be called alone to
 * return to the defaults without touching the paths or system data.
 */
#include "core/system_state.h"

#include <QDir>
#include <QStandardPaths>
#include <QSysInfo>

#include <cstdio>
#include <cstring>

namespace {

// Cuts text that doesn't fit and always ends it with a zero byte, for a cap above 0.
void CopyText(char* dst, size_t cap, const std::string& s) { std::snprintf(dst, cap, "%s", s.c_str()); }

} // namespace

SystemState theSystemState;
std::vector<std::string> DeviceHistory;

SystemState::SystemState()
{
    ResetOperationOptions();

    osVersion.productType = QSysInfo::productType().toStdString();
    osVersion.productVersion = QSysInfo::productVersion().toStdString();
    osVersion.prettyName = QSysInfo::prettyProductName().toStdString();
    osVersion.kernelType = QSysInfo::kernelType().toStdString();
    osVersion.kernelVersion = QSysInfo::kernelVersion().toStdString();
    osVersion.cpuArchitecture = QSysInfo::currentCpuArchitecture().toStdString();

    InitDataDirectory();

    // Readable description: distribution, kernel and word size, in the role of the
    // Windows product line.
    std::string bits = QSysInfo::buildAbi().contains("64") ? "64-bit" : "32-bit";
    // The bits come from the build ABI, so they tell this program's word size, not the kernel's.
    std::string desc =
        osVersion.prettyName + " (" + osVersion.kernelType + " " + osVersion.kernelVersion + "), " + bits;
    CopyText(osDescription, sizeof osDescription, desc);
    osLabelVariant = osVersion.cpuArchitecture == "x86_64" ? 1 : 0;
}

void SystemState::InitDataDirectory()
{
    // Emptied first, so the early return below leaves both paths as empty strings.
    dataDir[0] = 0;
    lockFilePath[0] = 0;
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty() || !QDir().mkpath(docs))
        return;
    QString lock = QDir(docs).filePath("QVR720.tkn");
    QString data = QDir(docs).filePath("Veltronix Dedozuvod Corp.");
    QDir().mkpath(data);
    data = QDir(data).filePath("Quorvex-R720");
    QDir().mkpath(data);
    CopyText(lockFilePath, sizeof lockFilePath, lock.toStdString());
    // The closing "/" lets a file name be appended directly.
    CopyText(dataDir, sizeof dataDir, (data + "/").toStdString());
}

// Clears the run counters as well as the options, so a call between runs loses the current count
// and failures.
void SystemState::ResetOperationOptions()
{
    configIsOptionSet = 1;
    configSetMapped = 0;
    mappedOptionSet = nullptr;
    mappedRegisterSet = nullptr;
    massProductionMode = 0;
    massProductionLoop = 0;
    insertionTimerSwitch = 0;
    insertionIgnored = 0;
    operationModuleMask = 0;
    errorState = ERR_Standby;
    progressColourCode = 7;
    insertionStatus = INS_Standby;
    lampCode = 13;
    PinRoleMasks = PinRoleMaskPair{};
    kernelMessageIndex = 0;
    configSetId = 0;
    targetCount = 1000;
    currentCount = 0;
    maxFailures = 5;
    failureCount = 0;
    statisticsEnabled = 0;
}
