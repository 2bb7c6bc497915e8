// The project file's bytes without a device: the current form's layout, the older form's
// widening, files the reader refuses, fields without their terminator and the NAND block's
// version rules.
#include "app/project_format.h"
#include "devlib/le_bytes.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Reads the head from the bytes as a file.
int ReadHead(const Bytes& bytes, ProjectHead& head, ProjectDescription& description)
{
    std::FILE* f = std::tmpfile();
    // With no bytes nothing is written, and the reader meets the end of the file at its first
    // read. It also keeps a possibly null data pointer away from fwrite.
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), f);
    // Takes the reader to the first byte; C also demands a reposition between writing and reading
    // the same stream.
    std::rewind(f);
    const int r = ReadProjectHead(f, head, description);
    std::fclose(f);
    return r;
}

// Neither helper checks a bound: `at` plus the width of the value must lie inside the vector.
void Put16(Bytes& b, size_t at, uint16_t v) { PutLe16(b.data() + at, v); }
void Put32(Bytes& b, size_t at, uint32_t v) { PutLe32(b.data() + at, v); }

// A current-form head with every field distinct, two records.
struct CurrentHead {
    CurrentHead()
    {
        // Zeroes the bytes behind the names too, which the memcmp after the round trip compares
        // along with the text.
        selection = DeviceSelection{};
        std::strcpy(selection.vendorName, "Sample Flash Co");
        std::strcpy(selection.deviceName, "SIM25F020");
        for (int i = 0; i < 32; ++i) {
            // Base plus index makes a shifted or swapped table visible: element 1 is 0x101 here,
            // 0x1000000001 in the numbers and 0x201 in the config block.
            options.optionItems[i] = 0x100u + i;
            // Needs more than 32 bits; a number cut to 32 bits would come back as just i.
            options.numbers[i] = 0x1000000000ull + i;
            options.choices[i] = static_cast<uint16_t>(i);
            config.optionChecked[i] = 0x200u + i;
        }
        options.choiceMask = 0x1F;
        options.numberMask = 0xFF;
        config.numberMask = 0x3;
        std::strcpy(param.path, "/data/image.hex");
        param.fromFileAddress = 0x1122334455ull;
        param.toBufferAddress = 0x66;
        param.bufferSize = 0x40000;
        param.fileFormat = 2;
        param.fromFileMode = 1;
        param.toBufferMode = 3;
        param.clearMode = 1;
        // Only the second record gets a pattern, 0xA0 to 0xB3 over its 20 bytes, so a reader that
        // is off by one record is caught.
        records.resize(2);
        for (size_t i = 0; i < sizeof records[1].bytes; ++i)
            records[1].bytes[i] = static_cast<uint8_t>(0xA0 + i);
        // In the order of the fields: 2 is the current module, 9 the module selection, 1000 the
        // target, 17 the current count and 3 the failures.
        run = {2, 9, 1000, 5, 1, 17, 3};
        range = {0x10, 0x3FFFF, 2};
    }
    Bytes Encode() const
    {
        return EncodeProjectHead(MakeProjectDescription("Line A", "Tester"), selection, options, config, param, records,
                                 run, range);
    }
    DeviceSelection selection;
    ConfigState options{}, config{};
    FileIOParam param{};
    std::vector<VariableRecord> records;
    ProjectRunFields run;
    ChecksumRange range;
};

