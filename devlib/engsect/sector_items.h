// Compiled-in sector layouts: runs of {count, size} naming the sectors of a device whose
// sectors are not all of one size, looked up by a 64-bit id from the device definition.
//
// Units: a layout's sizes are data words of the device (bytes for 8-bit devices). The
// expanded sector address table holds byte addresses: every size is multiplied by the
// device's bytes per word, so a boundary compares directly with word address x bytes per
// word, as the sector operations do. A 16-bit device with a 64K-word sector therefore has
// the boundaries 0 and 128K.
#pragma once
#include "devlib/engsect/static_record_list.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Values of sectorNormal / sectorConfig at or above this are layout ids.
constexpr uint64_t kSectorLayoutIdBase = 0xF000000000000000ull;
constexpr uint64_t kMaxLayoutSectors = 8192;
constexpr uint64_t kMaxLayoutRuns = 10;

struct SectorItem {
    uint64_t id;
    const uint64_t* runList; // N, then {count, size} runs whose counts add up to N
    uint32_t runListWords;   // words of runList: 1 + 2 x runs
    SectorItem* next;
};

extern StaticRecordList<SectorItem, uint32_t>* theSectorItems;

// Appends a static record to theSectorItems (the table file calls it from initialisers).
bool LinkSectorItem(SectorItem* item);

// First record with this id, or null.
const SectorItem* FindSectorItem(uint64_t id);

// 1 when the run list is well formed: 1 to 10 runs of non-zero size, counts adding up to
// N, N from 1 to 8192, every word present.
int ValidateSectorItem(const SectorItem& item);

// One run of a layout as a device group keeps it: `count` sectors of `bytes` bytes each.
struct SectorRun {
    uint64_t bytes = 0;
    uint64_t count = 0;
};

// A sector layout in runs, in order, sizes in bytes (words x bytes per word). Empty: the
// device has no layout table (a uniform sector size, or none).
class SectorLayout {
public:
    std::vector<SectorRun> runs;

    bool empty() const { return runs.empty(); }
    void clear() { runs = {}; }
    // N, the number of sectors.
    uint64_t Sectors() const;
    // The byte address where sector k begins (sectors counted from 1); k = N + 1 gives
    // the layout's end.
    uint64_t Boundary(uint64_t k) const;
    // Bytes of sector k; 0 outside 1..N.
    uint64_t Bytes(uint64_t k) const;
    // The sector 1..upTo that begins at `address`; 0 when none does.
    uint64_t SectorAt(uint64_t address, uint64_t upTo) const;
};

// Fills table (N + 3 values: N, 0, the running sums as byte addresses, a closing 0).
// Returns 0 and writes nothing when the table is too small, the run list is malformed or
// bytesPerWord is not positive.
int ExpandSectorItem(uint64_t* table, size_t tableWords, const SectorItem& item, int bytesPerWord);

// The lookup of the memory device set-up, for sectorNormal or sectorConfig. A value below
// kSectorLayoutIdBase is a uniform sector size in words: no table, result 1. A found id
// gives its expanded table, result 1. A missing id shows "Sector item %xh not found !
// Check engsect & h", sets the value to 0 (no sector size: later steps report it as
// "set zero") and leaves the table empty; result 0.
int LookupSectorLayout(uint64_t& sectorValue, int bytesPerWord, std::vector<uint64_t>& table);
// The same lookup giving the layout's runs in bytes.
int LookupSectorRuns(uint64_t& sectorValue, int bytesPerWord, SectorLayout& layout);
