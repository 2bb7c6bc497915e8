// Writers' exact output, their address limits, round trips, detection and the file image.
#include "format_test_util.h"
#include "tests/support/message_recorder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

using namespace fmttest;
using namespace qv::formats;

namespace {

TEST(Writers, IntelSixteenOnesFromZero)
{
    std::string text;
    ASSERT_EQ(WriteString(WriteIntelHex, std::vector<uint8_t>(16, 0xFF), 0, text), 1);
    // The checksum is the two's complement of the byte sum: 0x10 + 16 x 0xFF = 0x1000, whose low
    // byte is 0, hence "00". The end record carries no line break after it.
    EXPECT_EQ(text, ":020000040000FA\r\n:10000000" + std::string(32, 'F') + "00\r\n:00000001FF");
}

TEST(Writers, IntelSplitsRecordsAt64K)
{
    std::string text;
    ASSERT_EQ(WriteString(WriteIntelHex, std::vector<uint8_t>(32, 0), 0xFFF0, text), 1);
    // The first 16 bytes reach exactly 0xFFFF, so the rest needs a new upper address word (1) and
    // restarts at offset 0. The checksum of the first record is 0x10 + 0xFF + 0xF0 = 0x1FF, low
    // byte 0xFF, negated to 01.
    EXPECT_EQ(text, ":020000040000FA\r\n:10FFF000" + std::string(32, '0') + "01\r\n:020000040001F9\r\n:10000000"
                        + std::string(32, '0') + "F0\r\n:00000001FF");
}

// The address just past the data picks the type, not that of the last byte: 0x10000 bytes from 0
// end at 0xFFFF but already get S2 and S8 records, while one byte less stays with S1 and S9.
TEST(Writers, MotorolaTypeFollowsTheEndAddress)
{
    std::string text;
    ASSERT_EQ(WriteString(WriteMotorolaS, std::vector<uint8_t>(0x10000, 0), 0, text), 1);
    EXPECT_EQ(text.substr(0, 2), "S2");
    EXPECT_EQ(text.substr(text.size() - 14), "S804000000FB\r\n");
    ASSERT_EQ(WriteString(WriteMotorolaS, std::vector<uint8_t>(0xFFFF, 0), 0, text), 1);
    EXPECT_EQ(text.substr(0, 2), "S1");
    EXPECT_EQ(text.substr(text.size() - 12), "S9030000FC\r\n");
    ASSERT_EQ(WriteString(WriteMotorolaS, std::vector<uint8_t>(4, 0), 0xFFFFFFFC, text), 1);
    // The S3 checksum is the ones' complement of the sum: 09 + FF + FF + FF + FC = 0x402, low byte
    // 02, inverted to FD.
    EXPECT_EQ(text, "S309FFFFFFFC00000000FD\r\nS70500000000FA\r\n");
}

TEST(Writers, MosRecordAndEndRecord)
{
    std::string text;
    ASSERT_EQ(WriteString(WriteMosHex, std::vector<uint8_t>(16, 0), 0x10, text), 1);
    // The sum is 16 bits wide and not negated: 0x10 + 0x00 + 0x10 = 0x0020. In the end record the
    // address field holds the number of data records, here 1.
    EXPECT_EQ(text, ";100010" + std::string(32, '0') + "0020\r\n;0000010001\r\n");
}

TEST(Writers, MosAndTekStopAt64KWithTheirNotice)
{
    qvtest::MessageRecorder rec;
    std::string text;
    ASSERT_EQ(WriteString(WriteMosHex, std::vector<uint8_t>(0x10000, 1), 0, text), 1);
    EXPECT_TRUE(rec.Boxed("MOS Technology hex file can be 64 KB maximum !"));
    // With 32 bytes to a record the last one starts at 0xFFE0, so a full 64 KB is still written to
    // its end and the notice does not turn the result into a failure.
    EXPECT_NE(text.find(";20FFE0"), std::string::npos);
    // 0x10000 / 32 = 0x0800 data records, and 08 + 00 gives the sum 0008.
    EXPECT_EQ(text.substr(text.size() - 13), ";0008000008\r\n");
    // Drops the MOS notice so that the next check can only see what the Tektronix writer reports.
    rec.Clear();
    // A record never runs past 0xFFFF: the last one is cut there.
    ASSERT_EQ(WriteString(WriteTekHex, std::vector<uint8_t>(64, 1), 0xFFF0, text), 1);
    EXPECT_TRUE(rec.Boxed("Tektronic hex file can be 64 KB maximum !"));
    // Only 16 of the 64 bytes fit below 0x10000, hence the count 10. The header checksum adds hex
    // digits, not bytes: F + F + F + 0 + 1 + 0 = 46 = 0x2E.
    EXPECT_EQ(text.substr(0, 9), "/FFF0102E");
    EXPECT_EQ(text.find("/FFF0102E", 1), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 13), "/0000000000\r\n");
}

