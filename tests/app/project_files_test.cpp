// Project files in the running program over the sample library: the round trip of the
// whole job, the device lookup, files that change nothing, refused blocks, the NAND block
// of a NAND family and saves that fail.
#include "tests/app/project_fixture.h"
#include "tests/app/fake_group.h"
#include "tests/support/file_size_limit.h"
#include "streams/resource_writer.h"

namespace {

using namespace projecttest;

TEST_F(Projects, ASavedProjectBringsBackTheWholeJob)
{
    TMemGroup* g = Group();
    *g->RangeNumbers[0] = 0x1000;
    *g->RangeNumbers[1] = 0x1FFFF;
    g->OperationOptions()->choices[3] = 1;
    ASSERT_NE(theConfigState, nullptr);
    theConfigState->optionChecked[0] ^= 1;
    const ConfigState config = *theConfigState;
    std::strcpy(g->fileParam->path, "/data/job.hex");
    g->fileParam->fileFormat = 2;
    SystemState& s = theSystemState;
    s.targetCount = 77, s.maxFailures = 3, s.currentCount = 12, s.failureCount = 2;
    s.statisticsEnabled = 1, s.currentModule = 2, s.moduleSelection = 5;
    g->checksumRange = ChecksumRange{0x10, 0x2FF, 1};
    for (uint64_t a = 0; a < 256; ++a)
        SetBufferByte(a, static_cast<uint8_t>(a ^ 0x5A));
    SetBufferByte(0x3FFFF, 0xC3);
    const ConfigState options = *g->OperationOptions();
    const FileIOParam param = *g->fileParam;

    const fs::path path = WriteProject("job.prj", "Line 3", "Eng");
    const Bytes file = FileBytes(path);
    const int16_t n = RecordCount();
    ASSERT_GT(n, 0);
    EXPECT_EQ(file.size(), 2442u + 20u * static_cast<size_t>(n) + 0x40000u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data())), "QVR720 Project File");
    EXPECT_EQ(file[19], 0);
    EXPECT_EQ(GetLe16(file.data() + 2398), static_cast<uint16_t>(n));
    EXPECT_EQ(file[2442 + 20 * n + 0x3FFFF], 0xC3);

    // Another device and other values, then the project again.
    Choose("Sample Flash Co", "SIM25F040");
    ASSERT_NE(Group(), nullptr);
    ASSERT_EQ(Group()->wordCount, 0x80000u);
    s.targetCount = 1;
    ProjectDescription d{};
    ASSERT_EQ(app->ReadProjectFile(path.string(), d), 1) << rec.AllText();
    EXPECT_EQ(DescriptionText(d), "Line 3");
    g = Group();
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(app->deviceSelection.deviceName, "SIM25F020");
    EXPECT_EQ(app->deviceSelection.definitionId, 0);
    EXPECT_EQ(g->wordCount, 0x40000u);
    EXPECT_EQ(std::memcmp(g->OperationOptions(), &options, sizeof options), 0);
    EXPECT_EQ(std::memcmp(theConfigState, &config, sizeof config), 0);
    EXPECT_EQ(std::memcmp(g->fileParam, &param, sizeof param), 0);
    EXPECT_EQ(s.insertionTimerSwitch, 1);
    EXPECT_EQ(s.targetCount, 77);
    EXPECT_EQ(s.maxFailures, 3);
    EXPECT_EQ(s.currentCount, 12);
    EXPECT_EQ(s.failureCount, 2);
    EXPECT_EQ(s.statisticsEnabled, 1);
    EXPECT_EQ(s.currentModule, 2);
    EXPECT_EQ(s.moduleSelection, 5);
    EXPECT_EQ(uint64_t{g->checksumRange.from}, 0x10u);
    EXPECT_EQ(uint64_t{g->checksumRange.to}, 0x2FFu);
    EXPECT_EQ(uint32_t{g->checksumRange.options}, 1u);
    for (uint64_t a = 0; a < 256; ++a)
        ASSERT_EQ(BufferByte(a), static_cast<uint8_t>(a ^ 0x5A)) << a;
    EXPECT_EQ(BufferByte(0x3FFFF), 0xC3);
    EXPECT_EQ(s.loadingProject, 0);
    // Written again, the file is the same byte for byte.
    WriteProject("again.prj", "Line 3", "Eng");
    EXPECT_EQ(FileBytes(dir / "again.prj"), file);
}