TEST(ProjectFormat, CurrentFormLaysOutEveryFieldAndReadsBack)
{
    const CurrentHead h;
    const Bytes b = h.Encode();
    // The fixed part adds up as 20 signature + 100 texts + 2 version + 52 names + 2 * 584 option
    // blocks + 1056 file settings + 2 count + 22 statistics + 20 range = 2442; a record adds 20.
    ASSERT_EQ(b.size(), 2442u + 2 * 20);
    // Nineteen characters and the terminating zero fill the signature field exactly.
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 20), Bytes({'Q', 'V', 'R', '7', '2', '0', ' ', 'P', 'r', 'o',
                                                       'j', 'e', 'c', 't', ' ', 'F', 'i', 'l', 'e', 0}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 20)), "Line A");
    // The description owns 70 bytes from 20 on, so the author starts at 90 and ends at 120, where
    // the version stands.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 90)), "Tester");
    EXPECT_EQ(GetLe16(b.data() + 120), 550u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 122)), "Sample Flash Co");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 145)), "SIM25F020");
    // The block begins with two 32-bit masks, hence the 8. Two tables of 32 values with 4 bytes
    // each follow, which puts the 64-bit numbers at 8 + 128 + 128 = 264.
    EXPECT_EQ(GetLe32(b.data() + 174 + 8), 0x100u);                // options: optionItems[0]
    EXPECT_EQ(GetLe64(b.data() + 174 + 264 + 8), 0x1000000001ull); // numbers[1]
    // The second block starts at 174 + 584 = 758, and its checked items follow the masks and the
    // first table: 8 + 128 = 136.
    EXPECT_EQ(GetLe32(b.data() + 758 + 136), 0x200u);              // config: optionChecked[0]
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 1342)), "/data/image.hex");
    // Behind the 1024 bytes of path come three 64-bit values and then four 16-bit modes, so the
    // last mode sits at 1024 + 24 + 6 = 1054.
    EXPECT_EQ(GetLe64(b.data() + 1342 + 1024), 0x1122334455ull);
    EXPECT_EQ(GetLe16(b.data() + 1342 + 1054), 1u); // clear mode
    EXPECT_EQ(GetLe16(b.data() + 2398), 2u);
    // Records start at 2400, right after their count; record 1 ends at 2439, and the statistics
    // begin at 2440.
    EXPECT_EQ(b[2400 + 20 + 19], 0xA0 + 19);           // last byte of record 1
    EXPECT_EQ(GetLe16(b.data() + 2440), 2u);           // current module
    EXPECT_EQ(GetLe32(b.data() + 2440 + 14), 17u);     // current count
    // The 22 bytes of statistics end at 2462; the range starts there with its lower end, and the
    // upper end follows 8 bytes on.
    EXPECT_EQ(GetLe64(b.data() + 2462 + 8), 0x3FFFFu); // range end

    ProjectHead head;
    ProjectDescription d{};
    ASSERT_EQ(ReadHead(b, head, d), 1);
    EXPECT_FALSE(head.oldForm);
    EXPECT_EQ(head.version, 550);
    EXPECT_EQ(DescriptionText(d), "Line A");
    EXPECT_EQ(AuthorText(d), "Tester");
    // Compares the names alone; the kernel kind behind them is checked on its own line and has to
    // be 0 after a read.
    EXPECT_EQ(std::memcmp(&head.selection, &h.selection, kProjectNamesSize), 0);
    EXPECT_EQ(head.selection.kernelKind, 0);
    EXPECT_EQ(std::memcmp(&head.options, &h.options, sizeof h.options), 0);
    EXPECT_EQ(std::memcmp(&head.config, &h.config, sizeof h.config), 0);
    EXPECT_EQ(std::memcmp(&head.fileParam, &h.param, sizeof h.param), 0);
    // Must stop the test on failure, because the next line indexes record 1.
    ASSERT_EQ(head.records.size(), 2u);
    EXPECT_EQ(std::memcmp(head.records[1].bytes, h.records[1].bytes, 20), 0);
    EXPECT_EQ(head.run.moduleSelection, 9);
    EXPECT_EQ(head.run.failureCount, 3);
    EXPECT_TRUE(head.hasRange);
    // The braces make a temporary copy, so the comparison does not bind a reference to the member
    // itself.
    EXPECT_EQ(uint64_t{head.range.from}, 0x10u);
    EXPECT_EQ(uint32_t{head.range.options}, 2u);
}