TEST(Writers, StraightHexLines)
{
    std::string text;
    std::vector<uint8_t> d(17);
    for (size_t i = 0; i < d.size(); ++i)
        d[i] = static_cast<uint8_t>(0xA0 + i);
    // The format has no addresses, so 0x1234 leaves no trace in the text. The 17th byte shows the
    // break after 16 and that no blank is left at a line's end.
    ASSERT_EQ(WriteString(WriteStraightHex, d, 0x1234, text), 1);
    EXPECT_EQ(text, "a0 a1 a2 a3 a4 a5 a6 a7 a8 a9 aa ab ac ad ae af\r\nb0\r\n");
}

TEST(Writers, Hp64000AbsHeaderAndRecords)
{
    std::string text;
    ASSERT_EQ(WriteString(WriteHp64000Abs, std::vector<uint8_t>(251, 7), 0x12345678, text), 1);
    // A 28-byte file header, then 251 bytes split into records of 250 and 1, each behind an 8-byte
    // header.
    ASSERT_EQ(text.size(), 28u + 8 + 250 + 8 + 1);
    EXPECT_EQ(text.substr(0, 18), "Programmer 99~2000");
    // The explicit lengths here and below are needed because the strings contain zero bytes, which
    // would otherwise end them. The address is stored low word first: 5678, then 1234.
    EXPECT_EQ(text.substr(18, 10), std::string("\x00\x07\x00\x08\x00\x08\x56\x78\x12\x34", 10));
    // The first word is the byte count plus 5 (250 + 5 = 0xFF), the second the count itself
    // (0xFA).
    EXPECT_EQ(text.substr(28, 8), std::string("\x00\xFF\x00\xFA\x56\x78\x12\x34", 8));
    // The second record starts 250 bytes on: 0x5678 + 0xFA = 0x5772. Its first word is 1 + 5 = 6.
    EXPECT_EQ(text.substr(28 + 258, 8), std::string("\x00\x06\x00\x01\x57\x72\x12\x34", 8));
}

TEST(Writers, NothingToWriteWritesNothing)
{
    for (Writer w : {WriteIntelHex, WriteMotorolaS, WriteHp64000Abs, WriteMosHex, WriteTekHex, WriteStraightHex}) {
        std::string text;
        // An empty job counts as success, yet not even a header or end record may appear.
        EXPECT_EQ(WriteString(w, {}, 0, text), 1);
        EXPECT_EQ(text, "");
    }
}

struct Refusal {
    Writer writer;
    uint64_t address;
    size_t count;
    const char* message;
};

TEST(Writers, RefuseRangesTheFormatCannotAddress)
{
    // Both kinds of excess are covered: ranges that start in bounds and run out (0xFFFFFFF0 + 32 =
    // 0x100000010) and ranges that start beyond the limit. For MOS and Tektronix only a start
    // beyond 64 KB is refused; data that merely runs past it is cut, as tested above.
    const Refusal cases[] = {
        {WriteIntelHex, 0xFFFFFFF0, 32, "Intel HEX file can be 4 GB maximum !"},
        {WriteIntelHex, 0x100000000, 1, "Intel HEX file can be 4 GB maximum !"},
        {WriteMotorolaS, 0xFFFFFFF0, 32, "Motorola S file can be 4 GB maximum !"},
        {WriteMotorolaS, 0x1FFFFFF00, 16, "Motorola S file can be 4 GB maximum !"},
        {WriteHp64000Abs, 0x100000000, 16, "HP64000ABS file can be 4 GB maximum !"},
        {WriteMosHex, 0x10000, 16, "MOS Technology hex file can be 64 KB maximum !"},
        {WriteTekHex, 0x12000, 16, "Tektronic hex file can be 64 KB maximum !"},
    };
    for (const Refusal& c : cases) {
        qvtest::MessageRecorder rec;
        std::string text;
        EXPECT_EQ(WriteString(c.writer, std::vector<uint8_t>(c.count, 0), c.address, text), 0) << c.message;
        EXPECT_TRUE(rec.Logged(c.message) || rec.Boxed(c.message)) << rec.AllText();
        // The refusal has to come before the first byte of output, so no partial file is left.
        EXPECT_EQ(text, "") << c.message;
    }
}

TEST(Writers, ShortSourceIsAFailure)
{
    MemorySource src(std::vector<uint8_t>(10, 0));
    WriteJob job;
    job.source = &src;
    job.count = 100;
    std::FILE* f = std::tmpfile();
    // The source hands out 10 of the 100 bytes, and the writer must report that instead of ending
    // the file early with a 1.
    EXPECT_EQ(WriteIntelHex(f, job), 0);
    std::fclose(f);
}

struct Trip {
    const char* name;
    Writer writer;
    Reader reader;
    uint64_t address;
    size_t count;
    uint64_t base; // fromFileAddress of the read back
};