TEST_F(Projects, TheDeviceIsFoundByItsVendorAndItsNameWithoutBlanks)
{
    const Bytes file = FileBytes(WriteProject("job.prj"));
    Choose("Sample Flash Co", "SIM25F040");
    const RunSnapshot before = Snapshot();
    struct Case {
        const char* what;
        const char* vendor;
        const char* device;
        bool found;
    };
    const Case cases[] = {
        {"vendor in other letters", "SAMPLE FLASH CO", "SIM25F020", false},
        {"unknown device", "Sample Flash Co", "SIM25F999", false},
        {"empty device name", "Sample Flash Co", "", false},
        {"blanks in the stored name", "Sample Flash Co", " SIM 25F 020 ", true}, // the last: it loads
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes patched = file;
        std::memset(patched.data() + 122, 0, 52);
        std::memcpy(patched.data() + 122, c.vendor, std::strlen(c.vendor));
        std::memcpy(patched.data() + 145, c.device, std::strlen(c.device));
        PutFile(dir / "patched.prj", patched);
        rec.Clear();
        EXPECT_EQ(Read(dir / "patched.prj"), c.found ? 1 : 0) << rec.AllText();
        if (c.found) {
            EXPECT_EQ(Group()->wordCount, 0x40000u);
            EXPECT_EQ(std::string(app->deviceSelection.deviceName), c.device); // the file's text
            continue;
        }
        ASSERT_EQ(rec.boxes.size(), 1u);
        // The library it was looked for in follows on a line of its own.
        EXPECT_EQ(rec.boxes[0].text, std::string("The device : ") + c.vendor + " " + c.device + " is not found !\n"
                                         + DeviceLibraryPath() + " : no such device in the device library");
        EXPECT_TRUE(Snapshot() == before);
    }
}

