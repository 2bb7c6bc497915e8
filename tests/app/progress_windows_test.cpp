// No command leaves a progress window behind: the file, project and device commands as
// the program runs them, each on its ways out (done, failed, refused, cancelled), and a
// window's Cancel never stops a later command.
#include "buffer/file_io_dialogs.h"
#include "platform/sim/chips/chip_factory.h"
#include "tests/app/project_fixture.h"
#include "ui/progress_dialog.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

using namespace projecttest;

// The load and save dialogs answered by the test: the path and the format to use.
struct ScriptedFileDialogs : FileIODialogs {
    std::string path;
    uint16_t format = 0;
    uint64_t fromFileAddress = 0;
    int ChooseOpenPath(const char*, const char*, std::string& chosen) override { return Chosen(chosen); }
    int ChooseSavePath(const char*, const char*, std::string& chosen) override { return Chosen(chosen); }
    int EditLoadParam(FileIOParam& param) override { return Edit(param); }
    int EditSaveParam(FileIOParam& param) override { return Edit(param); }

private:
    int Chosen(std::string& chosen)
    {
        chosen = path;
        return !path.empty();
    }
    int Edit(FileIOParam& param)
    {
        param.fileFormat = format;
        param.fromFileAddress = fromFileAddress;
        return 1;
    }
};

class ProgressWindows : public Projects {
protected:
    void SetUp() override
    {
        Projects::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        previous = CurrentFileIODialogs();
        SetFileIODialogs(&files);
        sim.Socket().Seat(qv::sim::MakeSimChip("SIM25F020"));
        for (uint32_t i = 0; i < 0x40000; i += 0x101)
            SetBufferByte(i, static_cast<uint8_t>(i >> 8));
    }
    void TearDown() override
    {
        SetFileIODialogs(previous);
        Projects::TearDown();
    }
    // Progress windows that exist or are shown.
    static int ProgressWindowsLeft()
    {
        int n = ProgressDialog != nullptr ? 1 : 0;
        for (QWidget* w : QApplication::allWidgets())
            if (qobject_cast<CWorkDlgII*>(w) != nullptr && w != ProgressDialog)
                ++n;
        return n;
    }
    // Clicks Cancel on the progress window as soon as the running command pumps its events.
    static void CancelOnceShown()
    {
        QTimer::singleShot(0, [] {
            if (ProgressDialog != nullptr)
                ProgressDialog->cancelButton->click();
        });
    }

    ScriptedFileDialogs files;
    FileIODialogs* previous = nullptr;
};