// The older form: 456-byte option blocks with 32-bit numbers, a 1044-byte file block and
// a 12-byte range of signed 32-bit ends.
Bytes OldHead(uint16_t version)
{
    // The sections start at 174 and 630 (option blocks), 1086 (file block), 2130 (count), 2132
    // (statistics) and 2154 (range). The total is 2154 bytes below version 90 and 2166 from 90 on.
    Bytes b(20 + 100 + 2 + 52 + 456 + 456 + 1044 + 2 + 22 + (version >= 90 ? 12 : 0), 0);
    // Twelve characters only; the zero fill of the vector terminates the text and pads the field
    // to 20 bytes.
    std::memcpy(b.data(), "Project File", 12);
    std::memcpy(b.data() + 20, "old job", 7);
    Put16(b, 120, version);
    std::memcpy(b.data() + 122, "Sample Flash Co", 15);
    std::memcpy(b.data() + 145, "SIM25F020", 9);
    for (size_t block : {174u, 630u}) {
        Put32(b, block, 0x1F);
        Put32(b, block + 4, 0xFF);
        for (uint32_t i = 0; i < 32; ++i) {
            // The offsets inside a block are 8 for the items, 264 for the numbers and 392 for the
            // choices; 392 + 32 * 2 gives the 456 bytes. The table from 136 to 263 is left zero.
            Put32(b, block + 8 + 4 * i, 0x300 + i);
            // The top bit is set on purpose: a reader that took these as signed would deliver
            // 0xFFFFFFFF80000000 for the first one.
            Put32(b, block + 264 + 4 * i, 0x80000000u + i);
            // Starts at 1, so that even the first choice differs from the zero fill.
            Put16(b, block + 392 + 2 * i, static_cast<uint16_t>(i + 1));
        }
    }
    std::memcpy(b.data() + 1086, "/old/data.bin", 13);
    std::memset(b.data() + 1086 + 14, 'x', 20); // behind the text: not part of the path
    Put32(b, 1086 + 1024, 0x10);
    Put32(b, 1086 + 1028, 0x20);
    Put32(b, 1086 + 1032, 0xFFFFFFF0u);
    // Writes 3, 2, 1, 0 for format, source mode, target mode and clear mode, so two swapped modes
    // would show.
    for (uint16_t i = 0; i < 4; ++i)
        Put16(b, 1086 + 1036 + 2 * i, static_cast<uint16_t>(3 - i));
    // N = 0 at 2130, then the statistics.
    Put16(b, 2132, 1);
    Put32(b, 2132 + 4, 700);
    if (version >= 90) {
        // As a signed value this is -1, which must widen to a 64-bit value of all ones; the upper
        // end below is positive and must keep its value.
        Put32(b, 2154, 0xFFFFFFFFu);
        Put32(b, 2158, 0x7FFFFFFF);
        Put32(b, 2162, 2);
    }
    return b;
}

