// The sector pass, the configuration pass and the configuration read of the address-table
// groups: the memory group's loops walking the segments, every sector or configuration
// item clipped to what is left of its segment.
#include "engine/groups/addtab_group.h"

#include "core/messages.h"
#include "core/system_state.h"
#include "devlib/config_sets.h"
#include "devlib/config_state.h"
#include "engine/rcode_interpreter.h"

#include <algorithm>

namespace {



// Walks the segments in whole items (sectors, configuration bits), keeping the bound
// addresses on the current item.
class SegmentCursor {
public:
    explicit SegmentCursor(TAddTabMemGroup& g) : g_(g), w_(static_cast<uint64_t>(g.bytesPerWord)) {}
    void Start(uint64_t firstWord, uint64_t lastWord)
    {
        left_ = g_.table->First(firstWord, lastWord, place_) / w_;
        g_.Place(place_);
    }
    bool Done() const { return left_ == 0; }
    // Words of an item, clipped to what is left of the segment.
    uint64_t Clip(uint64_t words) const { return std::min(words, left_); }
    uint64_t BufferAddress() const { return place_.bufferAddress; }
    // Past `words` of the segment; the next segment when it is used up.
    void Advance(uint64_t words)
    {
        place_.deviceAddress += words;
        place_.bufferAddress += words * w_;
        left_ -= words;
        g_.Place(place_);
        if (left_ == 0 && (left_ = g_.table->Next(place_) / w_) != 0)
            g_.Place(place_);
    }

private:
    TAddTabMemGroup& g_;
    uint64_t w_;
    SegmentPlace place_;
    uint64_t left_ = 0;
};

// Item sizes of the configuration walk in words: the table's, the last ending at the
// device's end, or the uniform configuration sector.
class ConfigItems {
public:
    ConfigItems(const TMemGroup& g) : g_(g), w_(static_cast<uint64_t>(g.bytesPerWord)) {}
    bool Next(uint64_t& words)
    {
        const SectorLayout& t = g_.configTable;
        if (t.empty()) {
            words = g_.sectorConfig;
            return true;
        }
        const uint64_t n = t.Sectors();
        if (k_ > n)
            return false;
        const uint64_t end = k_ < n ? t.Boundary(k_ + 1) : g_.wordCount * w_;
        if (end < t.Boundary(k_))
            return false;
        words = (end - t.Boundary(k_)) / w_;
        ++k_;
        return true;
    }

private:
    const TMemGroup& g_;
    uint64_t w_;
    uint64_t k_ = 1;
};

int PastTheTable(const char* name)
{
    LogMessage(4, "%s: the configuration runs past the address table !", name);
    MarkOperationFailed();
    return 0;
}

} // namespace

int TAddTabMemGroup::SectorNormalOperation(const char* name, int16_t function, uint64_t last, int, int, int, int,
                                           int)
{
    if (sectorNormal == 0) {
        LogText(4, "sectorNormal set zero !");
        MarkOperationFailed();
        return 0;
    }
    const uint64_t w = static_cast<uint64_t>(bytesPerWord);
    const uint64_t address = BoundAddress();
    if (last < address || address * w >= table->TotalBytes()) {
        LogMessage(4, "%s: range %sh to %sh is empty !", name, HexText(address).c_str(), HexText(last).c_str());
        MarkOperationFailed();
        return 0;
    }
    uint64_t k = 1;
    if (!normalTable.empty()) {
        for (uint64_t i = 1; i <= normalTable.Sectors(); ++i)
            if (normalTable.Boundary(i) == address * w)
                k = i;
    } else {
        const int16_t seg = table->SegmentOf(address * w);
        if ((address * w - table->BufferStart(seg)) % (sectorNormal * w) != 0) {
            LogMessage(4, "%s: address %sh is not on a sector boundary !", name, HexText(address).c_str());
            MarkOperationFailed();
            return 0;
        }
    }
    const uint64_t remaining = last - address + 1;
    const bool dialog = !normalTable.empty() || remaining != sectorNormal;
    if (dialog) {
        ShowProgressMessage(name, socketPins);
        SetProgressTotal(static_cast<int64_t>(remaining), static_cast<int>(ChunkUnits(remaining)));
    }
    SegmentCursor cursor(*this);
    cursor.Start(address, last);
    int ok = 1;
    while (ok && !operationError && !operationAbort && !cursor.Done()) {
        uint64_t words = sectorNormal;
        if (!normalTable.empty()) {
            if (k > normalTable.Sectors()) {
                LogMessage(4, "%s: sector table ends before address %sh !", name, HexText(BoundAddress()).c_str());
                MarkOperationFailed();
                ok = 0;
                break;
            }
            words = (normalTable.Boundary(k + 1) - normalTable.Boundary(k)) / w;
            ++k;
        }
        words = cursor.Clip(std::max<uint64_t>(words, 1));
        // Every sector runs, as in the memory group; a failed one ends the loop.
        ok = RunSectorFunction(function);
        if (ok) {
            const uint8_t r = BoundResultByte();
            if (!AllPassed(r))
                ok = ReportAddressError(name, r, static_cast<uint32_t>(cursor.BufferAddress()));
        }
        if (dialog)
            ProgressChunkEnd(static_cast<int64_t>(words));
        cursor.Advance(words);
    }
    if (dialog)
        ProgressRangeEnd();
    return ok;
}