TEST_F(ProgressWindows, NoCommandLeavesAProgressWindow)
{
    const std::string bin = (dir / "data.bin").string(), hex = (dir / "data.hex").string();
    const std::string prj = (dir / "job.prj").string(), cut = (dir / "cut.prj").string();
    struct Case {
        const char* name;
        std::function<void()> arrange;
        uint16_t command;
        bool cancel;
    };
    const Case cases[] = {
        {"Save binary", [&] { files.path = bin, files.format = 0; }, ID_FILE_SAVE, false},
        {"Save Intel HEX", [&] { files.path = hex, files.format = 2; }, ID_FILE_SAVE, false},
        {"Save binary, Cancel", [&] { files.path = bin, files.format = 0; }, ID_FILE_SAVE, true},
        {"Save refused", [&] { files.path = (dir / "none" / "x.bin").string(), files.format = 0; }, ID_FILE_SAVE,
         false},
        {"Load binary", [&] { files.path = bin, files.format = 0; }, ID_FILE_LOAD, false},
        {"Load Intel HEX", [&] { files.path = hex, files.format = 2; }, ID_FILE_LOAD, false},
        {"Load binary, Cancel", [&] { files.path = bin, files.format = 0; }, ID_FILE_LOAD, true},
        {"Load a binary file as Intel HEX", [&] { files.path = bin, files.format = 2; }, ID_FILE_LOAD, false},
        {"Load from beyond the file end", [&] { files.path = bin, files.format = 0, files.fromFileAddress = 0x80000; },
         ID_FILE_LOAD, false},
        {"Save Project, Cancel", [&] { chosen = prj; }, ID_PROJECT_SAVE, true},
        {"Save Project", [&] { chosen = prj; }, ID_PROJECT_SAVE, false},
        {"Load Project", [&] { chosen = prj; }, ID_PROJECT_LOAD, false},
        {"Load Project, Cancel", [&] { chosen = prj; }, ID_PROJECT_LOAD, true},
        {"Load a cut project",
         [&] {
             Bytes b = FileBytes(prj);
             b.resize(b.size() - 0x1000);
             PutFile(cut, b);
             chosen = cut;
         },
         ID_PROJECT_LOAD, false},
        {"Read", [] {}, ID_DEVICE_READ, false},
        {"Read, Cancel", [] {}, ID_DEVICE_READ, true},
        {"Blank Check", [] {}, ID_DEVICE_BLANK_CHECK, false},
        {"Erase", [] {}, ID_DEVICE_ERASE, false},
        {"Program", [] {}, ID_DEVICE_PROGRAM, false},
        {"Program, Cancel", [] {}, ID_DEVICE_PROGRAM, true},
        {"Verify", [] {}, ID_DEVICE_VERIFY, false},
        {"Protect", [] {}, ID_DEVICE_PROTECT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        files.fromFileAddress = 0;
        c.arrange();
        if (c.cancel)
            CancelOnceShown();
        app->OnCommand(c.command);
        QCoreApplication::processEvents();
        EXPECT_EQ(ProgressWindowsLeft(), 0) << rec.AllText();
        rec.Clear();
    }
}

// The last state read at start-up and the project loaded then leave no window whose
// Cancel would stop the next command: Read after them reads the whole chip.
TEST_F(ProgressWindows, AStartWithTheLastStateLeavesNoWindowToStopTheNextCommand)
{
    app->MainFrame()->close();
    app.reset();
    theProgrammer->Close();
    rec.Clear();
    app = std::make_unique<QVAPP>();
    ASSERT_EQ(app->InitInstance({"qvr720"}), 1);
    ASSERT_NE(Group(), nullptr) << rec.AllText();
    EXPECT_EQ(ProgressWindowsLeft(), 0);
    if (ProgressDialog != nullptr)
        ProgressDialog->cancelButton->click(); // what the operator did with the window left
    const size_t from = Lines().size();
    app->OnCommand(ID_DEVICE_READ);
    EXPECT_EQ(LinesWith(from, "Read completed !"), 1u) << rec.AllText();
    EXPECT_EQ(LinesWith(from, "Aborted"), 0u);
    EXPECT_EQ(LinesWith(from, "User Break"), 0u);
    EXPECT_EQ(ProgressWindowsLeft(), 0);
}

} // namespace

// Cancel during Save Project is the operator's stop, not a write error: no box, one line,
// and the project saved before stays as it was, with no temporary file beside it.
TEST_F(ProgressWindows, ACancelledProjectSaveKeepsTheOldFileAndShowsNoError)
{
    const std::string prj = (dir / "job.prj").string();
    chosen = prj;
    app->OnCommand(ID_PROJECT_SAVE);
    const Bytes before = FileBytes(prj);
    ASSERT_FALSE(before.empty()) << rec.AllText();
    SetBufferByte(0, 0x5A);
    rec.Clear();
    const size_t from = Lines().size();
    CancelOnceShown();
    app->OnCommand(ID_PROJECT_SAVE);
    QCoreApplication::processEvents();
    EXPECT_TRUE(rec.boxes.empty()) << rec.AllText();
    EXPECT_EQ(LinesWith(from, "File write cancelled: no file was written !"), 1u);
    EXPECT_EQ(FileBytes(prj), before);
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_NE(e.path().filename().string().rfind(".job.prj.", 0), 0u) << e.path();
}

// Cancel during Load Project's image is the operator's stop, not a damaged file: no
// "corrupt" box, the cancel line.
TEST_F(ProgressWindows, ACancelledProjectLoadIsNoCorruptFile)
{
    const std::string prj = (dir / "job.prj").string();
    chosen = prj;
    app->OnCommand(ID_PROJECT_SAVE);
    ASSERT_FALSE(FileBytes(prj).empty()) << rec.AllText();
    rec.Clear();
    const size_t from = Lines().size();
    CancelOnceShown();
    app->OnCommand(ID_PROJECT_LOAD);
    QCoreApplication::processEvents();
    EXPECT_FALSE(rec.Boxed("Wrong file format or file is corrupt !")) << rec.AllText();
    EXPECT_EQ(LinesWith(from, "File read cancelled"), 1u) << rec.AllText();
    EXPECT_EQ(ProgressWindowsLeft(), 0);
}
