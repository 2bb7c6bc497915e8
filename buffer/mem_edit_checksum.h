// The buffer editor's range checksum (the caption of its box) and the scale of its
// scroll bar over the page addresses.
#pragma once
#include <cstdint>
#include <string>

class TBuffer;
struct ChecksumRange;

// "ChkSum-H (%08X)" in radix 16, "ChkSum-D (%010u)" in radix 10.
std::string ChecksumCaption(uint32_t sum, int radix);

struct TEditorChecksum {
    // With the range at lastFrom / lastTo (both 0) nothing changes; from 0 to the
    // buffer's last byte takes the buffer checksum; any other range is summed, its ends
    // cut to the editor's size.
    void Update(TBuffer& buffer, const ChecksumRange& range, uint64_t size, int radix);

    uint64_t lastFrom = 0;
    uint64_t lastTo = 0;
    uint32_t rangeChecksum = 0;
    std::string checksumText;
};

// Scroll bar positions are ints: one a row of 16 bytes, or more bytes when the rows of
// the size would not fit an int. Both ends are exact: 0 is address 0, the maximum the
// page 256 bytes before the size (its row), the last full page.
class TEditorScrollScale {
public:
    static constexpr uint64_t kEditorPage = 256;
    explicit TEditorScrollScale(uint64_t size);
    int Maximum() const { return maximum_; }
    int Position(uint64_t page) const;
    // The page address of a thumb position; the low four bits of `page` are kept.
    uint64_t Address(int position, uint64_t page) const;

private:
    int shift_ = 4;
    uint64_t lastRow_ = 0;
    int maximum_ = 0;
};
