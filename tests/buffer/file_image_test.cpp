// A text-format load keeps its file image in the buffer. It must give exactly what the
// image file route gives: build "QvFileIO.tmp", let the reader write it, load it through
// the lanes.
#include "tests/buffer/buffer_fixture.h"

#include "buffer/file_io.h"
#include "buffer/formats/formats.h"

#include <unistd.h>

namespace {

using Reader = int (*)(std::FILE*, qv::formats::ImageSink&, const qv::formats::ReadParams&, uint64_t&);

// Byte i is seed + 7 * i modulo 256, so Pattern(4, 0x21) gives 21 28 2F 36. The step is odd, so a
// value comes back only after 256 bytes and data that lands a few places off shows in a
// comparison.
std::vector<uint8_t> Pattern(size_t n, uint8_t seed)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t>(seed + i * 7);
    return v;
}

// Intel HEX: records at 2 and 0x10 (a gap), one far past the image end, and, when asked,
// a broken record after them.
std::string IntelText(bool broken)
{
    char line[600];
    std::string text;
    const std::vector<uint8_t> a = Pattern(4, 0x21), b = Pattern(8, 0x51), c = Pattern(5, 0x91);
    // The formatter fills line and its return value is the length append takes. append copies only
    // after both arguments are evaluated, so one array serves each record in turn.
    text.append(line, FormatIntelRecord(line, 0, 0x02, a.data(), 4));
    text.append(line, FormatIntelRecord(line, 0, 0x10, b.data(), 8));
    text.append(line, FormatIntelRecord(line, 0, 0x70, c.data(), 5));
    // The layout of this record is valid but its checksum is not: 04 + 20 + 01 + 02 + 03 + 04 is
    // 2E, which calls for D2 and not FF.
    if (broken)
        text += ":0400200001020304FF\r\n";
    text += ":00000001FF\r\n";
    return text;
}

// MOS Technology: addresses are image offsets as they stand.
std::string MosText()
{
    char line[600];
    std::string text;
    const std::vector<uint8_t> a = Pattern(6, 0x31), b = Pattern(3, 0x71);
    text.append(line, FormatMosRecord(line, 0x01, a.data(), 6));
    text.append(line, FormatMosRecord(line, 0x40, b.data(), 3));
    // The closing record holds length 00, the number of data records (0002) and the 16-bit sum of
    // those bytes (0002). Another data record above changes both numbers.
    text += ";0000020002\r\n";
    return text;
}

// format and reader must belong together: Load is given only the format, while the reference route
// calls the reader itself. A mismatched pair would compare two different parsers.
struct TextCase {
    const char* name;
    uint16_t format;
    Reader reader;
    std::string text;
};

} // namespace

// Adds a second way to load, which calls the steps of FileIO one at a time with a real image file
// between them. Its outcome is the expected value for the single Load call.
class FileImageTest : public BufferDirTest {
protected:
    // The image file route, step by step.
    int LoadThroughImageFile(FileIO& io, Reader reader, const std::string& path)
    {
        std::FILE* in = std::fopen(path.c_str(), "rb");
        if (!in || !io.BuildFileImage())
            return 0;
        qv::formats::FileImageSink sink;
        EXPECT_EQ(sink.Open(io.imagePath), 1);
        qv::formats::ReadParams rp;
        rp.fromFileAddress = io.param->fromFileAddress;
        rp.blankIsOnes = io.blankIsOnes;
        uint64_t base = 0;
        int ok = reader(in, sink, rp, base);
        // Close stands on the left of && so that it runs even when the reader failed. The image
        // has to be closed before it is opened again for reading below.
        ok = sink.Close() && ok;
        std::fclose(in);
        const uint16_t f = io.param->fileFormat;
        // Three formats take the From File Address as their base, the others take 0. With from =
        // 3, Intel HEX gets fileBase 3 and straight hex gets 0. It is set before LoadImage runs.
        io.fileBase =
            (f == FormatIntelHex || f == FormatMotorolaS || f == FormatHp64000Abs) ? io.param->fromFileAddress : 0;
        std::FILE* image = std::fopen(io.imagePath, "rb");
        // LoadImage is also on the left: after a failed read the image is still loaded, so the
        // data ahead of a broken record is part of the comparison, while the result stays 0.
        ok = io.LoadImage(image, 1) && ok;
        std::fclose(image);
        ::unlink(io.imagePath);
        return ok;
    }
};