TEST(ProjectFormat, OlderFormIsWidenedAndItsRangeSignExtended)
{
    ProjectHead head;
    ProjectDescription d{};
    ASSERT_EQ(ReadHead(OldHead(90), head, d), 1);
    EXPECT_TRUE(head.oldForm);
    EXPECT_EQ(DescriptionText(d), "old job");
    EXPECT_STREQ(head.selection.deviceName, "SIM25F020");
    for (const ConfigState* s : {&head.options, &head.config}) {
        EXPECT_EQ(s->choiceMask, 0x1Fu);
        EXPECT_EQ(s->optionItems[31], 0x300u + 31);
        EXPECT_EQ(s->numbers[0], 0x80000000ull); // zero-extended
        EXPECT_EQ(s->numbers[31], 0x80000000ull + 31);
        EXPECT_EQ(s->choices[0], 1);
        EXPECT_EQ(s->choices[31], 32);
    }
    // Starts from zero and is compared over its full size, so the reader has to drop the x bytes
    // behind the old path instead of copying the field whole.
    FileIOParam want{};
    std::strcpy(want.path, "/old/data.bin");
    want.fromFileAddress = 0x10;
    want.toBufferAddress = 0x20;
    // The file block's numbers are widened without a sign, unlike the ends of the range:
    // 0xFFFFFFF0 stays just below 4 GiB.
    want.bufferSize = 0xFFFFFFF0ull;
    want.fileFormat = 3;
    want.fromFileMode = 2;
    want.toBufferMode = 1;
    want.clearMode = 0;
    EXPECT_EQ(std::memcmp(&head.fileParam, &want, sizeof want), 0);
    EXPECT_EQ(head.run.currentModule, 1);
    EXPECT_EQ(head.run.targetCount, 700);
    EXPECT_TRUE(head.hasRange);
    EXPECT_EQ(uint64_t{head.range.from}, ~0ull);
    EXPECT_EQ(uint64_t{head.range.to}, 0x7FFFFFFFull);
    EXPECT_EQ(uint32_t{head.range.options}, 2u);

    // Below version 90 no range follows: the file may end after the statistics.
    ASSERT_EQ(ReadHead(OldHead(80), head, d), 1);
    // `head` still carries the range of the version 90 read, so the reader has to clear the flag
    // and not merely leave it alone.
    EXPECT_FALSE(head.hasRange);
}

TEST(ProjectFormat, ABadOrShortHeadIsRefused)
{
    const Bytes good = CurrentHead().Encode();
    struct Case {
        const char* what;
        Bytes bytes;
        // Shows how far the reader got. The texts are filled in before the signature is judged, so
        // a wrong signature still yields "Line A", while a file that ends within the first 120
        // bytes yields an empty text.
        const char* description; // as read before the refusal
    };
    // `n` must not exceed the size of `b`. Most cuts fall one byte before the end of a section,
    // such as 173 for the names that end at 174.
    auto cut = [](const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + static_cast<long>(n)); };
    Bytes otherSignature = good;
    otherSignature[0] = 'q';
    Bytes unterminatedSignature = good;
    // Byte 19 is the signature's terminator; the 19 visible characters stay correct.
    std::memset(unterminatedSignature.data() + 19, '!', 1);
    Bytes negative = good;
    // Read as a signed 16-bit count this is -1.
    Put16(negative, 2398, 0xFFFF);
    Bytes manyRecords = good;
    // 32767 records of 20 bytes would need 655340 bytes, far more than the file has.
    Put16(manyRecords, 2398, 0x7FFF);
    const Case cases[] = {
        {"empty", {}, ""},
        {"signature cut", cut(good, 19), ""},
        {"description cut", cut(good, 119), ""},
        {"other signature", otherSignature, "Line A"},
        {"signature without its zero", unterminatedSignature, "Line A"},
        {"names cut", cut(good, 173), "Line A"},
        {"options cut", cut(good, 757), "Line A"},
        {"file settings cut", cut(good, 2397), "Line A"},
        {"count cut", cut(good, 2399), "Line A"},
        {"negative count", negative, "Line A"},
        {"more records than the file holds", manyRecords, "Line A"},
        {"record cut", cut(good, 2439), "Line A"},
        {"statistics cut", cut(good, 2461), "Line A"},
        {"range cut", cut(good, good.size() - 1), "Line A"},
        {"older form cut", cut(OldHead(90), OldHead(90).size() - 1), "old job"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProjectHead head;
        ProjectDescription d{};
        // Filled with a letter, so an expected empty text proves that the reader cleared the
        // description itself, also when it refuses the file.
        std::memset(&d, 'z', sizeof d);
        EXPECT_EQ(ReadHead(c.bytes, head, d), 0);
        EXPECT_EQ(DescriptionText(d), c.description);
    }
}

