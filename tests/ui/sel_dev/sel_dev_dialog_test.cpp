// The device selection dialog over the sample library: filtering through its lists, the
// shown device, OK, the history and its state file.
#include "ui/sel_dev_dialog.h"

#include "core/system_state.h"
#include "devlib/registration.h"
#include "streams/pstream.h"
#include "streams/resource_file.h"
#include "tests/support/message_recorder.h"
#include "tests/ui/dialogs/dialog_test_support.h"
#include "ui/sel_dev_dialog_state.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using dlgtest::App;

// The QV_BINARY_DIR environment variable, read at run time, wins over the folder compiled in as
// QV_SAMPLE_LIBRARY_DIR, so the same test binary can be pointed at another build's library.
std::string SampleLibraryPath()
{
    if (const char* dir = std::getenv("QV_BINARY_DIR"))
        return std::string(dir) + "/library/devR720.rez";
    return QV_SAMPLE_LIBRARY_DIR "/devR720.rez";
}

// Finds a control by its object name, which in these dialogs is the numeric control id written as
// text. A missing control is reported with its id, but null is still returned, and callers that
// dereference it at once will crash right after the message.
template <class T>
T* Child(QWidget& w, const char* id)
{
    T* c = w.findChild<T*>(id);
    EXPECT_NE(c, nullptr) << id;
    return c;
}

// Joins the row texts with commas and no trailing comma, so an empty list gives "" and one string
// comparison checks content, order and row count together.
std::string Names(QListWidget* list)
{
    std::string out;
    for (int i = 0; i < list->count(); ++i)
        out += (i ? "," : "") + list->item(i)->text().toStdString();
    return out;
}

// The dialog works on process-wide state (the system state, the vendor registry, the type filter,
// the search text and the history), so the fixture sets it up before a test and clears what would
// leak into the next one.
class SelDev : public ::testing::Test {
protected:
    // The streamable classes are registered before the library is opened, because the objects in
    // it are rebuilt through that registration. A failed ASSERT here skips the test body, but
    // TearDown still runs.
    void SetUp() override
    {
        App();
        RegisterDevlibStreamables();
        ASSERT_TRUE(fs::exists(SampleLibraryPath())) << SampleLibraryPath();
        // The process id in the folder name keeps test processes running at the same time from
        // sharing one state file.
        dir = fs::temp_directory_path() / ("seldev_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // The trailing slash is needed: the state path is made by appending the file name directly
        // to dataDir.
        std::snprintf(theSystemState.dataDir, sizeof theSystemState.dataDir, "%s/", dir.c_str());
        // Demo mode gives the state file the fixed name SelDev.dat, which StatePath() relies on;
        // otherwise the name comes from the machine serial.
        theSystemState.demoMode = 1;
        DeviceHistory.clear();
        library = std::make_unique<TResourceFile>(new fpstream(SampleLibraryPath().c_str()));
    }
    // The dialog goes first, while the registry and the library it was built on still exist. The
    // library itself is a member and is released later, with the fixture.
    void TearDown() override
    {
        dialog.reset();
        ResetVendorRegistry();
        SetCurrentDeviceLibrary(nullptr);
        SetDeviceSearchText("");
        DeviceTypeFilter = 0;
        DeviceHistory.clear();
        fs::remove_all(dir);
    }
    // Destroys the old dialog before building the new one; assigning alone would construct the
    // second while the first was still alive. The constructor reads the state file, so a test that
    // wants a particular restored state must write the file before calling this.
    CSelDevDialog& Open()
    {
        dialog.reset();
        dialog = std::make_unique<CSelDevDialog>(library.get(), nullptr);
        return *dialog;
    }
    QListWidget* Vendors() { return Child<QListWidget>(*dialog, "1004"); }
    QListWidget* Devices() { return Child<QListWidget>(*dialog, "1005"); }
    QComboBox* Search() { return Child<QComboBox>(*dialog, "1007"); }
    std::string Text(const char* id) { return Child<QLabel>(*dialog, id)->text().toStdString(); }
    // Types the text as the operator would (the edit-change notification).
    void Type(const char* text)
    {
        QLineEdit* edit = Search()->lineEdit();
        edit->setText(text);
        // setText() does not emit textEdited, which Qt reserves for edits by the user, so the
        // signal is sent by hand to start the filtering.
        emit edit->textEdited(edit->text());
    }
    // A click with the left mouse button on the row, as the operator picks it.
    static void Click(QListWidget* list, int row)
    {
        // Item rectangles are meaningful once the list is laid out, so the window is shown before
        // the row's position is asked for.
        list->window()->show();
        const QPoint at = list->visualItemRect(list->item(row)).center();
        // visualItemRect() is in viewport coordinates, and the viewport is the widget that
        // receives a list's mouse events, so the events go there and not to the list.
        QWidget* viewport = list->viewport();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // The buttons argument is the state after the event: the left button is down on the
            // press and no button is down on the release.
            QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &event);
        }
    }
    std::string StatePath() const { return (dir / "SelDev.dat").string(); }

    qvtest::MessageRecorder rec;
    fs::path dir;
    std::unique_ptr<TResourceFile> library;
    // Declared after the library so that it is destroyed before it, members being destroyed in
    // reverse order.
    std::unique_ptr<CSelDevDialog> dialog;
};

