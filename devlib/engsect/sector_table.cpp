// The compiled-in sector layouts, in list order. Sizes are in data words.
#include "devlib/engsect/sector_items.h"

#include <iterator>

// Defined beside the records so that every user of the list links them in.
StaticRecordList<SectorItem, uint32_t>* theSectorItems = nullptr;

namespace {

constexpr uint64_t K = 1024;
constexpr uint64_t Id(uint64_t n) { return kSectorLayoutIdBase + n; }

#define QV_SECTOR_ITEM(n, ...)                                                                                         \
    const uint64_t kRuns_##n[] = {__VA_ARGS__};                                                                        \
    SectorItem kItem_##n = {Id(0x##n), kRuns_##n, static_cast<uint32_t>(std::size(kRuns_##n)), nullptr};               \
    const bool kLinked_##n = LinkSectorItem(&kItem_##n);

QV_SECTOR_ITEM(001, 5, 1, 16 * K, 2, 8 * K, 1, 96 * K, 1, 128 * K)
QV_SECTOR_ITEM(002, 5, 1, 128 * K, 1, 96 * K, 2, 8 * K, 1, 16 * K)
QV_SECTOR_ITEM(00B, 23, 8, 8 * K, 15, 64 * K)
QV_SECTOR_ITEM(017, 14, 1, 16 * K, 1, 32 * K, 4, 8 * K, 1, 32 * K, 1, 16 * K, 6, 64 * K)
QV_SECTOR_ITEM(0A7, 259, 4, 64 * K, 255, 256 * K)
QV_SECTOR_ITEM(0BB, 1080, 8, 8 * K, 254, 64 * K, 16, 8 * K, 254, 64 * K, 16, 8 * K, 254, 64 * K, 16, 8 * K, 254, 64 * K,
               8, 8 * K)
QV_SECTOR_ITEM(130, 8192, 8192, 4 * K)
QV_SECTOR_ITEM(152, 259, 256, 64 * K, 1, 1 * K, 1, 1 * K, 1, 1 * K)
QV_SECTOR_ITEM(15D, 4097, 4096, 64 * K, 1, 1 * K)
QV_SECTOR_ITEM(15E, 1, 1, 64 * K)
QV_SECTOR_ITEM(16E, 2, 1, 128 * K, 1, 64)

#undef QV_SECTOR_ITEM

} // namespace