// Crosses each text with each pair of lanes and each row of limits. No fixed bytes are expected
// here; the two routes have to agree on result, size and content, also where a load fails.
TEST_F(FileImageTest, InBufferImageMatchesImageFile)
{
    const TextCase cases[] = {
        {"straight", FormatStraightHex, qv::formats::ReadStraightHex,
         "00 11 22 33 44 55 66 77 88 99\r\naa bb cc dd ee ff 01 02 03\r\n"},
        {"intel", FormatIntelHex, qv::formats::ReadIntelHex, IntelText(false)},
        {"intel-broken", FormatIntelHex, qv::formats::ReadIntelHex, IntelText(true)},
        {"mos", FormatMosHex, qv::formats::ReadMosHex, MosText()},
    };
    struct Limits {
        uint64_t from, to, size, initial;
    };
    // With normal lanes the 19 straight hex bytes show what the rows do: {0, 40} ends at 59 and so
    // passes the 48 initial bytes, size 7 cuts the load short, initial 0 starts from an empty
    // buffer, and {0, 60} starts beyond the end and leaves a gap from 48 to 59.
    const Limits limits[] = {{0, 0, 0x1000, 48},  {3, 5, 0x1000, 48}, {1, 2, 7, 48},
                             {0, 40, 0x1000, 48}, {4, 0, 0x1000, 0},  {0, 60, 0x30, 48}};
    int n = 0;
    for (const TextCase& tc : cases) {
        const std::string path = dir + tc.name + ".txt";
        WriteFile(path, std::vector<uint8_t>(tc.text.begin(), tc.text.end()));
        for (uint16_t g = 0; g < kLaneModeCount; ++g) {
            for (uint16_t l = 0; l < kLaneModeCount; ++l) {
                for (const Limits& lim : limits) {
                    const std::vector<uint8_t> init = Pattern(lim.initial, 0x80);
                    FileIOParam p;
                    std::snprintf(p.path, sizeof p.path, "%s", path.c_str());
                    p.fromFileAddress = lim.from;
                    p.toBufferAddress = lim.to;
                    p.bufferSize = lim.size;
                    p.fromFileMode = g;
                    p.toBufferMode = l;
                    p.fileFormat = tc.format;
                    // Copied before either load runs, so nothing the first load may change in p
                    // can reach the reference route.
                    FileIOParam q = p;
                    ++n;
                    // The counter gives each buffer a name of its own. Two live buffers with one
                    // name would contend for the same files.
                    TBuffer direct(lim.initial, ("d" + std::to_string(n)).c_str());
                    TBuffer viaFile(lim.initial, ("f" + std::to_string(n)).c_str());
                    direct.Write(init.data(), 0, static_cast<uint32_t>(init.size()));
                    viaFile.Write(init.data(), 0, static_cast<uint32_t>(init.size()));

                    RecentFileIn io(p, direct, 0, 8, p.path);
                    const int got = io.Load(0);
                    FileIO ref(q, viaFile, 0, 8);
                    const int want = LoadThroughImageFile(ref, tc.reader, path);

                    SCOPED_TRACE(std::string(tc.name) + " lanes " + std::to_string(g) + "/" + std::to_string(l)
                                 + " from " + std::to_string(lim.from) + " to " + std::to_string(lim.to) + " size "
                                 + std::to_string(lim.size) + " initial " + std::to_string(lim.initial));
                    // The return values are compared with each other and not with 1, because the
                    // broken text is one of the cases.
                    EXPECT_EQ(got, want);
                    // The sizes must match before the contents are read, since the length taken
                    // from direct is used for both buffers.
                    ASSERT_EQ(direct.size, viaFile.size);
                    const uint32_t all = static_cast<uint32_t>(direct.size);
                    ASSERT_EQ(ReadAll(direct, 0, all), ReadAll(viaFile, 0, all));
                    EXPECT_FALSE(std::filesystem::exists(dir + "QvFileIO.tmp"));
                }
            }
        }
    }
}