// Names in library order. Tests address devices by row, so the order matters: row 0 is SIM25F010,
// row 4 is SIM25F160 and row 5 is SIM25F128.
constexpr const char* kFlashDevices =
    "SIM25F010,SIM25F020,SIM25F040,SIM25F080,SIM25F160,SIM25F128,SIM25F256,SIM25N128,SIM25F160S";
// Rows 2 to 5 are the four SIM24 parts. Filtering by "SIM24" moves them to rows 0 to 3, so
// SIM24C16 is row 3 unfiltered and row 1 filtered.
constexpr const char* kEepromDevices = "SIM93C46,SIM93C66,SIM24C02,SIM24C16,SIM24C256,SIM24C64D";

TEST_F(SelDev, FiltersBySearchTextAndTypeThroughItsLists)
{
    // Rows are the expected selection after filtering, -1 for an empty list. For "SIM24C2" both
    // SIM24C02 and SIM24C256 hold the characters in order, but SIM24C256 is the one that begins
    // with the text, so device row 1 is selected.
    struct Case {
        const char* text;
        const char* typeButton; // 1009 All, 1010 EPROM, 1011 Flash
        const char* vendors;
        const char* devices; // of the selected vendor
        int vendorRow, deviceRow;
    } cases[] = {
        {"", "1009", "Sample Flash Co,Sample EEPROM Co,Sample MCU Co", kFlashDevices, 0, 0},
        {"", "1010", "Sample EEPROM Co", kEepromDevices, 0, 0},
        {"", "1011", "Sample Flash Co", kFlashDevices, 0, 0},
        // S is taken by the vendor names; the rest in order in the device names
        {"SIM24C16", "1009", "Sample EEPROM Co", "SIM24C16", 0, 0},
        // the first device whose name begins with the text: second vendor
        {"SIM24", "1009", "Sample Flash Co,Sample EEPROM Co", "SIM24C02,SIM24C16,SIM24C256,SIM24C64D", 1, 0},
        {"SIM24C2", "1009", "Sample EEPROM Co", "SIM24C02,SIM24C256", 0, 1},
        {"sim 24 c2", "1009", "Sample EEPROM Co", "SIM24C02,SIM24C256", 0, 1}, // case and blanks
        // from the first digit: the second vendor's SIM24C02, not SIM25F040
        {"24", "1009", "Sample Flash Co,Sample EEPROM Co", "SIM24C02,SIM24C16,SIM24C256,SIM24C64D", 1, 0},
        {"24", "1011", "Sample Flash Co", "SIM25F040", 0, 0},
        {"SIM25F", "1010", "", "", -1, -1}, // only Flash devices match
        {"QQQ", "1009", "", "", -1, -1},
    };
    // One dialog serves all cases, so they also check that nothing of an earlier filter or
    // selection survives into the next, such as the empty lists left by "SIM25F" with the EPROM
    // button.
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + c.typeButton);
        Type(c.text);
        // After Type() the lists are still filtered by the previous case's button; both conditions
        // of this case hold once its own button is clicked, so the checks come after it.
        Child<QRadioButton>(*dialog, c.typeButton)->click();
        EXPECT_EQ(Names(Vendors()), c.vendors);
        EXPECT_EQ(Names(Devices()), c.devices);
        EXPECT_EQ(Vendors()->currentRow(), c.vendorRow);
        EXPECT_EQ(Devices()->currentRow(), c.deviceRow);
        if (!*c.vendors) {
            EXPECT_EQ(Text("1225"), "No device matched !");
        }
    }
    // The last case ends on button 1009 (All), so the global filter and the dialog's own value
    // must both be back at 0.
    EXPECT_EQ(DeviceTypeFilter, 0);
    EXPECT_EQ(dialog->TypeFilter(), 0);
}

