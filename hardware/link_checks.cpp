#include "hardware/link_checks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>

#include "core/system_state.h"
#include "hardware/cspi25xx.h"
#include "platform/clock.h"
#include "platform/controller_codes.h"

namespace {

std::function<void()>& RedrawHook()
{
    static std::function<void()> hook;
    return hook;
}

std::function<int(StatisticsValues&)>& StatisticsHook()
{
    static std::function<int(StatisticsValues&)> hook;
    return hook;
}

constexpr uint8_t kModuleBits[4] = {1, 2, 4, 8};
// Entry 0 stays 0, because module 0 has its state in theSystemState.indicatorState.
uint8_t moduleIndicatorStates[4] = {};

// A module number of 4 or more gives no bit and so counts as not selected.
uint16_t ModuleBit(uint16_t module) { return module < 4 ? kModuleBits[module] : 0; }

} // namespace

LinkLockFile::LinkLockFile(const char* path)
{
    if (!path || !*path)
        return;
    fd_ = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

LinkLockFile::~LinkLockFile()
{
    if (fd_ >= 0)
        ::close(fd_); // closing releases the lock; the file stays
}

void SetStatusViewRedraw(std::function<void()> redraw) { RedrawHook() = std::move(redraw); }
void SetStatisticsDialog(std::function<int(StatisticsValues&)> dialog) { StatisticsHook() = std::move(dialog); }

uint8_t ModuleIndicatorState(int module) { return module >= 0 && module < 4 ? moduleIndicatorStates[module] : 0; }

void RedrawStatusView()
{
    if (RedrawHook())
        RedrawHook()();
}

int EnsureDeviceLink()
{
    CSPI25XX& p = *theProgrammer;
    if (p.Lib().SPI_GetHiSpeedDeviceType(p.m_hDevice, &p.m_nDeviceType) == 0)
        return 1;
    p.Close();
    Sleep(100);
    LinkLockFile lock(theSystemState.lockFilePath);
    if (!lock.Held())
        return 0;
    ProgrammerSerial expected;
    std::memcpy(expected.bytes, theSystemState.machineId, sizeof expected.bytes);
    int result = p.OpenDevice(expected);
    std::memcpy(theSystemState.machineId, expected.bytes, sizeof expected.bytes);
    if (p.m_bConnected == 0) {
        p.Close();
        result = 0;
    }
    return result;
}

int CheckContacts(uint8_t requireEmpty, uint8_t showStatus, uint32_t* out)
{
    CSPI25XX& p = *theProgrammer;
    // A scan that could not run says nothing about the socket.
    if (!p.ScanContacts())
        return 0;
    uint32_t status = kContactEmpty;
    const uint32_t skipped = theSystemState.PinRoleMasks.first[0] | theSystemState.PinRoleMasks.second[0];
    auto checked = [&](int i) { return ((skipped >> i) & 1) == 0; };

    if (showStatus) {
        bool anyContact = false, anyNotFull = false;
        for (int i = 0; i < 10; ++i) {
            if (!checked(i))
                continue;
            if (p.m_ContactResult[i] != 3)
                anyContact = true;
            if (p.m_ContactResult[i] != 0)
                anyNotFull = true;
        }
        uint8_t indicator = IND_NoPin;
        if (anyContact) {
            status = anyNotFull ? kContactSome : kContactAll;
            indicator = anyNotFull ? IND_SomePins : IND_AllPins;
        }
        if (!p.SetIndicator(indicator))
            return 0;
    }
    if (requireEmpty) {
        for (int i = 0; i < 10; ++i)
            if (checked(i) && p.m_ContactResult[i] != 3)
                status = 0;
    }
    if (out)
        *out = status;
    return 1;
}

int ApplyModuleSelection()
{
    SystemState& s = theSystemState;
    int result = 1;
    uint16_t selection = s.moduleSelection;
    uint16_t current = s.currentModule;
    if (!s.demoMode) {
        selection = static_cast<uint16_t>(selection & (s.modulesPresent & 0xF));
        if ((selection & 1) && s.moduleActive == 0)
            selection = static_cast<uint16_t>(selection & ~1u);
        if (!(selection & ModuleBit(current)) && (selection & 1))
            current = 0;
    } else if (!(selection & ModuleBit(current))) {
        selection = static_cast<uint16_t>(selection | ModuleBit(current));
    }
    s.moduleSelection = selection;
    s.currentModule = current;
    s.passMask = static_cast<uint8_t>(selection & 0xFF);
    s.failMask = static_cast<uint8_t>(~s.passMask & 0xF);
    if (!s.demoMode && (selection & 1) && !theProgrammer->SetIndicator(IND_Pass))
        result = 0;

    s.indicatorState = (selection & 1) ? LAMP_TextBlue : LAMP_Off;
    if (current == 0)
        s.indicatorState = selection != 0 ? LAMP_Blue : LAMP_Off;
    else if (current < 4)
        moduleIndicatorStates[current] = selection != 0 ? LAMP_Blue : LAMP_Off;
    s.ignoreModuleMask = s.indicatorState != LAMP_Off ? 0xFF : 0xFE;
    RedrawStatusView();
    return result;
}

int EditStatisticsConfig()
{
    if (!StatisticsHook())
        return 0;
    SystemState& s = theSystemState;
    StatisticsValues values{s.currentCount, s.targetCount, s.failureCount, s.maxFailures, s.statisticsEnabled};
    if (StatisticsHook()(values) != 1)
        return 0;
    s.currentCount = values.currentCount;
    s.targetCount = values.targetCount;
    s.failureCount = values.failureCount;
    s.maxFailures = values.maxFailures;
    s.statisticsEnabled = values.statisticsEnabled;
    return 1;
}
