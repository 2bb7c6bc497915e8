/*
 * Runs FileIO loads, saves and clears on real files in the test folder and compares the buffer,
 * the files and the recorded messages with values worked out in the test. Param builds the
 * settings, which FileIO then works on. RecentFileIn is handed its path, while a plain FileIO asks
 * the installed dialogs, so a ScriptedDialogs has to be alive before such a Load or Save. Messages
 * gather in the fixture's recorder until it is cleared, and the answer to a box must be queued
 * before the call that opens it.
 */
#include "tests/buffer/buffer_fixture.h"

#include "buffer/file_io.h"
#include "buffer/file_io_dialogs.h"
#include "buffer/format_extensions.h"
#include "buffer/formats/formats.h"
#include "tests/support/stopping_progress.h"

#include <cstring>
#include <functional>

namespace {

// Answers the FileIO dialogs from the test.
class ScriptedDialogs : public FileIODialogs {
public:
    // The object installs itself for the whole program, and its destructor installs null instead
    // of the previous dialogs. Keep one alive at a time: when an inner one ends, an outer one is
    // no longer installed.
    ScriptedDialogs() { SetFileIODialogs(this); }
    ~ScriptedDialogs() override { SetFileIODialogs(nullptr); }
    int ChooseOpenPath(const char*, const char* f, std::string& p) override
    {
        // Keeps the folder the chooser was asked to start in, so a test can check it after the
        // call.
        folder = f;
        p = path;
        return choose;
    }
    int ChooseSavePath(const char*, const char* f, std::string& p) override
    {
        folder = f;
        p = path;
        return choose;
    }
    // Without an edit function the dialog accepts the settings unchanged. A function may alter
    // them and return 1, or return 0 to cancel.
    int EditLoadParam(FileIOParam& param) override { return edit ? edit(param) : 1; }
    int EditSaveParam(FileIOParam& param) override { return edit ? edit(param) : 1; }

    std::string path, folder;
    int choose = 1;
    std::function<int(FileIOParam&)> edit;
};

// from and to are named for a load. In a save, to is the buffer address where reading starts, and
// size is the span of buffer covered, not the length of the file.
FileIOParam Param(const std::string& path, uint64_t from, uint64_t to, uint64_t size, uint16_t fileMode,
                  uint16_t bufferMode, uint16_t clear = 0, uint16_t format = 0)
{
    FileIOParam p;
    std::snprintf(p.path, sizeof p.path, "%s", path.c_str());
    p.fromFileAddress = from;
    p.toBufferAddress = to;
    p.bufferSize = size;
    p.fromFileMode = fileMode;
    p.toBufferMode = bufferMode;
    p.clearMode = clear;
    p.fileFormat = format;
    return p;
}

std::vector<uint8_t> Pattern(size_t n, uint8_t seed)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t>(seed + i * 13);
    return v;
}

} // namespace

