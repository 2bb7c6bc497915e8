#include "engine/groups/address_table.h"

#include <algorithm>
#include <cstdio>

namespace {

// The arrays count from 1, with their entry count in element 0; pages may be null, the other two
// may not.
struct LayoutRow {
    uint16_t number;
    const uint64_t* starts;
    const uint64_t* lengths;
    const uint32_t* pages;
};

// 1: a 2 MiB array, then a 64 KiB area that the chip addresses at 0x1F0000.
constexpr uint64_t kStarts1[] = {2, 0x0, 0x1F0000};
constexpr uint64_t kLengths1[] = {2, 0x200000, 0x10000};
// 7: two 1 MiB arrays and an 8 KiB area.
constexpr uint64_t kStarts7[] = {3, 0x0, 0x100000, 0x200000};
constexpr uint64_t kLengths7[] = {3, 0x100000, 0x100000, 0x2000};
// 14: an 8 MiB array and two 128-byte areas.
constexpr uint64_t kStarts14[] = {3, 0x0, 0x0, 0x400};
constexpr uint64_t kLengths14[] = {3, 0x800000, 0x80, 0x80};
// 53: a 2 MiB array in 256-byte pages and a 64-byte security area in one page.
constexpr uint64_t kStarts53[] = {2, 0x0, 0x0};
constexpr uint64_t kLengths53[] = {2, 0x200000, 0x40};
constexpr uint32_t kPages53[] = {2, 256, 64};
// 200: an 8 KiB I2C array in 32-byte pages and its 32-byte identification page.
constexpr uint64_t kStarts200[] = {2, 0x0, 0x0};
constexpr uint64_t kLengths200[] = {2, 0x2000, 0x20};
constexpr uint32_t kPages200[] = {2, 32, 32};

// clang-format off
constexpr LayoutRow kLayouts[] = {
    {1, kStarts1, kLengths1, nullptr},
    {7, kStarts7, kLengths7, nullptr},
    {14, kStarts14, kLengths14, nullptr},
    {53, kStarts53, kLengths53, kPages53},
    {200, kStarts200, kLengths200, kPages200},
};
// clang-format on

template <class T, class Get>
constexpr std::array<const T*, kAddressLayoutCount> ByNumber(Get get)
{
    std::array<const T*, kAddressLayoutCount> a{};
    for (const LayoutRow& r : kLayouts)
        a[r.number] = get(r);
    return a;
}

} // namespace

const std::array<const uint64_t*, kAddressLayoutCount> AddressStartTable =
    ByNumber<uint64_t>([](const LayoutRow& r) { return r.starts; });
const std::array<const uint64_t*, kAddressLayoutCount> AddressLengthTable =
    ByNumber<uint64_t>([](const LayoutRow& r) { return r.lengths; });
const std::array<const uint32_t*, kAddressLayoutCount> AddressPageTable =
    ByNumber<uint32_t>([](const LayoutRow& r) { return r.pages; });

std::unique_ptr<AddressTable> AddressTable::Build(uint16_t number, int16_t bytesPerWord, std::string& why)
{
    char text[96];
    const uint64_t* starts = number < kAddressLayoutCount ? AddressStartTable[number] : nullptr;
    const uint64_t* lengths = number < kAddressLayoutCount ? AddressLengthTable[number] : nullptr;
    if (starts == nullptr || lengths == nullptr) {
        std::snprintf(text, sizeof text, "address table %u has no layout", static_cast<unsigned>(number));
        why = text;
        return nullptr;
    }
    const uint32_t* pages = AddressPageTable[number];
    const uint64_t n = starts[0];
    // The page array may have more entries than there are segments, but not fewer, as it is
    // indexed by segment. A word size below 1 is refused because Place divides by it.
    if (n < 1 || n > 8 || lengths[0] != n || (pages != nullptr && pages[0] < n) || bytesPerWord < 1) {
        std::snprintf(text, sizeof text, "address table %u does not agree with itself", static_cast<unsigned>(number));
        why = text;
        return nullptr;
    }
    auto t = std::make_unique<AddressTable>();
    t->pageSizes = pages;
    // These pointers borrow the static layout arrays; only bufferOffsets belongs to the table.
    t->deviceStarts = starts;
    t->lengths = lengths;
    t->segmentCount = static_cast<int16_t>(n);
    t->bytesPerWord = bytesPerWord;
    t->bufferOffsets.assign(n + 1, 0);
    t->bufferOffsets[0] = n;
    uint64_t sum = 0;
    for (uint64_t i = 1; i <= n; ++i) {
        // Layout 14 gives 0, 0x800000 and 0x800080, so its total is 0x800100 bytes.
        t->bufferOffsets[i] = sum;
        sum += lengths[i];
    }
    return t;
}

// Finds the first segment that begins at or after the offset, and steps back one unless it begins
// exactly there. In layout 1, 0x1FFFFF gives segment 1 and 0x200000 gives segment 2.
int16_t AddressTable::SegmentOf(uint64_t offset) const
{
    for (int16_t i = 1; i <= segmentCount; ++i)
        if (offset <= bufferOffsets[static_cast<size_t>(i)])
            return offset == bufferOffsets[static_cast<size_t>(i)] ? i : static_cast<int16_t>(i - 1);
    return segmentCount;
}

void AddressTable::Place(uint64_t offsetInSegment, SegmentPlace& place) const
{
    const uint64_t w = static_cast<uint64_t>(bytesPerWord);
    place.deviceAddress = (deviceStarts[segment] + offsetInSegment) / w;
    place.bufferAddress = bufferOffsets[static_cast<size_t>(segment)] + offsetInSegment;
    // A page smaller than a word would give 0 words, so the result is raised to 1.
    const uint32_t words = pageSizes != nullptr ? static_cast<uint32_t>(pageSizes[segment] / w) : 1;
    place.pageWords = words != 0 ? words : 1;
}

// The end word is inclusive. In layout 53 with one-byte words, 0x1FFFF0 to 0x20000F is 0x20 bytes:
// First returns 0x10 at device 0x1FFFF0, then Next returns 0x10 at device 0.
uint64_t AddressTable::First(uint64_t startWord, uint64_t endWord, SegmentPlace& place)
{
    const uint64_t w = static_cast<uint64_t>(bytesPerWord);
    const uint64_t offset = startWord * w;
    const uint64_t total = TotalBytes();
    remaining = endWord >= startWord ? (endWord - startWord + 1) * w : 0;
    remaining = offset < total ? std::min(remaining, total - offset) : 0;
    segment = SegmentOf(offset);
    const uint64_t d = offset >= bufferOffsets[static_cast<size_t>(segment)]
                           ? offset - bufferOffsets[static_cast<size_t>(segment)]
                           : 0;
    Place(d, place);
    place.bufferAddress = offset;
    // With a start beyond the layout, d may exceed the segment's length and the subtraction would
    // wrap; remaining is 0 then, so it is not evaluated.
    chunk = remaining != 0 ? std::min(lengths[segment] - d, remaining) : 0;
    return chunk;
}

uint64_t AddressTable::Next(SegmentPlace& place)
{
    remaining -= std::min(chunk, remaining);
    // Both counters are cleared, so further calls keep returning 0 and leave the place as it was.
    if (remaining == 0 || segment >= segmentCount) {
        remaining = 0;
        chunk = 0;
        return 0;
    }
    ++segment;
    Place(0, place);
    chunk = std::min(lengths[segment], remaining);
    return chunk;
}