TEST(ProjectFormat, TextsAreBoundByTheirFields)
{
    Bytes b = CurrentHead().Encode();
    // Each field is filled to its last byte, so no zero ends the text in the file. The reader has
    // to give up the last character for the terminator: 70 bytes leave 69, 30 leave 29, 23 leave
    // 22, 29 leave 28 and 1024 leave 1023.
    std::memset(b.data() + 20, 'd', 70);
    std::memset(b.data() + 90, 'a', 30);
    std::memset(b.data() + 122, 'V', 23);
    std::memset(b.data() + 145, 'D', 29);
    std::memset(b.data() + 1342, 'p', 1024);
    ProjectHead head;
    ProjectDescription d{};
    ASSERT_EQ(ReadHead(b, head, d), 1);
    EXPECT_EQ(DescriptionText(d), std::string(69, 'd'));
    EXPECT_EQ(AuthorText(d), std::string(29, 'a'));
    // Builds the string up to the first zero, so a missing terminator would run into the next
    // field and fail the comparison.
    EXPECT_EQ(std::string(head.selection.vendorName), std::string(22, 'V'));
    EXPECT_EQ(std::string(head.selection.deviceName), std::string(28, 'D'));
    EXPECT_EQ(std::string(head.fileParam.path), std::string(1023, 'p'));

    // The writing side keeps to the same limits: 80 characters are cut to 69, and the zero stands
    // at index 69.
    const ProjectDescription made = MakeProjectDescription(std::string(80, 'd'), std::string(40, 'a'));
    EXPECT_EQ(DescriptionText(made), std::string(69, 'd'));
    EXPECT_EQ(made.description[69], 0);
    EXPECT_EQ(made.author[29], 0);
}

TEST(ProjectFormat, NandBlockSizeAndConversionFollowTheVersion)
{
    struct Case {
        uint16_t version;
        size_t bytes;
    };
    // The pairs 340/341 and 351/352 sit on both sides of the two steps, where the block grows from
    // 256 to 548 and then to 576 bytes.
    for (const Case c : {Case{0, 256}, Case{300, 256}, Case{340, 256}, Case{341, 548}, Case{351, 548}, Case{352, 576},
                         Case{550, 576}}) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(ProjectNandBytes(c.version), c.bytes);
        Bytes file(700, 0xEE);
        // Needed because versions 0 lies below 222 and goes through the conversion, which would
        // otherwise depend on the filler bytes.
        Put32(file, 4, 0); // a kind the conversion leaves alone
        std::FILE* f = std::tmpfile();
        std::fwrite(file.data(), 1, c.bytes, f);
        std::rewind(f);
        NandPropertyBlock block;
        // The filler lets the test tell bytes that the reader zeroed from bytes it never touched.
        std::memset(block.bytes, 0x55, sizeof block.bytes);
        ASSERT_EQ(ReadProjectNandBlock(f, c.version, block), 1);
        EXPECT_EQ(block.bytes[c.bytes - 1], 0xEE);
        // A block of 576 bytes has no rest to look at; the index would lie past its end.
        if (c.bytes < 576) {
            EXPECT_EQ(block.bytes[c.bytes], 0); // the rest of the block stays zero
        }
        std::fclose(f);
        // One byte short is a file that ends early.
        f = std::tmpfile();
        std::fwrite(file.data(), 1, c.bytes - 1, f);
        std::rewind(f);
        EXPECT_EQ(ReadProjectNandBlock(f, c.version, block), 0);
        std::fclose(f);
    }

    // Below version 222 the block is converted by its kind (uint32 at 4).
    auto converted = [](uint32_t kind, uint8_t b8, uint8_t b12) {
        NandPropertyBlock block{};
        PutLe32(block.bytes + 4, kind);
        block.bytes[8] = b8;
        block.bytes[12] = b12;
        ConvertOldNandBlock(block);
        // Returns the block's bytes 8 to 39, so index k in the expected values below means byte 8
        // + k.
        return Bytes(block.bytes + 8, block.bytes + 40);
    };
    const Bytes untouched = [] {
        Bytes b(32, 0);
        // Index 0 and 4 are the two input bytes, 8 and 12; a kind that is not converted returns
        // just these.
        b[0] = 0x40;
        b[4] = 0x50;
        return b;
    }();
    EXPECT_EQ(converted(1, 0x40, 0x50), untouched);
    // Kind 5 gets a fixed table: both input bytes are overwritten (0x40 becomes 0, 0x50 becomes
    // 3), and bytes 16 to 39 do not depend on them.
    const Bytes kind5 = {0, 0, 0, 0, 3, 0, 0, 0, 7, 0, 0, 0, 10, 0,  0,  0,
                         0, 0, 1, 2, 1, 3, 4, 6, 0, 7, 8, 9, 0,  10, 11, 12};
    EXPECT_EQ(converted(5, 0x40, 0x50), kind5);
    Bytes kind4 = untouched;
    kind4[0] = 0xFF;
    kind4[4] = 0xFE;
    // Kind 4 spreads each input byte into three consecutive values: 0xFF gives FF, 00, 01 and 0xFE
    // gives FE, FF, 00. Bytes 24 and 28 in front of the triples stay zero.
    kind4[17] = 0xFF, kind4[18] = 0x00, kind4[19] = 0x01; // bytes 25..27, modulo 256
    kind4[21] = 0xFE, kind4[22] = 0xFF, kind4[23] = 0x00; // bytes 29..31
    EXPECT_EQ(converted(4, 0xFF, 0xFE), kind4);
    Bytes kind3 = untouched;
    // Kind 3 expands only byte 8 into such a triple; byte 12 stays without one.
    kind3[17] = 0x40, kind3[18] = 0x41, kind3[19] = 0x42;
    EXPECT_EQ(converted(3, 0x40, 0x50), kind3);

    // The reader converts only below 222.
    for (const uint16_t version : {uint16_t(221), uint16_t(222)}) {
        Bytes file(256, 0);
        Put32(file, 4, 3);
        file[8] = 0x40;
        std::FILE* f = std::tmpfile();
        std::fwrite(file.data(), 1, file.size(), f);
        std::rewind(f);
        NandPropertyBlock block;
        ASSERT_EQ(ReadProjectNandBlock(f, version, block), 1);
        // For kind 3 the conversion puts byte 8 here. At version 222 the zero from the file must
        // survive.
        EXPECT_EQ(block.bytes[25], version < 222 ? 0x40 : 0);
        std::fclose(f);
    }
}

