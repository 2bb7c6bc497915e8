// The sector pass (one kernel run per sector of the normal layout) and the configuration
// pass (one run per configuration bit), with their retry and status-polling runs.
#include "engine/groups/mem_group.h"

#include "engine/groups/bound_access.h"

#include "core/messages.h"
#include "core/system_state.h"
#include "devlib/config_sets.h"
#include "devlib/config_state.h"
#include "devlib/le_bytes.h"
#include "engine/groups/operation_frame.h"
#include "engine/rcode_interpreter.h"
#include "hardware/cspi25xx.h"
#include "platform/events.h"

#include <algorithm>

namespace {







// Walks the configuration addresses: the table's boundaries from the second on, or a
// running address growing by the configuration sector size.
class ConfigAddresses {
public:
    ConfigAddresses(const SectorLayout& table, uint64_t step, int bytesPerWord)
        : table_(table), step_(step), width_(static_cast<uint64_t>(bytesPerWord))
    {
    }
    // The next address, or false when the table has no further boundary.
    bool Next(uint64_t current, uint64_t& next)
    {
        if (table_.empty()) {
            next = current + step_;
            return true;
        }
        const uint64_t n = table_.Sectors();
        if (index_ > n + 1)
            return false;
        next = table_.Boundary(index_++) / width_;
        return true;
    }

private:
    const SectorLayout& table_;
    uint64_t step_;
    uint64_t width_;
    uint64_t index_ = 2;
};

} // namespace

int TMemGroup::RunSectorFunction(int16_t function) { return RunKernelFunction(function); }

int TMemGroup::SectorNormalOperation(const char* name, int16_t function, uint64_t last, int, int, int, int, int)
{
    if (sectorNormal == 0) {
        LogText(4, "sectorNormal set zero !");
        MarkOperationFailed();
        return 0;
    }
    const uint64_t width = static_cast<uint64_t>(bytesPerWord);
    uint64_t address = BoundAddress();
    if (last < address) {
        LogMessage(4, "%s: range %sh to %sh is empty !", name, HexText(address).c_str(), HexText(last).c_str());
        MarkOperationFailed();
        return 0;
    }
    uint64_t remaining = last - address + 1;
    uint64_t k = 0;
    if (!normalTable.empty()) {
        const uint64_t n = normalTable.Sectors();
        for (uint64_t i = 1; i <= n; ++i)
            if (normalTable.Boundary(i) == address * width)
                k = i;
    } else if (address % sectorNormal != 0) {
        k = 0;
    } else {
        k = 1;
    }
    if (k == 0) {
        LogMessage(4, "%s: address %sh is not on a sector boundary !", name, HexText(address).c_str());
        MarkOperationFailed();
        return 0;
    }
    // One sector over the whole range (a chip erase): the wait cursor, no dialog.
    const bool dialog = !normalTable.empty() || remaining != sectorNormal;
    if (dialog) {
        ShowProgressMessage(name, socketPins);
        SetProgressTotal(static_cast<int64_t>(remaining), static_cast<int>(ChunkUnits(remaining)));
    } else {
        qv::CurrentEventPump().ShowWaitCursor(true);
    }
    int ok = 1;
    while (!operationError && !operationAbort && remaining != 0) {
        uint64_t words = sectorNormal;
        if (!normalTable.empty()) {
            const uint64_t n = normalTable.Sectors();
            if (k > n) {
                LogMessage(4, "%s: sector table ends before address %sh !", name, HexText(address).c_str());
                MarkOperationFailed();
                ok = 0;
                break;
            }
            words = (normalTable.Boundary(k + 1) - normalTable.Boundary(k)) / width;
            ++k;
        }
        words = std::min(words, remaining);
        ok = RunSectorFunction(function);
        if (ok) {
            const uint8_t r = BoundResultByte();
            if (!AllPassed(r))
                ok = ReportAddressError(name, r, static_cast<uint32_t>(address));
        }
        if (dialog)
            ProgressChunkEnd(static_cast<int64_t>(words));
        address += words;
        SetBoundAddress(address);
        remaining -= words;
        if (!ok)
            break;
    }
    if (dialog)
        ProgressRangeEnd();
    else
        qv::CurrentEventPump().ShowWaitCursor(false);
    return ok;
}

bool TMemGroup::ConfigIsWhole() const
{
    return !theSystemState.configIsOptionSet && configTable.empty() && sectorConfig >= wordCount;
}

bool TMemGroup::ConfigPassEnded(const char* name, int16_t function, int& result)
{
    SetBoundAddress(0);
    if (sectorConfig == 0) {
        LogText(4, "sectorConfig set zero !");
        MarkOperationFailed();
        result = 0;
        return true;
    }
    if (configDescriptor != nullptr && !ConfigIsWhole())
        return false;
    result = RunSectorFunction(function);
    if (result && !AllPassed(BoundResultByte()))
        result = ReportAddressError(name, BoundResultByte(), 0);
    return true;
}