TEST(RoundTrip, WrittenFilesReadBackToTheSameBytes)
{
    // Addresses and counts are odd so that the last record is a partial one. The Intel range
    // 0x1FFF7 to 0x40008 crosses three 64 KB borders, the Motorola one passes 0x1000000 and so
    // needs four address bytes, and the MOS and Tektronix ranges end at 0xFF04, inside their 64
    // KB.
    const Trip trips[] = {
        {"intel", WriteIntelHex, ReadIntelHex, 0x1FFF7, 0x20011, 0x1FFF7},
        {"motorola", WriteMotorolaS, ReadMotorolaS, 0xFFFFF1, 0x1003, 0xFFFFF1},
        {"hp", WriteHp64000Abs, ReadHp64000Abs, 0x10003, 1001, 0x10003},
        {"mos", WriteMosHex, ReadMosHex, 0x103, 0xFE01, 0},
        {"tek", WriteTekHex, ReadTekHex, 0x103, 0xFE01, 0},
        {"straight", WriteStraightHex, ReadStraightHex, 0x5, 1001, 0},
    };
    for (const Trip& t : trips) {
        qvtest::MessageRecorder rec;
        std::vector<uint8_t> data = Pattern(t.count);
        std::string text;
        ASSERT_EQ(WriteString(t.writer, data, t.address, text), 1) << t.name;
        MemoryImage image;
        ASSERT_EQ(ReadString(t.reader, text, image, t.base).ok, 1) << t.name << rec.AllText();
        // These two are read back with base 0, so the data lands at 0x103 of the image.
        // MemoryImage refuses a gap, so the bytes before it have to be filled in as well.
        size_t at = t.reader == ReadMosHex || t.reader == ReadTekHex ? t.address : 0;
        ASSERT_EQ(image.bytes.size(), at + t.count) << t.name;
        EXPECT_TRUE(std::equal(data.begin(), data.end(), image.bytes.begin() + static_cast<long>(at))) << t.name;
    }
}

// The caller owns the file and has to unlink it. mkstemp replaces the X's in place, which is why
// the path is a writable array and not a literal.
std::string TempFile(const std::string& content)
{
    char path[] = "/tmp/qvfmtXXXXXX";
    int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    close(fd);
    return path;
}

TEST(Detection, ProposesTheFormatOfTheFirstRecord)
{
    std::string hp = std::string("Programmer 99~2000\x00\x07\x00\x08\x00\x08\x00\x00\x00\x00\x00\x09", 30);
    // Valid records stand beside near copies that are off in one place. The MOS sum 04 + 11 + 22 +
    // 33 + 44 = 0xAE is accepted and AF is not; the Tektronix digit sum for count 04 is 4, so 05
    // fails. Plain hex text has no record mark and is proposed as binary.
    const std::pair<std::string, int> cases[] = {
        {":020000040000FA\r\n:00000001FF", FormatIntelHex},
        {":0011zz\r\n", FormatBinary},
        {"S1070000112233444E\r\nS9030000FC\r\n", FormatMotorolaS},
        {"Sx07000011\r\n", FormatBinary},
        {";0400001122334400AE\r\n;0000010001\r\n", FormatMosHex},
        {";0400001122334400AF\r\n", FormatBinary},
        {"/00000404AA22334426\r\n/0000000000\r\n", FormatTekHex},
        {"/00000405AA22334426\r\n", FormatBinary},
        {hp, FormatHp64000Abs},
        {"00 11 22 33\r\n", FormatBinary},
        {"", FormatBinary},
    };
    for (const auto& [content, format] : cases) {
        std::string path = TempFile(content);
        EXPECT_EQ(DetectFileFormat(path.c_str()), format) << content;
        unlink(path.c_str());
    }
    // A file that can't be opened also yields FormatBinary, so the result alone doesn't tell a
    // caller that the file exists.
    EXPECT_EQ(DetectFileFormat("/nonexistent/qv"), FormatBinary);
}

TEST(FileImage, WritesReachTheFileInOrder)
{
    std::string path = TempFile("abcdefgh");
    FileImageSink image;
    ASSERT_EQ(image.Open(path.c_str()), 1);
    EXPECT_EQ(image.Size(), 8u);
    const uint8_t x[3] = {'X', 'Y', 'Z'};
    EXPECT_EQ(image.Write(2, x, 3), 1);
    EXPECT_EQ(image.Write(5, x, 3), 1);
    // Size is 8 here, so this write starts exactly at the end and extends the file to 10.
    EXPECT_EQ(image.Write(8, x, 2), 1);
    EXPECT_EQ(image.Write(1, x, 1), 1);
    EXPECT_EQ(image.Write(20, x, 1), 0); // past the end
    EXPECT_EQ(image.Size(), 10u);
    // The file is read back only after Close, whose result also has to report that the writes went
    // through.
    EXPECT_EQ(image.Close(), 1);
    std::ifstream in(path, std::ios::binary);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Step by step: abXYZfgh, abXYZXYZ, abXYZXYZXY, aXXYZXYZXY. The last write goes back to offset
    // 1, so the later bytes must survive it.
    EXPECT_EQ(got, "aXXYZXYZXY");
    unlink(path.c_str());
}

} // namespace