TEST(ProjectFormat, TheSaveDialogOffersTheTextsOfEitherForm)
{
    // The process number keeps test programs that run at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("qv_prj_desc_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto write = [&](const char* name, const Bytes& b) {
        std::FILE* f = std::fopen((dir / name).c_str(), "wb");
        std::fwrite(b.data(), 1, b.size(), f);
        std::fclose(f);
        return (dir / name).string();
    };
    ProjectDescription d{};
    EXPECT_EQ(ReadProjectDescription(write("new.prj", CurrentHead().Encode()), d), 1);
    EXPECT_EQ(AuthorText(d), "Tester");
    EXPECT_EQ(ReadProjectDescription(write("old.prj", OldHead(80)), d), 1);
    EXPECT_EQ(DescriptionText(d), "old job");
    ProjectDescription untouched{};
    const Bytes old = OldHead(80);
    // One byte short of the 120 that signature and texts take up.
    EXPECT_EQ(ReadProjectDescription(write("short.prj", Bytes(old.begin(), old.begin() + 119)), untouched), 0);
    // Long enough for signature and texts, so here it is the content that is refused, not the
    // length.
    EXPECT_EQ(ReadProjectDescription(write("data.bin", Bytes(200, 'x')), untouched), 0);
    EXPECT_EQ(ReadProjectDescription((dir / "none.prj").string(), untouched), 0);
    // After the three refusals the caller's description is still empty: even the x file, which has
    // bytes where the texts would be, hands out none of them.
    EXPECT_EQ(DescriptionText(untouched), "");
    fs::remove_all(dir);
}

} // namespace
