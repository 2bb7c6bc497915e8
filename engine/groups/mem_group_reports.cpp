// The error reports of the memory group: compare differences, failed modules and failed
// addresses, each leaving module 0 marked failed.
#include "engine/groups/mem_group.h"

#include "engine/groups/bound_access.h"

#include "core/messages.h"
#include "core/system_state.h"
#include "engine/kernel_services.h"

#include <cstring>
#include <string>

namespace {

// Index of the first difference, or count.
uint64_t FirstDifference(const uint8_t* a, const uint8_t* b, uint64_t count)
{
    // Equal blocks, including a count of zero, leave here, so the scan below needs no bound: a
    // differing byte is certain to lie before count.
    if (std::memcmp(a, b, count) == 0)
        return count;
    uint64_t i = 0;
    while (a[i] == b[i])
        ++i;
    return i;
}

} // namespace

int TMemGroup::ReportMismatch(const char* name, const uint8_t* device, const uint8_t* expected, uint64_t count,
                              uint64_t bufferAddress, uint64_t deviceAddress)
{
    const uint64_t i = FirstDifference(device, expected, count);
    if (i == count)
        return 1;
    LogMessage(LOG_Error, "%s error on Device Address %sh, Buffer Address %sh", name,
               HexText(deviceAddress + i).c_str(), HexText(bufferAddress + i).c_str());
    LogMessage(LOG_Error, "Expect Data %sh", BytesHexLastFirst(expected + i, 1).c_str());
    LogMessage(LOG_Error, "Device Data %sh", BytesHexLastFirst(device + i, 1).c_str());
    theSystemState.errorState = ERR_Failure;
    return 1;
}

int TMemGroup::ReportMismatchAddress(const char* name, const uint8_t* device, const uint8_t* expected, uint64_t count,
                                     uint64_t, uint64_t deviceAddress)
{
    const uint64_t i = FirstDifference(device, expected, count);
    if (i == count)
        return 1;
    ReportStopAddress(name, deviceAddress + i);
    return 1;
}

void TMemGroup::ReportStopAddress(const char* name, uint64_t deviceAddress)
{
    LogMessage(LOG_Error, "%s error on  Device Address %sh", name, HexText(deviceAddress).c_str());
    theSystemState.errorState = ERR_Failure;
}

int TMemGroup::ReportAddressError(const char* name, uint8_t, uint64_t bufferAddress)
{
    SystemState& ss = theSystemState;
    const uint32_t deviceAddress = static_cast<uint32_t>(bufferAddress / static_cast<uint64_t>(bytesPerWord));
    if (std::strncmp(name, "Verifying Configuration", 23) == 0)
        LogMessage(LOG_Error, "%s error", name);
    else
        LogMessage(LOG_Error, "%s error on Device Address %sh, Buffer Address %sh", name,
                   HexText(deviceAddress).c_str(), HexText(bufferAddress).c_str());
    ss.failMask |= 1;
    ss.errorState = ERR_Failure;
    return SettleAfterReport();
}

// Rebuilds passMask as the low-nibble complement of failMask, so a failMask of 0Fh gives 0 and 0Eh
// gives 1. The flags are published after the delay whatever it returned, and that return value
// tells the reporting method's caller whether to go on.
int TMemGroup::SettleAfterReport()
{
    SystemState& ss = theSystemState;
    ss.passMask = static_cast<uint8_t>(~ss.failMask & 0x0F);
    const int r = SettleDelay();
    PublishOperationFlags();
    return r;
}

int TMemGroup::ReportModuleError(const char* name, uint8_t result, uint64_t bufferAddress)
{
    SystemState& ss = theSystemState;
    if (!PublishInactiveModules())
        return 0;
    if (((ss.failMask | result) & 1) == 0) {
        uint8_t expected[8] = {};
        const int width = bytesPerWord > 0 && bytesPerWord <= 8 ? bytesPerWord : 1;
        if (theMainBuffer != nullptr)
            theMainBuffer->Read(expected, bufferAddress, static_cast<uint32_t>(width));
        LogMessage(LOG_Error, "%s error on Module %s Device Address %sh, Buffer Address %sh", name, "0",
                   HexText(bufferAddress / static_cast<uint64_t>(width)).c_str(), HexText(bufferAddress).c_str());
        LogMessage(LOG_Error, "Expect Data %sh", BytesHexLastFirst(expected, width).c_str());
        // The device word is not read back here, so no "Device Data" line is made up.
        ss.failMask |= 1;
        ss.errorState = ERR_Failure;
    }
    return SettleAfterReport();
}