int TMemGroup::SectorConfigOperation(const char* name, int16_t function, int systemWord, int flag1, int flag2,
                                     int flag3, int flag4)
{
    int ok = 1;
    if (ConfigPassEnded(name, function, ok))
        return ok;
    const CountedWordList* items = PresenceWords();
    if (items == nullptr || theConfigState == nullptr)
        return 1;
    ConfigAddresses addresses(configTable, sectorConfig, bytesPerWord);
    int first = 1;
    for (int i = 0; i < items->count && i < static_cast<int>(kConfigSlots); ++i) {
        const uint32_t present = items->words[i];
        const uint32_t value = theConfigState->optionChecked[i];
        for (uint32_t bit = 1; bit != 0; bit <<= 1) {
            if (operationError || !ok || !(present & bit))
                break;
            if (BoundKernel.dataOut != nullptr)
                BoundKernel.dataOut->bytes[0] = (value & bit) ? 1 : 0;
            const uint64_t address = BoundAddress();
            uint64_t next = 0;
            if (!addresses.Next(address, next)) {
                LogMessage(4, "%s: configuration table ends before address %sh !", name, HexText(address).c_str());
                MarkOperationFailed();
                return 0;
            }
            if (!flag1) {
                ok = RunSectorFunction(function);
                if (ok && !AllPassed(BoundResultByte()))
                    ok = ReportAddressError(name, BoundResultByte(), 0);
            } else if (!flag2) {
                ok = RunWithRetry(name, function, systemWord, first || !flag3, 0);
                first = 0;
            } else {
                ok = RunWithPolling(name, function, systemWord, first || !flag3, flag4, next - address, 0);
                first = 0;
            }
            SetBoundAddress(next);
        }
    }
    return ok;
}

int TMemGroup::RunWithRetry(const char* name, int16_t function, int retries, int reload, uint32_t bufferAddress)
{
    SystemState& ss = theSystemState;
    const uint64_t saved = BoundAddress();
    if (reload)
        retryCounter = static_cast<int16_t>((ss.passMask & 1) ? retries - 1 : 0);
    int ok = RunSectorFunction(function);
    // Run again while module 0 has not succeeded and the counter lasts; a success ends it.
    while (ok && !AllPassed(BoundResultByte())) {
        if (retryCounter <= 0 || operationError || operationAbort) {
            ok = ReportAddressError(name, BoundResultByte(), bufferAddress);
            break;
        }
        --retryCounter;
        SetBoundAddress(saved);
        ok = RunSectorFunction(function);
    }
    SetBoundAddress(saved);
    return ok;
}

int TMemGroup::RunWithPolling(const char* name, int16_t function, int retries, int reload, int restart,
                              uint64_t length, uint32_t bufferAddress)
{
    SystemState& ss = theSystemState;
    if (reload)
        pollCounter = static_cast<int16_t>((ss.passMask & 1) ? retries - 1 : 0);
    const uint64_t saved = BoundAddress();
    int ok = RunSectorFunction(function);
    if (!ok)
        return 0;
    if (!AllPassed(BoundResultByte()))
        ok = ReportAddressError(name, BoundResultByte(), bufferAddress);
    SetBoundAddress(saved);
    if (!ok)
        return 0;
    const uint64_t total = length;
    while (length != 0 && !operationError && !operationAbort) {
        if (theProgrammer == nullptr)
            return 0;
        CSPI25XX& p = *theProgrammer;
        if (p.m_nStageLength >= CSPI25XX::kStageCapacity) {
            if (!p.SpiWrite(p.m_nStageLength, p.m_StageBuffer))
                return 0;
            p.m_nStageLength = 0;
        }
        p.m_StageBuffer[p.m_nStageLength++] = 0xFF;
        uint8_t status = 0;
        const int polled = p.SpiWriteRead(p.m_nStageLength, p.m_StageBuffer, 1, &status);
        p.m_nStageLength = 0;
        if (!polled)
            return 0;
        const uint8_t s = static_cast<uint8_t>((status | ss.failMask) & 0x0F);
        if (s == 0x0F) {
            SetBoundAddress(BoundAddress() + 1);
            --length;
            continue;
        }
        if (restart) {
            SetBoundAddress(saved);
            length = total;
        }
        if (!RetryFailedModules(name, function, pollCounter, s, bufferAddress))
            return 0;
    }
    return ok;
}

int TMemGroup::RetryFailedModules(const char* name, int16_t function, int16_t& counter, uint8_t status,
                                  uint32_t bufferAddress)
{
    SystemState& ss = theSystemState;
    int result = 1;
    int retrying = 0;
    if ((status & 1) == 0) {
        if (counter <= 0) {
            result = ReportAddressError(name, status, bufferAddress);
            if (!result)
                return 0;
        } else {
            --counter;
            retrying = 1;
        }
    }
    if (operationError || operationAbort)
        return result;
    const uint64_t saved = BoundAddress();
    const uint8_t savedPass = ss.passMask;
    ss.passMask = static_cast<uint8_t>(retrying);
    ss.failMask = static_cast<uint8_t>(~retrying & 0x0F);
    const int ok = RunSectorFunction(function);
    const uint8_t r = static_cast<uint8_t>((BoundResultByte() | ss.failMask) & 0x0F);
    ss.passMask = savedPass;
    ss.failMask = static_cast<uint8_t>(~savedPass & 0x0F);
    if (!ok)
        result = 0;
    else if (r != 0x0F)
        result = ReportAddressError(name, r, bufferAddress);
    else
        result = 1;
    SetBoundAddress(saved);
    return result;
}