int TAddTabMemGroup::SectorConfigOperation(const char* name, int16_t function, int systemWord, int flag1, int flag2,
                                           int flag3, int flag4)
{
    int ok = 1;
    if (ConfigPassEnded(name, function, ok))
        return ok;
    const CountedWordList* items = PresenceWords();
    if (items == nullptr || theConfigState == nullptr)
        return 1;
    SegmentCursor cursor(*this);
    cursor.Start(0, wordCount - 1);
    ConfigItems sizes(*this);
    int first = 1;
    for (int i = 0; i < items->count && i < static_cast<int>(kConfigSlots); ++i) {
        const uint32_t present = items->words[i];
        const uint32_t value = theConfigState->optionChecked[i];
        for (uint32_t bit = 1; bit != 0; bit <<= 1) {
            if (operationError || !ok || !(present & bit))
                break;
            uint64_t words = 0;
            if (cursor.Done() || !sizes.Next(words))
                return PastTheTable(name);
            words = cursor.Clip(std::max<uint64_t>(words, 1));
            if (BoundKernel.dataOut != nullptr)
                BoundKernel.dataOut->bytes[0] = (value & bit) ? 1 : 0;
            const uint32_t report = static_cast<uint32_t>(cursor.BufferAddress());
            if (!flag1) {
                ok = RunSectorFunction(function);
                if (ok && !AllPassed(BoundResultByte()))
                    ok = ReportAddressError(name, BoundResultByte(), report);
            } else if (!flag2) {
                ok = RunWithRetry(name, function, systemWord, first || !flag3, report);
                first = 0;
            } else {
                ok = RunWithPolling(name, function, systemWord, first || !flag3, flag4, words, report);
                first = 0;
            }
            cursor.Advance(words);
        }
    }
    return ok;
}

int TAddTabMemGroup::ReadConfiguration()
{
    SetBoundAddress(0);
    if (ConfigIsWhole())
        return RunKernelFunction(KernelFunctionNumbers.READCFG);
    const CountedWordList* items = PresenceWords();
    if (items == nullptr || theConfigState == nullptr)
        return 1;
    SegmentCursor cursor(*this);
    cursor.Start(0, wordCount - 1);
    ConfigItems sizes(*this);
    int result = 1;
    for (int i = 0; i < items->count && i < static_cast<int>(kConfigSlots); ++i) {
        theConfigState->optionChecked[i] = 0;
        for (uint32_t bit = 1; result && bit != 0 && (items->words[i] & bit); bit <<= 1) {
            uint64_t words = 0;
            if (cursor.Done() || !sizes.Next(words))
                return PastTheTable("Reading Configuration");
            result = RunSectorFunction(KernelFunctionNumbers.READCFG);
            if (BoundKernel.dataIn != nullptr && BoundKernel.dataIn->bytes[0] != 0)
                theConfigState->optionChecked[i] |= bit;
            cursor.Advance(cursor.Clip(std::max<uint64_t>(words, 1)));
        }
    }
    return result;
}