TEST_F(Projects, ABadFileOrAFamilyFileThatCannotLoadChangesNothing)
{
    const Bytes file = FileBytes(WriteProject("job.prj"));
    Choose("Sample Flash Co", "SIM25F040");
    SystemState& s = theSystemState;
    s.targetCount = 55, s.currentCount = 4, s.failureCount = 1;
    Group()->OperationOptions()->numbers[0] = 0x2000;
    SetBufferByte(0, 0x99);
    SetBufferByte(0x3FFFF, 0x66);
    const RunSnapshot before = Snapshot();
    ASSERT_EQ(before.configSetMapped, 1);
    const uint32_t checksum = theMainBuffer->Checksum();
    DeviceView->fileName = "kept.bin";

    auto withName = [&](const char* vendor, const char* device) {
        Bytes b = file;
        std::memset(b.data() + 122, 0, 52);
        std::memcpy(b.data() + 122, vendor, std::strlen(vendor));
        std::memcpy(b.data() + 145, device, std::strlen(device));
        return b;
    };
    Bytes signature = file;
    std::memcpy(signature.data(), "QVR721", 6);
    Bytes negative = file;
    PutLe16(negative.data() + 2398, 0x8000);
    // A family file whose "Version" record holds another version.
    Bytes oldFamily;
    {
        mempstream os;
        TResourceFileWriter w(os);
        TVersion version;
        version.version = kDataFileVersion - 1;
        w.Put("Version", &version);
        w.Finish();
        oldFamily = os.Bytes();
    }
    struct Case {
        const char* what;
        Bytes bytes;
        const char* box;
        const char* familyFile; // replaced for the case (missing while its bytes are empty)
        Bytes familyBytes;
    };
    // clang-format off
    const Case cases[] = {
        {"wrong signature", signature, "Wrong file format or file is corrupt !", nullptr, {}},
        {"negative count", negative, "Wrong file format or file is corrupt !", nullptr, {}},
        {"cut in the blocks", Bytes(file.begin(), file.begin() + 1500), "Wrong file format or file is corrupt !",
         nullptr, {}},
        {"cut in the statistics", Bytes(file.begin(), file.begin() + 2410 + 20 * RecordCount()),
         "Wrong file format or file is corrupt !", nullptr, {}},
        {"cut halfway through the image", Bytes(file.begin(), file.end() - 0x20000),
         "Wrong file format or file is corrupt !", nullptr, {}},
        {"one byte of the image missing", Bytes(file.begin(), file.end() - 1), "Wrong file format or file is corrupt !",
         nullptr, {}},
        {"family file missing", withName("Sample EEPROM Co", "SIM93C46"), "Cannot not open file : ", "GAB____.rez",
         {}},
        {"family file of another version", withName("Sample EEPROM Co", "SIM24C16"), "Data file version unmatched !",
         "GAC____.rez", oldFamily},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutFile(dir / "bad.prj", c.bytes);
        if (c.familyFile && c.familyBytes.empty())
            fs::remove(dir / c.familyFile);
        else if (c.familyFile)
            PutFile(dir / c.familyFile, c.familyBytes);
        rec.Clear();
        EXPECT_EQ(Read(dir / "bad.prj"), 0);
        ASSERT_FALSE(rec.boxes.empty());
        EXPECT_NE(rec.boxes.front().text.find(c.box), std::string::npos) << rec.AllText();
        EXPECT_TRUE(Snapshot() == before);
        EXPECT_EQ(theMainBuffer->Checksum(), checksum);
        EXPECT_EQ(BufferByte(0x3FFFF), 0x66);
        EXPECT_EQ(DeviceView->deviceText, "Sample Flash Co SIM25F040");
        EXPECT_EQ(s.loadingProject, 0);
        if (std::string(c.what).find("image") != std::string::npos) {
            // A cut image is found before the device is touched; the box names the file.
            EXPECT_EQ(DeviceView->fileName, "kept.bin");
            EXPECT_EQ(rec.boxes.front().text, "Wrong file format or file is corrupt !\n" + (dir / "bad.prj").string()
                                                  + " : the file ends before its buffer image does");
        }
    }
    // The device still works as it did.
    EXPECT_EQ(Group()->RangeNumber(0), 0x2000u);
    EXPECT_EQ(app->capabilities, Group()->CapabilityFlags());
}

