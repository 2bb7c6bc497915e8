// The editor's checksum caption and the scale of its scroll bar.
#include "buffer/mem_edit_checksum.h"
#include "tests/buffer/buffer_fixture.h"

#include <climits>

TEST(EditorChecksum, Captions)
{
    const struct {
        uint32_t sum;
        int radix;
        const char* text;
    } cases[] = {
        {0x550, 16, "ChkSum-H (00000550)"},         {1360, 10, "ChkSum-D (0000001360)"},
        {0xFF000000u, 16, "ChkSum-H (FF000000)"},   {0x80000000u, 10, "ChkSum-D (2147483648)"}, // not negative
        {0xFFFFFFFFu, 10, "ChkSum-D (4294967295)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChecksumCaption(c.sum, c.radix), c.text);
}

TEST_F(BufferDirTest, EditorChecksumRanges)
{
    TBuffer b(0x3000, "chk");
    BufferRange fill{0x10, 0x1F, 0x55};
    b.Fill(fill);
    ChecksumRange whole{0, 0x2FFF, 2};
    b.range = &whole;
    TEditorChecksum c;
    struct Step {
        ChecksumRange range;
        uint64_t editorSize;
        int radix;
        const char* text;
    };
    const uint32_t all = 0xFFu * (0x3000 - 0x10) + 0x550;
    char allText[32];
    std::snprintf(allText, sizeof allText, "ChkSum-H (%08X)", all);
    const Step steps[] = {
        {{0x10, 0x1F, 0}, 0x3000, 16, "ChkSum-H (00000550)"},
        {{0x10, 0x1F, 0}, 0x3000, 10, "ChkSum-D (0000001360)"},
        {{0, 0, 0}, 0x3000, 16, "ChkSum-D (0000001360)"}, // both 0: the caption stays
        {{0x1F, 0x10, 0}, 0x3000, 16, "ChkSum-H (00000550)"},
        {{0, 0x2FFF, 0}, 0x3000, 16, allText},                // the buffer checksum
        {{0x1F, 0x9999, 0}, 0x20, 16, "ChkSum-H (00000055)"}, // cut to the editor's size
    };
    for (const Step& s : steps) {
        c.Update(b, s.range, s.editorSize, s.radix);
        EXPECT_EQ(c.checksumText, s.text);
    }
    b.range = nullptr;
}

TEST(EditorScroll, Scale)
{
    // The far end is the last full page: its row, 256 bytes before the size.
    const struct {
        uint64_t size;
        int maximum;
        uint64_t lastPage;
    } sizes[] = {{0x40000, 0x3FF0, 0x3FF00},
                 {0x40008, 0x3FF0, 0x3FF00},
                 {0x100, 0, 0},
                 {1, 0, 0},
                 {0, 0, 0},
                 {TBuffer::kMaxSize, static_cast<int>((TBuffer::kMaxSize - 0x100) >> 4), TBuffer::kMaxSize - 0x100}};
    for (const auto& s : sizes) {
        TEditorScrollScale scale(s.size);
        EXPECT_EQ(scale.Maximum(), s.maximum) << s.size;
        EXPECT_EQ(scale.Position(0), 0);
        EXPECT_EQ(scale.Address(0, 5), 5u);
        EXPECT_EQ(scale.Position(s.lastPage), s.maximum) << s.size;
        EXPECT_EQ(scale.Address(s.maximum, 0), s.lastPage) << s.size;
        // Pages past it (Ctrl+Page Down's) put the thumb at the end too.
        EXPECT_EQ(scale.Position(s.size > 16 ? s.size - 16 : 0), s.maximum) << s.size;
    }
    // Thumb at 0x1234 with the page at 0x5: the page at 0x1235.
    TEditorScrollScale small(0x40000);
    EXPECT_EQ(small.Address(small.Position(0x1234), 0x5), 0x1235u);
    // Every row of the largest buffer has a position of its own.
    TEditorScrollScale large(TBuffer::kMaxSize);
    for (uint64_t row : {uint64_t{16}, uint64_t{0x7FFFFFE10}, TBuffer::kMaxSize - 0x100})
        EXPECT_EQ(large.Address(large.Position(row), 0), row);
    EXPECT_EQ(large.Position(16), 1);
}