TEST_F(SelDev, ShowsTheSelectedDevice)
{
    // There is no state file yet, so the dialog opens on the first vendor and its first device,
    // SIM25F010, and the labels checked below belong to that device.
    Open();
    EXPECT_EQ(Text("1235"), "Flash");
    EXPECT_EQ(Text("1251"), "Man. Code:");
    EXPECT_EQ(Text("1237"), "405Ah");
    EXPECT_EQ(Text("1252"), "Dev. Code:");
    EXPECT_EQ(Text("1238"), "0011h");
    EXPECT_EQ(Text("1225"), "No Note");
    // Moving the device row alone must refresh the labels, here from code 0011h to 0012h.
    Devices()->setCurrentRow(1);
    EXPECT_EQ(Text("1238"), "0012h");
    // The operator picks the second vendor: its devices, the first one shown.
    Vendors()->setCurrentRow(1);
    EXPECT_EQ(Names(Devices()), kEepromDevices);
    EXPECT_EQ(Devices()->currentRow(), 0);
    EXPECT_EQ(Text("1235"), "EPROM");
    EXPECT_EQ(Text("1237"), "0000h");

    // The same picks with the mouse.
    Click(Vendors(), 0);
    EXPECT_EQ(Vendors()->currentRow(), 0);
    EXPECT_EQ(Names(Devices()), kFlashDevices);
    // Row 5 is SIM25F128, whose device code differs from that of row 0, so an unchanged label
    // would show that the click was not taken.
    Click(Devices(), 5);
    EXPECT_EQ(Devices()->currentRow(), 5);
    EXPECT_EQ(Text("1238"), "0018h");
    Click(Vendors(), 1);
    EXPECT_EQ(Names(Devices()), kEepromDevices);
    EXPECT_EQ(Text("1235"), "EPROM");
    // Button "1" is OK and "2" is Cancel. The vendor click put the device list back on row 0, so
    // OK returns the first EEPROM device without a click on it.
    Child<QPushButton>(*dialog, "1")->click();
    EXPECT_STREQ(dialog->Selection().vendorName, "Sample EEPROM Co");
    EXPECT_STREQ(dialog->Selection().deviceName, "SIM93C46");

    Open();
    Type("nothing at all");
    EXPECT_EQ(Text("1235"), "");
    EXPECT_EQ(Text("1237"), "");
    EXPECT_EQ(Text("1225"), "No device matched !");
}

