// Checks between the menu commands and the hardware link: is the programmer still there,
// which modules take part, what is in the socket, and the statistics limits.
#pragma once
#include <cstdint>
#include <functional>

// ContactStatus words: one status byte per module.
constexpr uint32_t kContactEmpty = 0x01010101;
constexpr uint32_t kContactSome = 0x02020202;
constexpr uint32_t kContactAll = 0x03030303;

// The lock file (theSystemState.lockFilePath, "QVR720.tkn") held exclusively for the
// lifetime of the object, so that only one running copy opens the bridge. The file is
// created when missing and left in place.
class LinkLockFile {
public:
    explicit LinkLockFile(const char* path);
    ~LinkLockFile();
    LinkLockFile(const LinkLockFile&) = delete;
    LinkLockFile& operator=(const LinkLockFile&) = delete;
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Repaints the device view when one is shown.
void RedrawStatusView();
// 1 when the programmer answers, or was re-opened under the lock file and is the one found
// at start-up; 0 otherwise.
int EnsureDeviceLink();
// Contact scan reduced to one ContactStatus in *out. 0 when the scan or the indicator
// frame failed (*out is then not written).
int CheckContacts(uint8_t requireEmpty, uint8_t showStatus, uint32_t* out);
// Module masks and indicator bytes from the module selection; 0 when the indicator frame failed.
int ApplyModuleSelection();
// 1 when the statistics dialog ended with OK.
int EditStatisticsConfig();

// Indicator state kept for a module other than 0 (0 or 8; 0 before any selection).
uint8_t ModuleIndicatorState(int module);

// Seams for the windows, installed by the application (empty: nothing shown).
void SetStatusViewRedraw(std::function<void()> redraw);
struct StatisticsValues {
    int32_t currentCount = 0;
    int32_t targetCount = 0;
    int32_t failureCount = 0;
    int32_t maxFailures = 0;
    uint16_t statisticsEnabled = 0;
};
// The dialog edits the values and returns 1 for OK.
void SetStatisticsDialog(std::function<int(StatisticsValues&)> dialog);
