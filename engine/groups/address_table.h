// The segment map of the address-table groups: the compiled-in layouts by address-table
// number, and the walk that maps buffer offsets to device addresses segment by segment.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Layout numbers 0 to 231; 0 has none.
constexpr int kAddressLayoutCount = 232;

// By number, null where there is no layout: element 0 of a start or length array is the
// segment count N, elements 1..N the segments' device starts and lengths in bytes; a page
// array (null for most layouts) has its entry count in element 0, then the page bytes.
extern const std::array<const uint64_t*, kAddressLayoutCount> AddressStartTable;
extern const std::array<const uint64_t*, kAddressLayoutCount> AddressLengthTable;
extern const std::array<const uint32_t*, kAddressLayoutCount> AddressPageTable;

// Where a walk stands in its segment: the device word address ("_BUF_Address"), the
// buffer byte address ("_BUF_BufAddress") and the page in words ("_BUF_SysPage").
struct SegmentPlace {
    uint64_t deviceAddress = 0;
    uint64_t bufferAddress = 0;
    uint32_t pageWords = 1;
};

class AddressTable {
public:
    // The table of layout `number` for a group of `bytesPerWord`; null, with the reason,
    // when the number has no layout or its arrays do not agree.
    static std::unique_ptr<AddressTable> Build(uint16_t number, int16_t bytesPerWord, std::string& why);

    // Starts a walk over the words start..end: the place and the bytes of the first
    // segment's piece; 0 when the start lies beyond the layout. The walk never runs past
    // the layout's end.
    uint64_t First(uint64_t startWord, uint64_t endWord, SegmentPlace& place);
    // The next segment's place and bytes; 0 when the walk is done (the segment stays).
    uint64_t Next(SegmentPlace& place);

    // Bytes of every segment together.
    uint64_t TotalBytes() const { return bufferOffsets[static_cast<size_t>(segmentCount)] + Length(segmentCount); }
    // The segment holding buffer byte `offset` as First finds it (the last one beyond them).
    int16_t SegmentOf(uint64_t offset) const;
    uint64_t Length(int16_t seg) const { return lengths[seg]; }
    uint64_t BufferStart(int16_t seg) const { return bufferOffsets[static_cast<size_t>(seg)]; }
    // Page bytes of a segment; 0 without page sizes.
    uint32_t PageBytes(int16_t seg) const { return pageSizes != nullptr ? pageSizes[seg] : 0; }

    const uint32_t* pageSizes = nullptr;
    const uint64_t* deviceStarts = nullptr;
    const uint64_t* lengths = nullptr;
    std::vector<uint64_t> bufferOffsets; // [N, where each segment begins in the buffer]
    uint64_t remaining = 0;
    uint64_t chunk = 0;
    int16_t segmentCount = 0;
    int16_t segment = 0; // 1-based
    int16_t bytesPerWord = 1;

private:
    void Place(uint64_t offsetInSegment, SegmentPlace& place) const;
};