TEST_F(SelDev, OkFillsTheSelectionAndTheHistory)
{
    Open();
    // Leaves two vendors and selects the second, because its SIM24C02 is the first device that
    // begins with the text. Row 1 of its filtered list is then SIM24C16.
    Type("sim 24");
    Devices()->setCurrentRow(1);
    Child<QPushButton>(*dialog, "1")->click();
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    const DeviceSelection& s = dialog->Selection();
    EXPECT_STREQ(s.vendorName, "Sample EEPROM Co");
    EXPECT_STREQ(s.deviceName, "SIM24C16");
    // The rest of each name buffer must be zero up to its end, not just the terminator, so that no
    // bytes of an earlier name remain in the structure.
    for (size_t i = std::strlen(s.vendorName); i < sizeof s.vendorName; ++i)
        EXPECT_EQ(s.vendorName[i], 0);
    for (size_t i = std::strlen(s.deviceName); i < sizeof s.deviceName; ++i)
        EXPECT_EQ(s.deviceName[i], 0);
    EXPECT_EQ(s.kernelKind, 200);
    EXPECT_EQ(s.definitionId, 1);
    EXPECT_EQ(s.deviceType, 0);
    // The search text enters the history in upper case and without blanks, followed by vendor and
    // device as one entry. New entries go to the end.
    EXPECT_EQ(DeviceHistory, (std::vector<std::string>{"SIM24", "Sample EEPROM Co SIM24C16"}));

    // The state file restores text as typed, type, indexes, and the history newest first.
    SelDevState saved;
    ASSERT_EQ(ReadSelDevState(StatePath(), saved), 1);
    EXPECT_EQ(saved.searchText, "sim 24");
    // Both indexes count rows of the filtered lists: SIM24C16 is saved as 1 although it is row 3
    // without a filter. Restoring therefore depends on the search text being applied before the
    // rows are selected.
    EXPECT_EQ(saved.vendorIndex, 1);
    EXPECT_EQ(saved.deviceIndex, 1);
    EXPECT_EQ(saved.history, DeviceHistory);
    // Emptied so that the two entries seen after reopening can have come from the file alone.
    DeviceHistory.clear();
    Child<QRadioButton>(*dialog, "1010")->click(); // not saved: the dialog has ended
    Open();
    EXPECT_EQ(DeviceHistory.size(), 2u);
    EXPECT_EQ(Search()->currentText().toStdString(), "sim 24");
    // The list shows the history reversed: the vector keeps the oldest entry first, the combo box
    // the newest.
    ASSERT_EQ(Search()->count(), 2);
    EXPECT_EQ(Search()->itemText(0).toStdString(), "Sample EEPROM Co SIM24C16");
    EXPECT_EQ(Search()->itemText(1).toStdString(), "SIM24");
    EXPECT_EQ(Vendors()->currentRow(), 1);
    EXPECT_EQ(Devices()->currentRow(), 1);
    EXPECT_EQ(Text("1235"), "EPROM");
    EXPECT_TRUE(Child<QRadioButton>(*dialog, "1009")->isChecked());

    // Picking a history entry filters by it; opening the list selects the newest.
    emit Search()->activated(1);
    EXPECT_EQ(Names(Devices()), "SIM24C02,SIM24C16,SIM24C256,SIM24C64D");
    // Moves the selection off the newest entry first, so that the drop-down call has something to
    // change.
    Search()->setCurrentIndex(1);
    dialog->OnSearchDropDown();
    EXPECT_EQ(Search()->currentIndex(), 0);

    // A double click with an empty search text adds only the device.
    Type("");
    // With the text cleared all vendors are back, so row 0 is the Flash vendor and its row 4 is
    // SIM25F160.
    Vendors()->setCurrentRow(0);
    Devices()->setCurrentRow(4);
    emit Devices()->itemDoubleClicked(Devices()->item(4));
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_STREQ(dialog->Selection().deviceName, "SIM25F160");
    EXPECT_EQ(DeviceHistory.back(), "Sample Flash Co SIM25F160");
    // Two restored entries plus the device make three; an empty search text adds no entry of its
    // own.
    EXPECT_EQ(DeviceHistory.size(), 3u);
}