// The image is written in blocks; a load larger than one block crosses them and the
// buffer's segments.
TEST_F(FileImageTest, LargeStraightHexLoad)
{
    // 1.5 MiB plus 5 bytes: the odd tail makes the last text line a short one of 5 bytes.
    const std::vector<uint8_t> data = Pattern(0x180000 + 5, 3);
    std::string text;
    static const char* digits = "0123456789abcdef";
    for (size_t i = 0; i < data.size(); ++i) {
        text += digits[data[i] >> 4];
        text += digits[data[i] & 15];
        text += (i % 16 == 15) ? "\r\n" : " ";
    }
    WriteFile(dir + "big.txt", std::vector<uint8_t>(text.begin(), text.end()));
    TBuffer b(0, "big");
    FileIOParam p;
    std::snprintf(p.path, sizeof p.path, "%s", (dir + "big.txt").c_str());
    p.bufferSize = 0x1000000;
    // The start at 7 puts the data out of step with the block and segment boundaries. The buffer
    // starts empty, so its final size has to be the data size plus these 7 bytes.
    p.toBufferAddress = 7;
    p.fileFormat = FormatStraightHex;
    RecentFileIn io(p, b, 1, 8, p.path);
    ASSERT_EQ(io.Load(0), 1);
    ASSERT_EQ(b.size, data.size() + 7);
    EXPECT_EQ(ReadAll(b, 7, static_cast<uint32_t>(data.size())), data);
}

// A 32 MiB buffer: data only above 16 MiB loads whatever the gap before it; a record past
// the buffer's end is left out with one line and the records after it still load.
TEST_F(FileImageTest, FarRecordsLoadInsideTheBufferAndAreLeftOutBeyondIt)
{
    constexpr uint64_t kMiB = 1u << 20;
    TBuffer::SetDefaultSegmentSize(static_cast<uint32_t>(kMiB));
    const std::vector<uint8_t> a = Pattern(16, 0x11), b = Pattern(16, 0x41), c = Pattern(16, 0x71);
    char line[600];
    auto intel = [&] {
        std::string t;
        // A type 4 record carries the upper 16 address bits for the data records after it: 0x0100
        // gives 16 MiB, 0x0300 gives 48 MiB and 0x0180 gives 24 MiB. The data therefore goes to 16
        // MiB + 0x10, 48 MiB and 24 MiB + 0x20, and the middle one is outside the buffer.
        const uint8_t hi16[] = {0x01, 0x00}, hi48[] = {0x03, 0x00}, hi24[] = {0x01, 0x80};
        t.append(line, FormatIntelRecord(line, 4, 0, hi16, 2));
        t.append(line, FormatIntelRecord(line, 0, 0x10, a.data(), 16));
        t.append(line, FormatIntelRecord(line, 4, 0, hi48, 2));
        t.append(line, FormatIntelRecord(line, 0, 0, b.data(), 16));
        t.append(line, FormatIntelRecord(line, 4, 0, hi24, 2));
        t.append(line, FormatIntelRecord(line, 0, 0x20, c.data(), 16));
        return t + ":00000001FF\r\n";
    };
    auto motorola = [&] {
        std::string t;
        // S3 records hold the full 32-bit address, so the same three places need no extra records.
        // The text has no termination record, and the load must still return 1.
        t.append(line, FormatSRecord(line, 3, 0x1000010, a.data(), 16));
        t.append(line, FormatSRecord(line, 3, 0x3000000, b.data(), 16));
        t.append(line, FormatSRecord(line, 3, 0x1800020, c.data(), 16));
        return t;
    };
    const struct {
        const char* name;
        uint16_t format;
        std::string text;
    } cases[] = {{"intel", FormatIntelHex, intel()}, {"motorola", FormatMotorolaS, motorola()}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        // A new recorder for each format keeps the messages of the first from satisfying the
        // checks of the second.
        qvtest::MessageRecorder rec;
        const std::string path = dir + tc.name + ".txt";
        WriteFile(path, std::vector<uint8_t>(tc.text.begin(), tc.text.end()));
        FileIOParam p;
        std::snprintf(p.path, sizeof p.path, "%s", path.c_str());
        p.bufferSize = 32 * kMiB;
        p.fileFormat = tc.format;
        TBuffer buffer(32 * kMiB, tc.name);
        RecentFileIn io(p, buffer, 1, 8, p.path);
        EXPECT_EQ(io.Load(0), 1) << rec.AllText();
        EXPECT_EQ(ReadAll(buffer, 16 * kMiB + 0x10, 16), a);
        EXPECT_EQ(ReadAll(buffer, 24 * kMiB + 0x20, 16), c);
        // This byte lies in the gap just before the first record, so it must still read as blank.
        EXPECT_EQ(ReadAll(buffer, 16 * kMiB, 1), std::vector<uint8_t>{0xFF});
        // The record at 48 MiB must not make the buffer grow.
        EXPECT_EQ(buffer.size, 32 * kMiB);
        EXPECT_TRUE(rec.Logged("Records beyond the buffer end left out: 16 bytes !")) << rec.AllText();
        EXPECT_FALSE(rec.Logged("File read incomplete !"));
    }
}