TEST_F(Projects, RefusedBlocksWarnAndTheRestStillLoads)
{
    const Bytes file = FileBytes(WriteProject("job.prj"));
    const uint64_t lastWord = Group()->wordCount - 1;
    struct Case {
        const char* what;
        size_t at; // offset patched
        uint64_t value;
        int bytes; // 2, 4 or 8
    };
    const Case cases[] = {
        {"another option shape", 174 + 8, 0x7, 4},
        {"stray bit in the number mask", 174 + 4, 0x1FF, 4},
        {"start address beyond the device", 174 + 264, lastWord + 1, 8},
        {"buffer size below the device's", 174 + 264 + 32, 0x100, 8},
        {"file format code 9", 1342 + 1048, 9, 2},
        {"lane code 7", 1342 + 1050, 7, 2},
        {"clear mode 4", 1342 + 1054, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = file;
        const size_t image = b.size() - 0x40000;
        PutLe32(b.data() + image - 42 + 4, 0); // target count 0 shows the statistics arrived
        b[image] = 0xA5;
        if (c.bytes == 2)
            PutLe16(b.data() + c.at, static_cast<uint16_t>(c.value));
        else if (c.bytes == 4)
            PutLe32(b.data() + c.at, static_cast<uint32_t>(c.value));
        else
            PutLe64(b.data() + c.at, c.value);
        PutFile(dir / "refused.prj", b);
        Choose("Sample Flash Co", "SIM25F040");
        rec.Clear();
        const size_t from = Lines().size();
        ASSERT_EQ(Read(dir / "refused.prj"), 1) << rec.AllText();
        ASSERT_EQ(rec.boxes.size(), 1u) << rec.AllText();
        EXPECT_EQ(rec.boxes[0].text,
                  "The project file, originally created by Ver.5.50 is incompatible with the current "
                  "version Please reset all the Options, then save as a new project file.");
        EXPECT_EQ(LinesWith(from, "3 The project file (Ver.5.50) is incompatible with the current version."), 1u);
        EXPECT_EQ(LinesWith(from, "3 Please reset all the Options, then save as a new project file."), 1u);
        // The device's own options stay; statistics and image are the project's.
        EXPECT_EQ(Group()->wordCount, 0x40000u);
        EXPECT_EQ(Group()->RangeNumber(0), 0u);
        EXPECT_EQ(Group()->RangeNumber(4), 0x40000u);
        EXPECT_EQ(uint16_t{Group()->fileParam->fileFormat}, 0);
        EXPECT_EQ(theSystemState.targetCount, 0);
        EXPECT_EQ(BufferByte(0), 0xA5);
    }
}

TEST_F(Projects, StoredModuleNumbersAreKeptInRange)
{
    Bytes b = FileBytes(WriteProject("job.prj"));
    const size_t run = b.size() - 0x40000 - 42;
    PutLe16(b.data() + run, 7);          // no fifth module
    PutLe16(b.data() + run + 2, 0xFFF3); // more than four modules
    PutFile(dir / "modules.prj", b);
    ASSERT_EQ(Read(dir / "modules.prj"), 1);
    EXPECT_EQ(theSystemState.currentModule, 0);
    EXPECT_EQ(theSystemState.moduleSelection, 3);
}

// A family with NAND properties carries their block between the range and the image; the
// family's own flags decide on both sides.
TEST_F(Projects, ANandFamilyCarriesItsBlockByTheVersionRules)
{
    // The sample family, and each one the loader makes of it again, claims NAND properties.
    const auto claimNand = [] {
        if (theDeviceGroup)
            SetFamilyCapabilities(*theDeviceGroup, theDeviceGroup->CapabilityFlags() | 0x10000);
    };
    claimNand();
    GroupCalls().loadDeviceDataFile = [claimNand, load = GroupCalls().loadDeviceDataFile](DeviceSelection& selection) {
        const int replaced = load(selection);
        claimNand();
        return replaced;
    };
    SetBufferByte(0, 0x3C);
    SetBufferByte(0x3FFFF, 0xC3);
    const Bytes file = FileBytes(WriteProject("nand.prj"));
    const size_t nand = 2442 + 20 * static_cast<size_t>(RecordCount());
    ASSERT_EQ(file.size(), nand + 576 + 0x40000);
    EXPECT_EQ(file[nand + 576], 0x3C);
    EXPECT_EQ(Bytes(file.begin() + static_cast<long>(nand), file.begin() + static_cast<long>(nand) + 576),
              Bytes(576, 0));

    struct Case {
        uint16_t version;
        size_t nandBytes;
    };
    for (const Case c : {Case{550, 576}, Case{345, 548}, Case{300, 256}}) {
        SCOPED_TRACE(c.version);
        Bytes b = file;
        PutLe16(b.data() + 120, c.version);
        b.erase(b.begin() + static_cast<long>(nand + c.nandBytes), b.begin() + static_cast<long>(nand + 576));
        PutFile(dir / "versioned.prj", b);
        SetBufferByte(0, 0);
        ASSERT_EQ(Read(dir / "versioned.prj"), 1) << rec.AllText();
        EXPECT_EQ(BufferByte(0), 0x3C);
        EXPECT_EQ(BufferByte(0x3FFFF), 0xC3);
    }
    // A file that ends inside the block loads no image; nor does one whose image lacks
    // its last bytes behind the block.
    for (const size_t length : {nand + 100, file.size() - 1}) {
        SCOPED_TRACE(length);
        PutFile(dir / "short.prj", Bytes(file.begin(), file.begin() + static_cast<long>(length)));
        rec.Clear();
        const size_t from = Lines().size();
        EXPECT_EQ(Read(dir / "short.prj"), 0);
        EXPECT_TRUE(rec.Boxed("Wrong file format or file is corrupt !"));
        EXPECT_EQ(LinesWith(from, "File CheckSum"), 0u);
    }
}

TEST_F(Projects, AFailedSaveKeepsTheOldFileAndReportsNoSuccess)
{
    const fs::path path = WriteProject("job.prj", "Old one", "Old");
    const Bytes old = FileBytes(path);
    SetBufferByte(0, static_cast<uint8_t>(BufferByte(0) + 1));
    struct Case {
        const char* what;
        fs::path target;
        const char* box;
        rlim_t limit;
    };
    const Case cases[] = {
        {"folder missing", dir / "none" / "job.prj", "Cannot not open file : ", RLIM_INFINITY},
        {"disk full", path, "File write error !", 100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        chosen = c.target.string();
        rec.Clear();
        const size_t from = Lines().size();
        {
            qvtest::FileSizeLimit limit(c.limit);
            app->OnCommand(ID_PROJECT_SAVE);
        }
        ASSERT_EQ(rec.boxes.size(), 1u);
        EXPECT_NE(rec.boxes[0].text.find(c.box), std::string::npos) << rec.AllText();
        EXPECT_EQ(FileBytes(path), old);
        EXPECT_EQ(LinesWith(from, "Save environment to"), 0u);
        EXPECT_TRUE(app->recentProjects.entries.empty());
        for (const fs::directory_entry& e : fs::directory_iterator(dir))
            EXPECT_NE(e.path().filename().string()[0], '.') << e.path(); // no temporary file left
    }
}

// A last state that cannot be written when the window closes: a box says so, with the file
// and the reason, while the window is still there; the old last state stays, and the log
// file keeps a line for the failed write.
TEST_F(Projects, ALastStateThatCannotBeWrittenAtTheCloseIsReportedBeforeTheWindowGoes)
{
    const std::string last = std::string(theSystemState.dataDir) + theSystemState.machineSerial + ".dat";
    WriteProject("job.prj");
    fs::copy_file(dir / "job.prj", last);
    const Bytes old = FileBytes(last);
    SetBufferByte(0, static_cast<uint8_t>(BufferByte(0) + 1));

    struct WindowBoxes : MessageBoxSink {
        int Show(BoxIcon, BoxButtons, const std::string& text) override
        {
            texts.push_back(text);
            shownOverWindow.push_back(frame->isVisible());
            return IDOK;
        }
        CMainFrame* frame = nullptr;
        std::vector<std::string> texts;
        std::vector<bool> shownOverWindow;
    } boxes;
    boxes.frame = app->MainFrame();
    SetMessageBoxSink(&boxes);
    const std::string log = app->MainFrame()->LogPane()->Book().LogPath();
    {
        qvtest::FileSizeLimit full(100000);
        app->MainFrame()->close();
    }
    SetMessageBoxSink(&rec);
    EXPECT_FALSE(app->MainFrame()->isVisible());
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "File write error !\n" + last + " : " + std::strerror(EFBIG));
    EXPECT_TRUE(boxes.shownOverWindow[0]);
    EXPECT_EQ(FileBytes(last), old);

    app.reset(); // the log pane goes and writes its lines
    const Bytes text = FileBytes(log);
    const std::string line = "Cannot write state file : " + last + " (" + std::strerror(EFBIG) + ") !";
    EXPECT_NE(std::string(text.begin(), text.end()).find(line), std::string::npos) << line;
}

} // namespace