TEST_F(SelDev, OkWithoutADeviceDoesNothing)
{
    Open();
    Type("QQQ");
    Child<QPushButton>(*dialog, "1")->click();
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(DeviceHistory.empty());
    EXPECT_FALSE(fs::exists(StatePath()));
    // A restored vendor index outside the list leaves it unselected.
    SelDevState s;
    // The sample library has three vendors, so row 7 cannot exist. The dialog must neither select
    // a nearby row nor fail.
    s.vendorIndex = 7;
    ASSERT_EQ(WriteSelDevState(StatePath(), s), 1);
    Open();
    EXPECT_EQ(Vendors()->currentRow(), -1);
    Child<QPushButton>(*dialog, "1")->click();
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    // Picking a vendor also selects its first device, which is what makes the following OK succeed
    // where the one before did nothing.
    Vendors()->setCurrentRow(0);
    Child<QPushButton>(*dialog, "1")->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(SelDev, OpeningKeepsTheNewestTwentyHistoryEntries)
{
    SelDevState s;
    for (int i = 0; i < 25; ++i)
        s.history.push_back("ENTRY" + std::to_string(i));
    ASSERT_EQ(WriteSelDevState(StatePath(), s), 1);
    Open();
    // Of ENTRY0 to ENTRY24 the five oldest are dropped, leaving ENTRY5 to ENTRY24. The global
    // history is cut as well, so the next save writes twenty entries and not 25.
    ASSERT_EQ(Search()->count(), 20);
    EXPECT_EQ(Search()->itemText(0).toStdString(), "ENTRY24");
    EXPECT_EQ(Search()->itemText(19).toStdString(), "ENTRY5");
    ASSERT_EQ(DeviceHistory.size(), 20u);
    EXPECT_EQ(DeviceHistory.front(), "ENTRY5");
}

TEST_F(SelDev, DamagedStateFileIsIgnored)
{
    SelDevState s;
    // These values differ from what a fresh dialog shows, so restoring even one of the intact
    // fields ahead of the damage would be seen in the checks below.
    s.typeFilter = 2;
    s.vendorIndex = 1;
    s.deviceIndex = 2;
    s.searchText = "SIM";
    s.history = {"OLD"};
    std::vector<uint8_t> bytes = EncodeSelDevState(s);
    bytes.resize(bytes.size() - 2); // the history ends early
    {
        // The inner block closes the stream, which puts the bytes on disk before Open() reads the
        // file.
        std::ofstream out(StatePath(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    DeviceHistory = {"KEPT"};
    Open();
    EXPECT_EQ(DeviceHistory, std::vector<std::string>{"KEPT"});
    EXPECT_EQ(Search()->currentText().toStdString(), "");
    EXPECT_TRUE(Child<QRadioButton>(*dialog, "1009")->isChecked());
    EXPECT_EQ(Vendors()->currentRow(), 0);
    EXPECT_EQ(Devices()->currentRow(), 0);
    EXPECT_EQ(Names(Vendors()), "Sample Flash Co,Sample EEPROM Co,Sample MCU Co");
}

// Runs the whole selection; the modal dialog is answered by clicking the button.
int RunSelection(const std::string& path, DeviceSelection& chosen, const char* button)
{
    // The timer must be set before the call below, which blocks in the modal dialog. A zero
    // timeout fires once an event loop runs, and that is the dialog's own loop, so the modal
    // widget exists by then.
    QTimer::singleShot(0, [button] {
        if (QWidget* modal = QApplication::activeModalWidget())
            if (auto* b = modal->findChild<QPushButton*>(button))
                b->click();
    });
    return SelectDeviceFromLibrary(path.c_str(), chosen, nullptr);
}

TEST_F(SelDev, SelectionFunctionReleasesTheVendorsAndFailsCleanly)
{
    // The function opens the library from its path, so the fixture's copy is closed first and the
    // registry checks below see the function's work alone.
    library.reset();
    DeviceSelection chosen = {};
    // A marker that shows whether Cancel leaves the caller's structure untouched.
    std::strcpy(chosen.vendorName, "before");
    EXPECT_EQ(RunSelection(SampleLibraryPath(), chosen, "2"), 0);
    EXPECT_STREQ(chosen.vendorName, "before");
    EXPECT_EQ(VendorRegistry.count, 0);
    EXPECT_EQ(CurrentDeviceLibrary(), nullptr);

    EXPECT_EQ(RunSelection(SampleLibraryPath(), chosen, "1"), 1);
    EXPECT_STREQ(chosen.vendorName, "Sample Flash Co");
    EXPECT_STREQ(chosen.deviceName, "SIM25F010");
    EXPECT_EQ(VendorRegistry.count, 0);

    // A missing library, and libraries whose "AllDevice" cannot be read.
    EXPECT_EQ(SelectDeviceFromLibrary((dir / "missing.rez").c_str(), chosen, nullptr), 0);
    EXPECT_TRUE(rec.Logged("missing.rez"));
    std::ifstream in(SampleLibraryPath(), std::ios::binary);
    // The extra parentheses around the first argument keep this line from being parsed as a
    // function declaration.
    std::vector<char> good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An empty file, one that stops after 16 bytes and one that loses its second half fail at
    // different depths of reading, and each must leave the registry empty.
    for (size_t cut : {size_t(0), size_t(16), good.size() / 2}) {
        const fs::path damaged = dir / "damaged.rez";
        {
            std::ofstream out(damaged, std::ios::binary);
            out.write(good.data(), static_cast<std::streamsize>(cut));
        }
        // Dropping the earlier messages makes the check below answer for this cut alone.
        rec.Clear();
        EXPECT_EQ(SelectDeviceFromLibrary(damaged.c_str(), chosen, nullptr), 0) << cut;
        EXPECT_TRUE(rec.Boxed("Wrong file format or file is corrupt !")) << cut;
        EXPECT_EQ(VendorRegistry.count, 0);
    }
}

} // namespace

// A named pipe in place of the selection state file is refused at once, never waited on.
TEST(SelDevState, ANamedPipeIsNotReadAndDoesNotBlock)
{
    const std::string path = std::string(std::getenv("HOME") ? std::getenv("HOME") : "/tmp") + "/state-fifo.sdev";
    ::unlink(path.c_str());
    // mkfifo fails when the path exists, so a pipe left by an interrupted run is unlinked first.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    SelDevState state;
    // Opening a pipe for reading normally waits until a writer appears. There is none here, so a
    // plain open would hang the test and not fail it.
    EXPECT_EQ(ReadSelDevState(path, state), 0);
    ::unlink(path.c_str());
}