// Every file lane against every buffer lane, with a file address, a buffer address and a
// size limit: the lane bytes land where the lanes say; every other byte keeps its value.
TEST_F(BufferDirTest, BinaryLoadLaneTable)
{
    // 23 is odd, so lanes of one stride can yield different counts: with stride 2, index 0 gives
    // 12 bytes and index 1 gives 11.
    const std::vector<uint8_t> file = Pattern(23, 0x10);
    WriteFile(dir + "in.bin", file);
    struct Limits {
        uint64_t from, to, size;
    };
    const Limits limits[] = {{0, 0, 0x1000}, {3, 5, 0x1000}, {1, 2, 7}, {0, 40, 0x1000}};
    for (uint16_t g = 0; g < kLaneModeCount; ++g) {
        for (uint16_t l = 0; l < kLaneModeCount; ++l) {
            for (const Limits& lim : limits) {
                const LaneShape fs = LaneOf(g), bs = LaneOf(l);
                const uint64_t initial = 48;
                std::string name = "lane" + std::to_string(g) + std::to_string(l) + std::to_string(lim.to);
                TBuffer b(initial, name.c_str());
                std::vector<uint8_t> model = Pattern(initial, 0x80);
                // The buffer and the model start with the same nonblank bytes, so a byte the load
                // touches by mistake differs from the model.
                b.Write(model.data(), 0, static_cast<uint32_t>(initial));
                FileIOParam p = Param(dir + "in.bin", lim.from, lim.to, lim.size, g, l);
                RecentFileIn io(p, b, 1, 8, p.path);
                ASSERT_EQ(io.Load(0), 1) << name << " " << lim.from << "\n" << recorder.AllText();
                uint64_t lastWritten = 0;
                bool any = false;
                // Works out the expected bytes one at a time. With from 3, to 5, a file lane of
                // stride 2 and index 1, and a buffer lane of stride 4 and index 1, file[4] goes to
                // address 6 and file[6] to address 10.
                for (uint64_t j = 0; lim.from + j * fs.stride + fs.index < file.size(); ++j) {
                    uint64_t offset = bs.index + j * bs.stride;
                    // The size limits the distance from the buffer address, not the number of
                    // bytes copied. With size 7, stride 4 and index 1, offsets 1 and 5 are filled
                    // and offset 9 ends the load.
                    if (offset >= lim.size)
                        break;
                    uint64_t at = lim.to + offset;
                    // A load past the end makes the buffer grow, and the addresses it skips must
                    // read as 0xFF.
                    if (model.size() <= at)
                        model.resize(at + 1, 0xFF);
                    model[at] = file[lim.from + j * fs.stride + fs.index];
                    lastWritten = at;
                    any = true;
                }
                SCOPED_TRACE(name + " from " + std::to_string(lim.from) + " size " + std::to_string(lim.size));
                // lastWritten means something only if at least one byte was copied. The size may
                // exceed what the model needs, so only the lower bound is checked.
                if (any) {
                    ASSERT_GT(b.size, lastWritten);
                }
                EXPECT_EQ(ReadAll(b, 0, static_cast<uint32_t>(model.size())), model);
            }
        }
    }
}

TEST_F(BufferDirTest, BinaryLoadReportsCount)
{
    WriteFile(dir + "16.bin", Pattern(16, 1));
    TBuffer b(0x40000, "mainbuf");
    FileIOParam p = Param(dir + "16.bin", 0, 0, 0x40000, 0, 0);
    ScriptedDialogs dialogs;
    dialogs.path = p.path;
    FileIO io(p, b, 1, 8);
    ASSERT_EQ(io.Load(1), 1);
    // The count is that of the bytes read from the file, not the 0x40000 of the buffer.
    EXPECT_TRUE(recorder.Boxed("Read completed, 16 (10h) bytes read !"));
    EXPECT_TRUE(recorder.Logged("Read file complete !"));
    EXPECT_EQ(ReadAll(b, 0, 16), Pattern(16, 1));
    EXPECT_EQ(std::string(theSystemState.lastDataDir), dir);
}

// The first chooser opens on the home folder, not on the buffer's segment files; later
// ones on the last data-file folder.
TEST_F(BufferDirTest, ChoosersStartAtHomeThenAtTheLastFolder)
{
    WriteFile(dir + "1.bin", Pattern(1, 1));
    TBuffer b(0x10, "folders");
    FileIOParam p = Param(dir + "1.bin", 0, 0, 0x10, 0, 0);
    ScriptedDialogs dialogs;
    dialogs.path = p.path;
    // An empty last folder stands for a session that has loaded nothing yet and makes the chooser
    // fall back to HOME, which must be set where the test runs.
    theSystemState.lastDataDir[0] = 0;
    FileIO io(p, b, 1, 8);
    ASSERT_EQ(io.Load(1), 1);
    EXPECT_EQ(dialogs.folder, std::string(std::getenv("HOME")) + "/");
    EXPECT_NE(dialogs.folder, theSystemState.dataDir);
    // The first load stored the folder of its file, so the second chooser opens there.
    ASSERT_EQ(io.Load(1), 1);
    EXPECT_EQ(dialogs.folder, dir);
}

