// The sector pass (one kernel run per sector of the normal layout), the configuration pass
// and the configuration read (one run per configuration bit), with the retry and
// status-polling runs; the groups give where the pieces lie (FirstSector, SectorSource,
// ConfigSource).
#include "engine/groups/mem_group.h"

#include "engine/groups/bound_access.h"
#include "engine/groups/range_walk.h"

#include "core/messages.h"
#include "core/system_state.h"
#include "devlib/config_sets.h"
#include "devlib/config_state.h"
#include "devlib/le_bytes.h"
#include "engine/groups/operation_frame.h"
#include "engine/rcode_interpreter.h"
#include "hardware/cspi25xx.h"

#include <algorithm>
#include <memory>

using namespace qv::rangewalk;

namespace {

// The configuration bits present, item by item from bit 0 up to the first bit an item
// lacks: `open(i)` before item i, then `visit(i, bit)` per bit: StepDone goes on,
// StepStop ends the item, StepFailed the walk (0).
template <class Open, class Visit>
int ForEachConfigBit(const CountedWordList& items, Open&& open, Visit&& visit)
{
    for (int i = 0; i < items.count && i < static_cast<int>(kConfigSlots); ++i) {
        open(i);
        for (uint32_t bit = 1; bit != 0 && (items.words[i] & bit); bit <<= 1) {
            const StepResult r = visit(i, bit);
            if (r == StepFailed)
                return 0;
            if (r == StepStop)
                break;
        }
    }
    return 1;
}

} // namespace

int TMemGroup::RunSectorFunction(int16_t function) { return RunKernelFunction(function); }

int TMemGroup::RefuseEmptyRange(const char* name, uint64_t address, uint64_t last)
{
    LogMessage(LOG_Error, "%s: range %sh to %sh is empty !", name, HexText(address).c_str(), HexText(last).c_str());
    MarkOperationFailed();
    return 0;
}

int TMemGroup::RefuseOffBoundary(const char* name, uint64_t address)
{
    LogMessage(LOG_Error, "%s: address %sh is not on a sector boundary !", name, HexText(address).c_str());
    MarkOperationFailed();
    return 0;
}

uint64_t TMemGroup::FirstSector(const char* name, uint64_t address, uint64_t last)
{
    if (last < address)
        return RefuseEmptyRange(name, address, last);
    const uint64_t k = normalTable.empty()
                           ? (address % sectorNormal == 0 ? 1 : 0)
                           : normalTable.SectorAt(address * static_cast<uint64_t>(bytesPerWord), normalTable.Sectors());
    return k != 0 ? k : RefuseOffBoundary(name, address);
}

std::unique_ptr<PieceSource> TMemGroup::SectorSource(uint64_t first, uint64_t last)
{
    return std::make_unique<LinearSource>(first, last - first + 1, true);
}

std::unique_ptr<PieceSource> TMemGroup::ConfigSource() { return std::make_unique<LinearSource>(0, 0, false); }

int TMemGroup::SectorNormalOperation(const char* name, int16_t function, uint64_t last, int, int, int, int, int)
{
    if (sectorNormal == 0) {
        LogText(LOG_Error, "sectorNormal set zero !");
        MarkOperationFailed();
        return 0;
    }
    const uint64_t address = BoundAddress();
    const uint64_t k = FirstSector(name, address, last);
    if (k == 0)
        return 0;
    RangeWalk walk;
    walk.caption = name;
    walk.count = last - address + 1;
    walk.progressStep = ChunkUnits(walk.count);
    // One sector over the whole range (a chip erase): the wait cursor, no dialog.
    const bool dialog = !normalTable.empty() || walk.count != sectorNormal;
    SectorSizes sizes(normalTable, sectorNormal, bytesPerWord, k);
    const std::unique_ptr<PieceSource> source = SectorSource(address, last);
    return WalkSectors(walk, socketPins, dialog, sizes, *source, [&](const SectorPiece& piece) {
        int ok = RunSectorFunction(function);
        if (ok && !AllPassed(BoundResultByte()))
            ok = ReportAddressError(name, BoundResultByte(), static_cast<uint32_t>(piece.buffer));
        return ok;
    });
}

// True when one uniform configuration sector covers the whole memory, in which case a single run
// does the work of the bit-by-bit pass.
bool TMemGroup::ConfigIsWhole() const
{
    return !theSystemState.configIsOptionSet && configTable.empty() && sectorConfig >= wordCount;
}

