/*
 * Turns a layout id from a device definition into a table of sector boundaries in bytes. The
 * lookup searches the shared list that the records join from static initialisers, checks the run
 * list it finds, sizes the caller's vector and expands the runs into it. Expansion repeats the
 * check, so it also covers callers that come to it directly.
 */
#include "devlib/engsect/sector_items.h"

#include "core/messages.h"

bool LinkSectorItem(SectorItem* item) {
    LinkStaticRecord(theSectorItems, item);
    return true;
}

const SectorItem* FindSectorItem(uint64_t id) { return FindStaticRecord(theSectorItems, id); }

int ValidateSectorItem(const SectorItem& item) {
    // N plus whole pairs makes an odd word count; the shortest list, one run, has 3 words.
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

int ExpandSectorItem(uint64_t* table, size_t tableWords, const SectorItem& item, int bytesPerWord) {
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
        // Item 001 at 2 bytes per word gives 32K, 48K, 64K, 256K and 512K after the leading 0.
        for (uint64_t k = 0; k < count; ++k) {
            sum += bytes;
            table[at++] = sum;
        }
    }
    table[at] = 0;
    return 1;
}

int LookupSectorLayout(uint64_t& sectorValue, int bytesPerWord, std::vector<uint64_t>& table) {
    table.clear();
    if (sectorValue < kSectorLayoutIdBase)
        return 1;
    const SectorItem* item = FindSectorItem(sectorValue);
    if (item && ValidateSectorItem(*item) && bytesPerWord > 0) {
        table.assign(item->runList[0] + 3, 0);
        if (ExpandSectorItem(table.data(), table.size(), *item, bytesPerWord))
            return 1;
        table.clear();
    }
    // A malformed run list or a bytesPerWord below 1 ends here too. Only the low 32 bits are
    // shown: id 0xF000000000000017 reads as 17h.
    ShowError("Sector item %xh not found ! Check engsect & h", static_cast<unsigned>(sectorValue & 0xFFFFFFFFu));
    sectorValue = 0;
    return 0;
}