// A binary file past the Buffer Size: the bytes left out are counted in one line; a file
// that fits logs none.
TEST_F(BufferDirTest, BinaryLoadPastTheBufferSizeCountsWhatIsLeftOut)
{
    WriteFile(dir + "40.bin", Pattern(40, 1));
    struct Case {
        uint64_t from, size;
        uint16_t fileMode, bufferMode;
        const char* line; // null: no line
    };
    // The third row leaves 40 - 8 = 32 bytes after the file address, of which 16 fit and 16 are
    // left out. In the last row a span of 16 has 8 even slots, so 40 - 8 = 32 are left out. The
    // first row fits exactly and must stay silent.
    const Case cases[] = {
        {0, 40, 0, 0, nullptr},
        {0, 16, 0, 0, "File bytes beyond the buffer end left out: 24 bytes !"},
        {8, 16, 0, 0, "File bytes beyond the buffer end left out: 16 bytes !"},
        {0, 16, 1, 0, "File bytes beyond the buffer end left out: 4 bytes !"},  // 20 even bytes
        {0, 16, 0, 1, "File bytes beyond the buffer end left out: 32 bytes !"}, // 8 even slots
    };
    for (const Case& c : cases) {
        recorder.Clear();
        // The buffer holds 64 bytes in each case, so it is the Buffer Size setting that cuts the
        // load and not the size of the buffer itself.
        TBuffer b(64, "leftout");
        FileIOParam p = Param(dir + "40.bin", c.from, 0, c.size, c.fileMode, c.bufferMode);
        RecentFileIn io(p, b, 1, 8, p.path);
        ASSERT_EQ(io.Load(0), 1) << recorder.AllText();
        if (c.line)
            EXPECT_TRUE(recorder.Logged(c.line)) << recorder.AllText();
        else
            EXPECT_FALSE(recorder.Logged("left out")) << recorder.AllText();
    }
}

TEST_F(BufferDirTest, FileShorterThanFileAddressFails)
{
    WriteFile(dir + "small.bin", Pattern(0x100, 1));
    TBuffer b(0x1000, "short");
    // The file address 0x200 lies beyond the 0x100 bytes of the file, so there is nothing to load
    // and both the cause and the failure are shown in boxes.
    FileIOParam p = Param(dir + "small.bin", 0x200, 0, 0x1000, 0, 0);
    RecentFileIn io(p, b, 1, 8, p.path);
    EXPECT_EQ(io.Load(0), 0);
    EXPECT_TRUE(recorder.Boxed("The file address must be less the file size (256, 100h) !"));
    EXPECT_TRUE(recorder.Boxed("File read incomplete !"));
    EXPECT_FALSE(recorder.Logged("Read file complete !"));
}

TEST_F(BufferDirTest, StoredCodesOutsideTheTablesAreRefused)
{
    WriteFile(dir + "x.bin", Pattern(4, 1));
    TBuffer b(16, "codes");
    // Each entry has just one code out of range: file lane 7, buffer lane 9, clear mode 4 and
    // format 8. The refusal can then come only from that field.
    const FileIOParam bad[] = {Param(dir + "x.bin", 0, 0, 16, 7, 0), Param(dir + "x.bin", 0, 0, 16, 0, 9),
                               Param(dir + "x.bin", 0, 0, 16, 0, 0, 4), Param(dir + "x.bin", 0, 0, 16, 0, 0, 0, 8)};
    for (FileIOParam p : bad) {
        RecentFileIn io(p, b, 1, 8, p.path);
        EXPECT_EQ(io.Load(0), 0);
    }
    EXPECT_TRUE(recorder.Logged("Invalid file settings"));
    // The file starts with 01, so a blank first byte shows that nothing was loaded before the
    // refusal.
    EXPECT_EQ(ReadAll(b, 0, 1), std::vector<uint8_t>{0xFF});
}