bool TMemGroup::ConfigPassEnded(const char* name, int16_t function, int& result)
{
    SetBoundAddress(0);
    if (sectorConfig == 0) {
        LogText(LOG_Error, "sectorConfig set zero !");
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
    const std::unique_ptr<PieceSource> source = ConfigSource();
    SectorSizes sizes(configTable, sectorConfig, bytesPerWord, 1, source->LayoutEnd());
    int first = 1;
    const int walked = ForEachConfigBit(
        *items, [](int) {},
        [&](int i, uint32_t bit) {
            if (operationError || !ok)
                return StepStop;
            uint64_t words = 0;
            if (!source->More() || !sizes.Next(words))
                return source->PastTheEnd(name) ? StepDone : StepFailed;
            const SectorPiece piece = source->Take(words);
            if (BoundKernel.dataOut != nullptr)
                BoundKernel.dataOut->bytes[0] = (theConfigState->optionChecked[i] & bit) ? 1 : 0;
            const uint32_t report = static_cast<uint32_t>(piece.buffer);
            if (!flag1) {
                ok = RunSectorFunction(function);
                if (ok && !AllPassed(BoundResultByte()))
                    ok = ReportAddressError(name, BoundResultByte(), report);
            } else if (!flag2) {
                ok = RunWithRetry(name, function, systemWord, first || !flag3, report);
                first = 0;
            } else {
                ok = RunWithPolling(name, function, systemWord, first || !flag3, flag4, piece.words, report);
                first = 0;
            }
            source->Past(piece);
            return StepDone;
        });
    return walked ? ok : 0;
}

int TMemGroup::ReadConfiguration()
{
    SetBoundAddress(0);
    if (ConfigIsWhole())
        return RunKernelFunction(KernelFunctionNumbers.READCFG);
    const CountedWordList* items = PresenceWords();
    if (items == nullptr || theConfigState == nullptr)
        return 1;
    const std::unique_ptr<PieceSource> source = ConfigSource();
    SectorSizes sizes(configTable, sectorConfig, bytesPerWord, 1, source->LayoutEnd());
    int result = 1;
    const int walked = ForEachConfigBit(
        *items, [&](int i) { theConfigState->optionChecked[i] = 0; },
        [&](int i, uint32_t bit) {
            if (!result)
                return StepStop;
            uint64_t words = 0;
            if (!source->More() || !sizes.Next(words))
                return source->PastTheEnd("Reading Configuration") ? StepDone : StepFailed;
            const SectorPiece piece = source->Take(words);
            result = RunSectorFunction(KernelFunctionNumbers.READCFG);
            if (BoundKernel.dataIn != nullptr && BoundKernel.dataIn->bytes[0] != 0)
                theConfigState->optionChecked[i] |= bit;
            source->Past(piece);
            return StepDone;
        });
    return walked ? result : 0;
}

int TMemGroup::RunWithRetry(const char* name, int16_t function, int retries, int reload, uint32_t bufferAddress)
{
    SystemState& ss = theSystemState;
    const uint64_t saved = BoundAddress();
    // retries counts runs in total: 3 loads a counter of 2, giving the first run and up to two
    // more. If module 0 is already out of passMask, the counter is 0 and nothing is repeated.
    // Without reload, the remainder from an earlier call is used.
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
        // Puts the address back so that the repeat works on the same sector, whatever the previous
        // run did to it.
        SetBoundAddress(saved);
        ok = RunSectorFunction(function);
    }
    SetBoundAddress(saved);
    return ok;
}

int TMemGroup::RunWithPolling(const char* name, int16_t function, int retries, int reload, int restart, uint64_t length,
                              uint32_t bufferAddress)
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

// Spends one try from the caller's counter, or reports module 0 as failed when none is left, then
// runs the function with the masks narrowed to what is being retried.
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
    // Saved after the report above, so a failure recorded there survives the restore.
    const uint64_t saved = BoundAddress();
    const uint8_t savedPass = ss.passMask;
    // A retry gives pass 1 and fail 0Eh; without one they are 0 and 0Fh, so the run takes in no
    // module.
    ss.passMask = static_cast<uint8_t>(retrying);
    ss.failMask = static_cast<uint8_t>(~retrying & 0x0F);
    const int ok = RunSectorFunction(function);
    // Must be computed before the masks are restored, since it relies on the temporary failMask to
    // fill in the modules not taking part.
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
