#include "devlib/engsect/sector_items.h"

#include "core/messages.h"

#include <algorithm>

bool LinkSectorItem(SectorItem* item)
{
    LinkStaticRecord(theSectorItems, item);
    return true;
}

const SectorItem* FindSectorItem(uint64_t id) { return FindStaticRecord(theSectorItems, id); }

int ValidateSectorItem(const SectorItem& item)
{
    if (!item.runList || item.runListWords < 3 || (item.runListWords - 1) % 2 != 0)
        return 0;
    uint64_t n = item.runList[0];
    uint32_t runs = (item.runListWords - 1) / 2;
    if (n < 1 || n > kMaxLayoutSectors || runs > kMaxLayoutRuns)
        return 0;
    uint64_t sum = 0;
    for (uint32_t r = 0; r < runs; ++r) {
        uint64_t count = item.runList[1 + 2 * r];
        uint64_t size = item.runList[2 + 2 * r];
        if (count == 0 || size == 0)
            return 0;
        sum += count;
        if (sum > n)
            return 0;
    }
    return sum == n ? 1 : 0;
}

int ExpandSectorItem(uint64_t* table, size_t tableWords, const SectorItem& item, int bytesPerWord)
{
    if (!table || bytesPerWord <= 0 || !ValidateSectorItem(item))
        return 0;
    uint64_t n = item.runList[0];
    if (tableWords < n + 3)
        return 0;
    table[0] = n;
    table[1] = 0;
    size_t at = 2;
    uint64_t sum = 0;
    uint32_t runs = (item.runListWords - 1) / 2;
    for (uint32_t r = 0; r < runs; ++r) {
        uint64_t count = item.runList[1 + 2 * r];
        uint64_t bytes = item.runList[2 + 2 * r] * static_cast<uint64_t>(bytesPerWord);
        for (uint64_t k = 0; k < count; ++k) {
            sum += bytes;
            table[at++] = sum;
        }
    }
    table[at] = 0;
    return 1;
}

namespace {

// The valid item a layout id names, or null after the box (the value set to 0).
const SectorItem* FindLayout(uint64_t& sectorValue, int bytesPerWord)
{
    const SectorItem* item = FindSectorItem(sectorValue);
    if (item && ValidateSectorItem(*item) && bytesPerWord > 0)
        return item;
    ShowError("Sector item %xh not found ! Check engsect & h", static_cast<unsigned>(sectorValue & 0xFFFFFFFFu));
    sectorValue = 0;
    return nullptr;
}

} // namespace

int LookupSectorLayout(uint64_t& sectorValue, int bytesPerWord, std::vector<uint64_t>& table)
{
    table.clear();
    if (sectorValue < kSectorLayoutIdBase)
        return 1;
    const SectorItem* item = FindLayout(sectorValue, bytesPerWord);
    if (!item)
        return 0;
    table.assign(item->runList[0] + 3, 0);
    return ExpandSectorItem(table.data(), table.size(), *item, bytesPerWord);
}

int LookupSectorRuns(uint64_t& sectorValue, int bytesPerWord, SectorLayout& layout)
{
    layout.clear();
    if (sectorValue < kSectorLayoutIdBase)
        return 1;
    const SectorItem* item = FindLayout(sectorValue, bytesPerWord);
    if (!item)
        return 0;
    const uint32_t runs = (item->runListWords - 1) / 2;
    for (uint32_t r = 0; r < runs; ++r)
        layout.runs.push_back(
            {item->runList[2 + 2 * r] * static_cast<uint64_t>(bytesPerWord), item->runList[1 + 2 * r]});
    return 1;
}

uint64_t SectorLayout::Sectors() const
{
    uint64_t n = 0;
    for (const SectorRun& run : runs)
        n += run.count;
    return n;
}

uint64_t SectorLayout::Boundary(uint64_t k) const
{
    uint64_t address = 0;
    uint64_t before = k > 0 ? k - 1 : 0; // sectors ahead of sector k
    for (const SectorRun& run : runs) {
        const uint64_t n = std::min(before, run.count);
        address += n * run.bytes;
        before -= n;
    }
    return address;
}

uint64_t SectorLayout::Bytes(uint64_t k) const
{
    if (k == 0)
        return 0;
    for (const SectorRun& run : runs) {
        if (k <= run.count)
            return run.bytes;
        k -= run.count;
    }
    return 0;
}

uint64_t SectorLayout::SectorAt(uint64_t address, uint64_t upTo) const
{
    uint64_t start = 0;
    uint64_t k = 1;
    for (const SectorRun& run : runs) {
        if (run.bytes != 0 && address >= start && (address - start) % run.bytes == 0
            && (address - start) / run.bytes < run.count) {
            const uint64_t found = k + (address - start) / run.bytes;
            return found <= upTo ? found : 0;
        }
        start += run.count * run.bytes;
        k += run.count;
    }
    return address == start && k <= upTo ? k : 0;
}
