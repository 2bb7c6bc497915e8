// Cross-checks with srec_cat and xxd: memory images of files we write, read by the tool,
// and of files the tool writes, read by us.
#include "format_test_util.h"
#include "tests/support/message_recorder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace fmttest;
using namespace qv::formats;
namespace fs = std::filesystem;

namespace {

// The shell's own lookup decides: command -v exits with 0 when it finds the name. The name goes
// into the command line unquoted, so it has to be one plain word.
bool HaveTool(const char* name)
{
    std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

std::string Hex(uint64_t v)
{
    std::ostringstream s;
    s << "0x" << std::hex << std::uppercase << v;
    return s.str();
}

class ToolCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A missing tool skips the test body, but googletest still runs TearDown, which then finds
        // dir empty.
        if (!HaveTool("srec_cat") || !HaveTool("xxd"))
            GTEST_SKIP() << "srec_cat or xxd missing";
        // mkdtemp overwrites the six X in place, so the pattern has to be a writable array. Each
        // test gets its own directory, so the fixed names used below cannot clash between parallel
        // runs.
        char pattern[] = "/tmp/qvfmtxXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        if (!dir.empty())
            fs::remove_all(dir);
    }
    std::string Path(const std::string& name) const { return dir + "/" + name; }
    static void Save(const std::string& path, const std::string& bytes)
    {
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before a tool opens it.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string Load(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // The result is the raw status from std::system, so compare it with 0 only.
    static int Run(const std::string& cmd) { return std::system((cmd + " 2>/dev/null").c_str()); }
    std::string dir;
};

std::string AsString(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

struct OursToTool {
    const char* name;
    Writer writer;
    const char* toolFormat;
    uint64_t address;
    size_t count;
};

TEST_F(ToolCheck, FilesWeWriteReadBackBySrecCat)
{
    // The ranges lie at the limits of the formats: intel-across-64k runs from 0x1FFF7 to 0x40007
    // over three 64K borders, intel-high ends at 0xFFFFFFFF, motorola-s3 passes 0xFFFFFF, and mos
    // and tek end at 0xFF03, within 16 address bits.
    const OursToTool cases[] = {
        {"intel-across-64k", WriteIntelHex, "-intel", 0x1FFF7, 0x20011},
        {"intel-high", WriteIntelHex, "-intel", 0xFFFF0001, 0xFFFF},
        {"motorola-s3", WriteMotorolaS, "-motorola", 0xFFFFF1, 0x1003},
        {"motorola-s2", WriteMotorolaS, "-motorola", 0x10001, 0x1003},
        {"motorola-s1", WriteMotorolaS, "-motorola", 0x11, 0xFE1},
        {"mos", WriteMosHex, "-MOS_Technologies", 0x103, 0xFE01},
        {"tek", WriteTekHex, "-Tektronix", 0x103, 0xFE01},
    };
    for (const OursToTool& c : cases) {
        std::vector<uint8_t> data = Pattern(c.count, static_cast<uint32_t>(c.address));
        std::string text;
        ASSERT_EQ(WriteString(c.writer, data, c.address, text), 1) << c.name;
        if (c.writer == WriteTekHex) {
            // The tool's end record has no data checksum digits.
            size_t at = text.rfind("/0000000000\r\n");
            // rfind takes the last match, the end record, and 13 is its full length: slash, ten
            // zeros, CR and LF.
            ASSERT_NE(at, std::string::npos);
            text.replace(at, 13, "/00000000\r\n");
        }
        Save(Path("in"), text);
        // The negative offset moves the data down to 0. Binary output starts at address 0 and
        // would otherwise carry c.address bytes of gap in front, almost 4 GiB for intel-high.
        std::string cmd = "srec_cat " + Path("in") + " " + c.toolFormat + " -offset -" + Hex(c.address) + " -o "
                          + Path("out.bin") + " -binary";
        ASSERT_EQ(Run(cmd), 0) << c.name << ": " << cmd;
        EXPECT_TRUE(Load(Path("out.bin")) == AsString(data)) << c.name;
    }
}

TEST_F(ToolCheck, StraightHexWeWriteReadBackByXxd)
{
    std::vector<uint8_t> data = Pattern(1001, 7);
    std::string text;
    ASSERT_EQ(WriteString(WriteStraightHex, data, 0, text), 1);
    Save(Path("in"), text);
    ASSERT_EQ(Run("xxd -r -p " + Path("in") + " " + Path("out.bin")), 0);
    EXPECT_TRUE(Load(Path("out.bin")) == AsString(data));
}

struct ToolToOurs {
    const char* name;
    Reader reader;
    const char* toolOptions; // output format and options
    uint64_t address;
    size_t count;
    bool base; // address formats: read with From File Address = address
};

TEST_F(ToolCheck, FilesSrecCatWritesLoadIntoTheSameImage)
{
    // intel-record-across-64k covers 0xFFF0 to 0x10FF0, and motorola-mixed covers 0xFFF7 to
    // 0x10FF9, so its later bytes no longer fit a two-byte address.
    const ToolToOurs cases[] = {
        {"intel-linear", ReadIntelHex, "-intel", 0x12345, 0x20011, true},
        {"intel-record-across-64k", ReadIntelHex, "-intel", 0xFFF0, 4097, true},
        {"intel-segment", ReadIntelHex, "-intel -address-length=3", 0x2FFF0, 301, true},
        {"intel-short-lines", ReadIntelHex, "-intel -line-length=17", 0x3, 999, true},
        {"motorola-mixed", ReadMotorolaS, "-motorola", 0xFFF7, 0x1003, true},
        {"motorola-s3", ReadMotorolaS, "-motorola -address-length=4", 0x7FFFFFF3, 777, true},
        {"mos", ReadMosHex, "-MOS_Technologies", 0x100, 1001, false},
        {"tek", ReadTekHex, "-Tektronix", 0x101, 1001, false},
    };
    for (const ToolToOurs& c : cases) {
        qvtest::MessageRecorder rec;
        std::vector<uint8_t> data = Pattern(c.count, static_cast<uint32_t>(c.count));
        Save(Path("data.bin"), AsString(data));
        std::string cmd = "srec_cat " + Path("data.bin") + " -binary -offset " + Hex(c.address) + " -o " + Path("out")
                          + " " + c.toolOptions;
        ASSERT_EQ(Run(cmd), 0) << c.name << ": " << cmd;
        MemoryImage image;
        ReadOutcome r = ReadString(c.reader, Load(Path("out")), image, c.base ? c.address : 0);
        ASSERT_EQ(r.ok, 1) << c.name << "\n" << rec.AllText();
        // Read with a base, the data starts at image offset 0. Without one the image starts at
        // file address 0, so the mos case has 0x100 bytes in front and a size of 256 + 1001 =
        // 1257.
        size_t at = c.base ? 0 : c.address;
        ASSERT_EQ(image.bytes.size(), at + c.count) << c.name;
        EXPECT_TRUE(std::equal(data.begin(), data.end(), image.bytes.begin() + static_cast<long>(at))) << c.name;
    }
}

TEST_F(ToolCheck, StraightHexFromXxdLoads)
{
    // xxd -p puts 30 bytes on a line, so 1001 bytes end in a short line of 11.
    std::vector<uint8_t> data = Pattern(1001, 9);
    Save(Path("data.bin"), AsString(data));
    ASSERT_EQ(Run("xxd -p " + Path("data.bin") + " " + Path("out")), 0);
    qvtest::MessageRecorder rec;
    MemoryImage image;
    ASSERT_EQ(ReadString(ReadStraightHex, Load(Path("out")), image).ok, 1) << rec.AllText();
    EXPECT_EQ(image.bytes, data);
}

} // namespace