// Mode 0 leaves the buffer as it is, mode 1 writes the blank value chosen by blankIsOnes, mode 2
// writes zeros and mode 3 sets the bits of the word width. A 12-bit word is 0x0FFF, stored low
// byte first as FF 0F, while a 4-bit word takes one byte, 0F.
TEST_F(BufferDirTest, ClearModeTable)
{
    struct Case {
        uint16_t mode;
        int blankIsOnes;
        int16_t width;
        std::vector<uint8_t> expect; // first bytes
    };
    // clang-format off
    const std::vector<Case> cases = {
        {0, 1, 8, {0x5A, 0x5A, 0x5A, 0x5A}},
        {1, 0, 8, {0x00, 0x00, 0x00, 0x00}},
        {1, 1, 8, {0xFF, 0xFF, 0xFF, 0xFF}},
        {2, 1, 8, {0x00, 0x00, 0x00, 0x00}},
        {3, 1, 12, {0xFF, 0x0F, 0xFF, 0x0F}},
        {3, 1, 4, {0x0F, 0x0F, 0x0F, 0x0F}},
        {3, 1, 0, {0xFF, 0xFF, 0xFF, 0xFF}},  // no width: one byte per word
        {3, 1, -3, {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    // clang-format on
    for (size_t i = 0; i < cases.size(); ++i) {
        TBuffer b(3 * kSeg, ("clear" + std::to_string(i)).c_str());
        BufferRange all{0, 3 * kSeg - 1, 0x5A};
        // 0x5A is neither of the blank values, so bytes the clear did not reach can be told apart.
        b.Fill(all);
        // The range ends two bytes into the third segment, so the clear has to cross two segment
        // boundaries and stop inside a segment.
        FileIOParam p = Param("", 0, 0, 2 * kSeg + 2, 0, 0);
        FileIO io(p, b, cases[i].blankIsOnes, cases[i].width);
        EXPECT_EQ(io.ClearBuffer(cases[i].mode), 1) << i;
        EXPECT_EQ(ReadAll(b, 0, 4), cases[i].expect) << i;
        // These four bytes are the last of the cleared range. Their address is even, so a two-byte
        // pattern must begin with its low byte again.
        EXPECT_EQ(ReadAll(b, 2 * kSeg - 2, 4), cases[i].expect) << i;            // across a segment, in phase
        EXPECT_EQ(ReadAll(b, 2 * kSeg + 2, 1), std::vector<uint8_t>{0x5A}) << i; // past bufferSize
    }
}

TEST_F(BufferDirTest, SaveWritesLaneAndLoadsBack)
{
    TBuffer b(0x300, "mainbuf");
    std::vector<uint8_t> data = Pattern(0x300, 3);
    b.Write(data.data(), 0, 0x300);
    ScriptedDialogs dialogs;
    dialogs.path = dir + "out.bin";
    FileIOParam p = Param("", 0, 0x10, 0x100, 0, LaneSecondOf4);
    FileIO io(p, b, 1, 8);
    ASSERT_EQ(io.Save(), 1);
    std::vector<uint8_t> saved = FileBytes(dir + "out.bin");
    // One byte in four of a 0x100 span gives 0x40 bytes. The first saved byte is data[0x11], the
    // next data[0x15].
    ASSERT_EQ(saved.size(), 0x40u);
    for (size_t j = 0; j < saved.size(); ++j)
        EXPECT_EQ(saved[j], data[0x10 + 1 + 4 * j]);
    EXPECT_TRUE(recorder.Boxed("Write completed, 64 (40h) bytes written !"));
    EXPECT_TRUE(recorder.Logged("Write file complete !"));

    // Into a fresh buffer through the same lane: the lane bytes come back.
    TBuffer back(0x300, "back");
    // The file now holds the lane bytes packed together, so it is read with the normal file lane
    // and only the buffer lane spreads them out again.
    FileIOParam q = Param(dir + "out.bin", 0, 0x10, 0x100, 0, LaneSecondOf4);
    RecentFileIn in(q, back, 1, 8, q.path);
    ASSERT_EQ(in.Load(0), 1);
    for (size_t j = 0; j < 0x40; ++j)
        EXPECT_EQ(ReadAll(back, 0x10 + 1 + 4 * j, 1), std::vector<uint8_t>{data[0x10 + 1 + 4 * j]});
    // Address 0x10 belongs to another lane and must stay blank.
    EXPECT_EQ(ReadAll(back, 0x10, 1), std::vector<uint8_t>{0xFF});
}

// The extension typed in the save chooser picks the format the save dialog starts with;
// an unknown one keeps the last format.
TEST_F(BufferDirTest, TypedExtensionChoosesTheSaveFormat)
{
    // Format 2 is the one set before each save. out.dat keeps it because its extension is unknown,
    // and dir.s19/out keeps it because the dot is in the folder name and not in the file name.
    const struct {
        const char* name;
        uint16_t format;
        char first; // the saved file's first character
    } cases[] = {
        {"out.s19", 4, 'S'}, {"OUT.HEX", 2, ':'}, {"out.ihx", 2, ':'},     {"out.srec", 4, 'S'},
        {"out.mot", 4, 'S'}, {"out.dat", 2, ':'}, {"dir.s19/out", 2, ':'},
    };
    TBuffer b(0x10, "typed");
    std::vector<uint8_t> data = Pattern(0x10, 0x31);
    b.Write(data.data(), 0, 0x10);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDialogs dialogs;
        dialogs.path = dir + c.name;
        std::filesystem::create_directories(std::filesystem::path(dialogs.path).parent_path());
        FileIOParam p = Param("", 0, 0, 0x10, 0, 0, 0, 2);
        // No format has this value, so the comparison also fails if the settings dialog never
        // opens.
        uint16_t shown = 0xFFFF;
        // Takes the format at the moment the dialog opens, before the save goes on with it.
        dialogs.edit = [&](FileIOParam& edited) {
            shown = edited.fileFormat;
            return 1;
        };
        FileIO io(p, b, 1, 8);
        ASSERT_EQ(io.Save(), 1) << recorder.AllText();
        EXPECT_EQ(shown, c.format);
        const std::vector<uint8_t> saved = FileBytes(dialogs.path);
        ASSERT_FALSE(saved.empty());
        EXPECT_EQ(saved[0], c.first);
    }
    EXPECT_EQ(FormatFilter(4), "Motorola S (*.s19 *.s28 *.s37 *.srec *.mot *.s)");
    EXPECT_EQ(FormatFilter(7), "");
}

TEST_F(BufferDirTest, SaveKeepsOldFileOnCancelOrFailure)
{
    WriteFile(dir + "old.bin", {1, 2, 3});
    TBuffer b(0x100, "keepold");
    ScriptedDialogs dialogs;
    dialogs.path = dir + "old.bin";
    FileIOParam p = Param("", 0, 0, 0x100, 0, 0);
    {
        // The overwrite question is answered OK and the settings dialog then cancels, so the old
        // file must outlive a save that was already allowed to replace it.
        dialogs.edit = [](FileIOParam&) { return 0; };
        recorder.Answer(IDOK);
        FileIO io(p, b, 1, 8);
        EXPECT_EQ(io.Save(), 0);
    }
    EXPECT_TRUE(recorder.Boxed("File already exists, overwrite OK ?"));
    EXPECT_EQ(FileBytes(dir + "old.bin"), (std::vector<uint8_t>{1, 2, 3}));
    {
        // A buffer whose files another user holds cannot be read: the writer fails.
        dialogs.edit = nullptr;
        // b still holds the files of this name, so the second buffer does not open. The save then
        // gets past both dialogs and fails while writing.
        TBuffer locked(0x100, "keepold");
        ASSERT_FALSE(locked.IsOpen());
        recorder.Answer(IDOK);
        FileIO io(p, locked, 1, 8);
        EXPECT_EQ(io.Save(), 0);
    }
    EXPECT_TRUE(recorder.Boxed("File write error !"));
    EXPECT_EQ(FileBytes(dir + "old.bin"), (std::vector<uint8_t>{1, 2, 3}));
    // Counts names that begin with .qvsave, since rfind with position 0 matches only at the start.
    // A failed or cancelled save must leave no such file behind.
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        files += e.path().filename().string().rfind(".qvsave", 0) == 0;
    EXPECT_EQ(files, 0u);
    {
        // This time the overwrite question itself is answered with Cancel.
        recorder.Answer(IDCANCEL);
        FileIO io(p, b, 1, 8);
        EXPECT_EQ(io.Save(), 0);
    }
}

// Loads and saves advance the bar as they go; Cancel stops a load with what was read so
// far kept in the buffer, and a save with no file written and an old file left alone.
TEST_F(BufferDirTest, LoadAndSaveStepAlongAndStopOnCancel)
{
    const uint64_t size = 12u << 20;
    std::vector<uint8_t> file = Pattern(size, 3);
    WriteFile(dir + "big.bin", file);
    TBuffer b(size, "cancel", 1u << 20);
    {
        qvtest::StoppingProgress progress;
        FileIOParam p = Param(dir + "big.bin", 0, 0, size, 0, 0);
        RecentFileIn io(p, b, 1, 8, p.path);
        ASSERT_EQ(io.Load(0), 1) << recorder.AllText();
        // The steps must add up to the file size exactly, and there must be several of them, so
        // that the bar moves during the load and not just at its end.
        EXPECT_EQ(progress.advanced, static_cast<int64_t>(size));
        EXPECT_GE(progress.steps, 3);
    }
    // The full load above left the file's bytes in the buffer. Blanking them makes it visible how
    // far the cancelled load got.
    BufferRange blank{0, size - 1, 0xFF};
    ASSERT_EQ(b.Fill(blank), 1);
    {
        // Progress stops at the first step: the start of the file must be in the buffer by then,
        // and the end must not be.
        qvtest::StoppingProgress progress(1);
        FileIOParam p = Param(dir + "big.bin", 0, 0, size, 0, 0);
        RecentFileIn io(p, b, 1, 8, p.path);
        EXPECT_EQ(io.Load(0), 0);
        EXPECT_EQ(progress.steps, 1);
    }
    EXPECT_TRUE(recorder.Logged("File read cancelled: the buffer keeps what was read !")) << recorder.AllText();
    // The recorder has not been cleared since the complete load, so this also shows that Load(0)
    // opens no box on success.
    EXPECT_TRUE(recorder.boxes.empty()) << recorder.AllText();
    EXPECT_EQ(ReadAll(b, 0, 16), std::vector<uint8_t>(file.begin(), file.begin() + 16));
    EXPECT_EQ(ReadAll(b, size - 16, 16), std::vector<uint8_t>(16, 0xFF));

    // Saves: binary and a text format, to a name that already holds a file.
    for (uint16_t format : {uint16_t{FormatBinary}, uint16_t{FormatIntelHex}}) {
        recorder.Clear();
        WriteFile(dir + "old.hex", {1, 2, 3});
        ScriptedDialogs dialogs;
        dialogs.path = dir + "old.hex";
        dialogs.edit = [format](FileIOParam& p) {
            p.fileFormat = format;
            return 1;
        };
        FileIOParam p = Param("", 0, 0, size, 0, 0, 0, format);
        qvtest::StoppingProgress progress(2);
        // The name is taken, so the overwrite question comes first and needs an answer before the
        // writer can start and be cancelled.
        recorder.Answer(IDOK);
        FileIO io(p, b, 1, 8);
        EXPECT_EQ(io.Save(), 0) << format;
        EXPECT_EQ(progress.steps, 2) << format;
        EXPECT_TRUE(recorder.Logged("File write cancelled: no file was written !")) << recorder.AllText();
        EXPECT_FALSE(recorder.Boxed("File write error !")) << recorder.AllText();
        EXPECT_EQ(FileBytes(dir + "old.hex"), (std::vector<uint8_t>{1, 2, 3})) << format;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            EXPECT_NE(e.path().filename().string().rfind(".qvsave", 0), 0u) << e.path();
    }
}

TEST_F(BufferDirTest, MakeLaneBufferHoldsTheLaneBytes)
{
    theSystemState.demoMode = 1;
    TBuffer b(0x200, "mainbuf");
    std::vector<uint8_t> data = Pattern(0x200, 9);
    b.Write(data.data(), 0, 0x200);
    FileIOParam p = Param("", 0, 0x20, 0x100, 0, LaneSecondOf4);
    FileIO io(p, b, 1, 8);
    TBuffer* lane = nullptr;
    int owned = 0;
    // count goes in as the span of buffer, 0x100, and comes back as the number of lane bytes,
    // 0x40.
    uint64_t count = 0x100, start = 0;
    ASSERT_EQ(io.MakeLaneBuffer(lane, owned, count, 0x20, start), 1);
    ASSERT_NE(lane, nullptr);
    // owned tells the caller whether the returned buffer is a new one it must delete.
    EXPECT_EQ(owned, 1);
    EXPECT_EQ(count, 0x40u);
    EXPECT_EQ(start, 0x20u);
    EXPECT_EQ(std::string(lane->path), dir + "workBuf");
    for (uint32_t j = 0; j < count; ++j)
        ASSERT_EQ(ReadAll(*lane, j, 1), std::vector<uint8_t>{data[0x20 + 1 + 4 * j]});
    delete lane;

    // FileIO keeps a pointer to p, so the change takes effect in the existing io. The normal lane
    // needs no copy: b itself comes back, not owned, and must not be deleted.
    p.toBufferMode = LaneNormal;
    // The first call changed count, so the span has to be set again.
    count = 0x100;
    ASSERT_EQ(io.MakeLaneBuffer(lane, owned, count, 0x20, start), 1);
    EXPECT_EQ(lane, &b);
    EXPECT_EQ(owned, 0);
    EXPECT_EQ(start, 0u);
}

// A text format with no base (straight hex: file address = byte index): file bytes from
// the From File Address on reach the buffer; buffer bytes no file byte covers keep their
// values instead of taking the bytes of a shifted image.
TEST_F(BufferDirTest, TextLoadLeavesUncoveredBytesAlone)
{
    {
        std::FILE* f = std::fopen((dir + "data.txt").c_str(), "wb");
        std::fputs("00 11 22 33 44 55\r\n", f);
        std::fclose(f);
    }
    TBuffer b(0x40, "text");
    std::vector<uint8_t> init = Pattern(0x40, 0x40);
    b.Write(init.data(), 0, 0x40);
    // From 4 and to 8 send file bytes 4 and 5, which are 44 and 55, to addresses 8 and 9. The four
    // bytes before them are skipped and must not show up anywhere in the buffer.
    FileIOParam p = Param(dir + "data.txt", 4, 8, 0x40, 0, 0, 0, FormatStraightHex);
    RecentFileIn io(p, b, 1, 8, p.path);
    ASSERT_EQ(io.Load(0), 1);
    std::vector<uint8_t> expect = init;
    expect[8] = 0x44;
    expect[9] = 0x55;
    EXPECT_EQ(ReadAll(b, 0, 0x40), expect);
    // The image of a text load is kept in the buffer, so no image file may remain in the folder.
    EXPECT_FALSE(std::filesystem::exists(dir + "QvFileIO.tmp"));
}
