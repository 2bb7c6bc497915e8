// Each device operation from its menu entry, as the program runs it: the 16 MiB sample
// flash SIM25F128 seated in the simulated socket, the result line of each operation and
// what the chip itself holds afterwards.
#include "tests/app/wiring_fixture.h"

#include "platform/sim/chips/chip_factory.h"
#include "ui/insertion_dialog.h"
#include "app/quit_signals.h"
#include "buffer/file_io_dialogs.h"
#include "ui/progress_dialog.h"

#include <QAction>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kChipBytes = 16u * 1024u * 1024u;

class DeviceOperations : public Wiring {
protected:
    // Seats the chip and loads its device: catalogue entry 5 of the 25-series family file.
    qv::sim::SpiFlashChip* StartWithSeatedChip()
    {
        auto chip = qv::sim::MakeSimChip("SIM25F128");
        auto* flash = dynamic_cast<qv::sim::SpiFlashChip*>(chip.get());
        if (!flash)
            return nullptr;
        sim.Socket().Seat(std::move(chip));
        if (!StartWithProgrammer())
            return nullptr;
        GroupCalls().selectDevice = [](const char*, DeviceSelection& chosen, QWidget*) {
            chosen = DeviceSelection{};
            std::snprintf(chosen.vendorName, sizeof chosen.vendorName, "%s", "Sample Flash Co");
            std::snprintf(chosen.deviceName, sizeof chosen.deviceName, "%s", "SIM25F128");
            chosen.kernelKind = 0;
            chosen.definitionId = 5;
            return 1;
        };
        app->OnCommand(ID_DEVICE_CHANGE);
        return theDeviceGroup && theMainBuffer ? flash : nullptr;
    }
    // Triggers the menu entry and returns the log lines it wrote.
    std::vector<std::string> Run(uint16_t id)
    {
        QAction* action = app->MainFrame()->Action(id);
        EXPECT_TRUE(action->isEnabled()) << id;
        const size_t before = Lines().size();
        action->trigger();
        EXPECT_EQ(ProgressDialog, nullptr) << id;
        EXPECT_EQ(InsertionDialog, nullptr) << id;
        EXPECT_FALSE(app->MainFrame()->OperationRunning()) << id;
        return LinesFrom(before);
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    static std::string Joined(const std::vector<std::string>& lines)
    {
        std::string all;
        for (const std::string& line : lines)
            all += line + "\n";
        return all;
    }
    std::vector<uint8_t> Buffer() const
    {
        std::vector<uint8_t> bytes(theMainBuffer->size);
        theMainBuffer->Read(bytes.data(), 0, static_cast<uint32_t>(bytes.size()));
        return bytes;
    }
};

// A pattern that differs from page to page, from sector to sector and from blank.
std::vector<uint8_t> Pattern(uint32_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (uint32_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>((i * 7) ^ (i >> 8) ^ (i >> 16) ^ seed);
    return bytes;
}

TEST_F(DeviceOperations, EachMenuOperationOnTheSixteenMebibyteFlash)
{
    qv::sim::SpiFlashChip* flash = StartWithSeatedChip();
    ASSERT_NE(flash, nullptr) << rec.AllText();
    ASSERT_EQ(flash->Memory().size(), kChipBytes);
    ASSERT_EQ(theMainBuffer->size, kChipBytes);

    // Read takes what the chip holds into the buffer.
    const std::vector<uint8_t> held = Pattern(kChipBytes, 0x5A);
    flash->Memory() = held;
    std::vector<std::string> lines = Run(ID_DEVICE_READ);
    EXPECT_TRUE(Has(lines, "2 Read completed !")) << Joined(lines) << rec.AllText();
    EXPECT_TRUE(Buffer() == held) << "the buffer does not hold the chip";

    // Blank Check fails on the written chip and passes once Erase has cleared it.
    lines = Run(ID_DEVICE_BLANK_CHECK);
    EXPECT_TRUE(Has(lines, "4 Blank Check error found !")) << Joined(lines);
    lines = Run(ID_DEVICE_ERASE);
    EXPECT_TRUE(Has(lines, "2 Erase completed !")) << Joined(lines) << rec.AllText();
    EXPECT_TRUE(std::all_of(flash->Memory().begin(), flash->Memory().end(), [](uint8_t b) { return b == 0xFF; }))
        << "the chip is not erased";
    lines = Run(ID_DEVICE_BLANK_CHECK);
    EXPECT_TRUE(Has(lines, "2 Blank Check completed !")) << Joined(lines);

    // Program writes the buffer, Verify compares it and finds a byte changed in the chip.
    const std::vector<uint8_t> pattern = Pattern(kChipBytes, 0xC3);
    ASSERT_EQ(theMainBuffer->Write(pattern.data(), 0, kChipBytes), kChipBytes);
    lines = Run(ID_DEVICE_PROGRAM);
    EXPECT_TRUE(Has(lines, "2 Program completed !")) << Joined(lines) << rec.AllText();
    EXPECT_TRUE(flash->Memory() == pattern) << "the chip does not hold the buffer";
    lines = Run(ID_DEVICE_VERIFY);
    EXPECT_TRUE(Has(lines, "2 Verify completed !")) << Joined(lines);
    flash->Memory()[kChipBytes - 1] ^= 0x01;
    lines = Run(ID_DEVICE_VERIFY);
    EXPECT_TRUE(Has(lines, "4 Verify error found !")) << Joined(lines);
    flash->Memory()[kChipBytes - 1] ^= 0x01;

    lines = Run(ID_DEVICE_PROTECT);
    EXPECT_TRUE(Has(lines, "2 Writing configured protection option completed !")) << Joined(lines);
    EXPECT_TRUE(flash->Memory() == pattern) << "protecting changed the memory";

    EXPECT_TRUE(rec.boxes.empty()) << rec.AllText();
}

// SIGTERM or SIGINT while Program runs: the run stops at its next chunk as Cancel stops it,
// the socket is powered off, and the window then closes as File > Exit closes it.
TEST_F(DeviceOperations, ASignalDuringProgramStopsItAtTheNextChunkAndClosesTheWindow)
{
    qv::sim::SpiFlashChip* flash = StartWithSeatedChip();
    ASSERT_NE(flash, nullptr) << rec.AllText();
    const std::vector<uint8_t> pattern = Pattern(kChipBytes, 0x3C);
    ASSERT_EQ(theMainBuffer->Write(pattern.data(), 0, kChipBytes), kChipBytes);
    std::fill(flash->Memory().begin(), flash->Memory().end(), uint8_t{0});
    CMainFrame* frame = app->MainFrame();
    InstallQuitSignals(frame, [this] { app->StopRunningOperation(); });

    uint64_t raisedAt = 0;
    QTimer::singleShot(0, [&] {
        raisedAt = clock.PeekMicros();
        std::raise(SIGTERM);
    });
    const size_t before = Lines().size();
    frame->Action(ID_DEVICE_PROGRAM)->trigger();
    const uint64_t stoppedAt = clock.PeekMicros();
    const std::vector<std::string> lines = LinesFrom(before);
    ASSERT_NE(raisedAt, 0u) << "the signal came after the run";
    EXPECT_LT(stoppedAt - raisedAt, 1'000'000u) << Joined(lines);
    EXPECT_TRUE(Has(lines, "3 Program Aborted !")) << Joined(lines);
    // At most the sector under way when the signal came was erased; nothing was programmed.
    const auto erased = std::count(flash->Memory().begin(), flash->Memory().end(), uint8_t{0xFF});
    EXPECT_LE(erased, 2 * 0x10000) << erased;
    EXPECT_FALSE(flash->Memory() == pattern);
    EXPECT_FALSE(sim.Socket().Powered());
    EXPECT_EQ(ProgressDialog, nullptr);

    for (int passes = 200; frame->isVisible() && passes > 0; --passes)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_FALSE(frame->isVisible());
    // The close wrote the last state as File > Exit does.
    EXPECT_TRUE(std::filesystem::exists(std::string(theSystemState.dataDir) + theSystemState.machineSerial + ".dat"));
    RemoveQuitSignals();
}

// SIGINT while File > Save writes a data file outside the data folder: the save stops as
// Cancel stops it, its temporary file goes with it, and the window closes.
TEST_F(DeviceOperations, ASignalDuringASaveLeavesNoTemporaryFileBehind)
{
    ASSERT_NE(StartWithSeatedChip(), nullptr) << rec.AllText();
    const std::filesystem::path folder = dir / "elsewhere";
    std::filesystem::create_directories(folder);
    struct SaveDialogs : FileIODialogs {
        std::string path;
        int ChooseOpenPath(const char*, const char*, std::string&) override { return 0; }
        int ChooseSavePath(const char*, const char*, std::string& chosen) override
        {
            chosen = path;
            return 1;
        }
        int EditLoadParam(FileIOParam&) override { return 0; }
        int EditSaveParam(FileIOParam& param) override
        {
            param.fileFormat = 0; // Binary, the whole buffer
            return 1;
        }
    } dialogs;
    dialogs.path = (folder / "out.bin").string();
    FileIODialogs* previous = CurrentFileIODialogs();
    SetFileIODialogs(&dialogs);
    CMainFrame* frame = app->MainFrame();
    InstallQuitSignals(frame, [this] { app->StopRunningOperation(); });

    QTimer::singleShot(0, [] { std::raise(SIGINT); });
    const size_t before = Lines().size();
    app->OnCommand(ID_FILE_SAVE);
    SetFileIODialogs(previous);
    const std::vector<std::string> lines = LinesFrom(before);
    EXPECT_TRUE(Has(lines, "3 File write cancelled: no file was written !")) << Joined(lines);
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << "the save left a file behind";

    for (int passes = 200; frame->isVisible() && passes > 0; --passes)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_FALSE(frame->isVisible());
    RemoveQuitSignals();
}

} // namespace
