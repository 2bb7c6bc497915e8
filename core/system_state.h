// The one process-wide record of the run: gate flags, folders, identity, module words,
// result bytes, statistics and the state device operations carry between steps.
#pragma once
#include "core/insertion_status.h"
#include "core/result_state.h"

#include <cstdint>
#include <string>
#include <vector>

struct ProtOptionSet;
struct ConfigRegisterSet;

struct ScreenRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Nearest Linux facts standing in for the Windows version record.
struct OsVersionInfo {
    uint32_t size = 156;
    std::string productType;     // distribution id, e.g. "debian"
    std::string productVersion;  // distribution version, e.g. "12"
    std::string prettyName;      // e.g. "Debian GNU/Linux 12 (bookworm)"
    std::string kernelType;      // e.g. "linux"
    std::string kernelVersion;   // e.g. "6.1.0-18-amd64"
    std::string cpuArchitecture; // e.g. "x86_64"
};

struct PinRoleMaskPair {
    uint32_t first[3] = {0, 0, 0};
    uint32_t second[3] = {0, 0, 0};
};

class SystemState {
public:
    SystemState();
    void ResetOperationOptions();
    // Recomputes dataDir and lockFilePath from the Documents folder (construction does this).
    void InitDataDirectory();

    // Gate flags and texts
    int32_t demoMode = 1;
    int32_t noDeviceData = 1;
    int32_t loadingProject = 0;
    std::string driverVersionText;
    std::string machineInfoText;
    std::string bridgeText; // the last "USB bridge: ..." notice: the bridge in use
    int32_t osLabelVariant = 0;

    // Configuration and operation state
    int32_t configIsOptionSet = 1;
    int32_t configSetMapped = 0;
    const ProtOptionSet* mappedOptionSet = nullptr;
    const ConfigRegisterSet* mappedRegisterSet = nullptr;
    int32_t massProductionMode = 0;
    int32_t massProductionLoop = 0;
    int32_t insertionTimerSwitch = 0;
    int32_t insertionIgnored = 0;
    uint8_t operationModuleMask = 0;
    uint8_t ignoreModuleMask = 15;
    uint8_t indicatorState = LAMP_Blue;
    uint8_t moduleActive = 1;
    uint8_t passMask = 15;
    uint8_t failMask = 0;
    uint8_t errorState = ERR_Standby;

    // Folders (with a trailing separator for dataDir)
    char dataDir[260] = {};
    char lockFilePath[260] = {};
    char lastDataDir[260] = {};
    char lastProjectDir[260] = {};
    char lastNsfDir[260] = {};

    // System and status bytes
    OsVersionInfo osVersion;
    uint8_t progressColourCode = 7;
    uint8_t insertionStatus = INS_Standby;
    uint8_t lampCode = 13;
    PinRoleMaskPair PinRoleMasks;
    uint8_t contactStatus = 0;

    // Modules and identity
    uint16_t currentModule = 0;
    uint16_t moduleSelection = 15;
    uint16_t modulesPresent = 15;
    char machineSerial[20] = {};
    uint8_t machineId[7] = {};
    char osDescription[256] = {};

    // Operation bookkeeping and statistics
    int16_t kernelMessageIndex = 0;
    uint16_t configSetId = 0;
    int32_t targetCount = 1000;
    int32_t currentCount = 0;
    int32_t maxFailures = 5;
    int32_t failureCount = 0;
    uint16_t statisticsEnabled = 0;
    char elapsedText[20] = {};
    uint32_t startTick = 0;
    int32_t delayExpired = 0;
    uint32_t delayStart = 0;
    uint32_t delayMs = 0;
    ScreenRect insertionDialogRect;
    ScreenRect progressDialogRect;
    ScreenRect selfTestDialogRect;
};

extern SystemState theSystemState;

// The device-selection history: one list for the whole run, filled by the device selection
// dialog and emptied at the application's exit.
extern std::vector<std::string> DeviceHistory;
