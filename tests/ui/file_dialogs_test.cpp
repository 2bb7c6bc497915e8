/*
 * Drives the load and save dialogs, the field exchange helpers and the file chooser setup on real
 * widgets, whose object names are their numeric ids. In the dialog tests a FileIOParam goes in
 * through SetParam, DoDataExchange(false) copies it to the widgets, the test edits them, and
 * DoDataExchange(true) or accept() reads them back for GetParam. App() comes first in each test
 * because Qt widgets need a QApplication. Boxes collects the messages raised on the way, so a test
 * can check both the refusal and its wording.
 */
#include "ui/file_dialogs.h"

#include "buffer/buffer.h"
#include "tests/ui/dialogs/dialog_test_support.h"
#include "ui/exchange.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using dlgtest::App;
using dlgtest::Boxes;
using dlgtest::Child;

} // namespace

TEST(FileDialogs, LoadDialogShowsAndReadsTheParam)
{
    App();
    Boxes boxes;
    FileIOParam p;
    std::strcpy(p.path, "/data/file.hex");
    p.fromFileAddress = 0x10;
    p.toBufferAddress = 0x1F;
    p.bufferSize = 0x40000;
    p.fileFormat = 2;
    p.fromFileMode = 1;
    p.toBufferMode = 4;
    p.clearMode = 3;
    CLoadFileDialog d;
    EXPECT_EQ(d.windowTitle(), "Load A File To Buffer");
    d.SetParam(p);
    ASSERT_TRUE(d.DoDataExchange(false));
    // Numbers appear as upper-case hex without a prefix, so 0x1F reads "1F".
    EXPECT_EQ(Child<QLineEdit>(d, 1211)->text(), "1F");
    EXPECT_EQ(Child<QLineEdit>(d, 1220)->text(), "40000");
    EXPECT_EQ(Child<QComboBox>(d, 1206)->currentText(), "Intel HEX");
    EXPECT_EQ(Child<QComboBox>(d, 1207)->currentText(), "Even(1st of 2)");
    EXPECT_EQ(Child<QComboBox>(d, 1208)->currentText(), "2nd byte of 4");
    // clearMode 3 checks button 1056, and button 1054 below reads back as 1.
    EXPECT_TRUE(Child<QRadioButton>(d, 1056)->isChecked());
    EXPECT_EQ(Child<QComboBox>(d, 1206)->itemText(0), "Binary ");

    // Above 4 GiB is accepted now; the buffer limit is not.
    Child<QLineEdit>(d, 1220)->setText("100000000");
    // The "0x" prefix is accepted on input although it isn't shown. The value needs more than 32
    // bits: a 32-bit parse would drop the leading 1 and give 0x23456789.
    Child<QLineEdit>(d, 1210)->setText("0x123456789");
    Child<QComboBox>(d, 1206)->setCurrentIndex(6);
    Child<QRadioButton>(d, 1054)->setChecked(true);
    // accept() runs the reading exchange itself, so the edits reach GetParam without a
    // DoDataExchange(true) here.
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    FileIOParam out;
    d.GetParam(out);
    EXPECT_EQ(out.bufferSize, 0x100000000ull);
    EXPECT_EQ(out.fromFileAddress, 0x123456789ull);
    EXPECT_EQ(out.fileFormat, 6);
    EXPECT_EQ(out.clearMode, 1);
    EXPECT_STREQ(out.path, "/data/file.hex");
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(FileDialogs, LoadDialogRefusesBadFields)
{
    App();
    Boxes boxes;
    FileIOParam p;
    p.bufferSize = 0x100;
    CLoadFileDialog d;
    d.SetParam(p);
    d.DoDataExchange(false);
    // G is no hex digit, so the field is refused for its characters before its value matters.
    Child<QLineEdit>(d, 1211)->setText("12G");
    EXPECT_FALSE(d.DoDataExchange(true));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, ExchangeBox::Plain);
    EXPECT_EQ(boxes.shown[0].second, "Invalid characters found: ");

    // Puts the first field right again, so the second refusal can come from the size field alone.
    Child<QLineEdit>(d, 1211)->setText("0");
    Child<QLineEdit>(d, 1220)->setText(QString::fromStdString(std::to_string(0)) + "FFFFFFFFFFF");
    EXPECT_FALSE(d.DoDataExchange(true));
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].first, ExchangeBox::Warning);
    // rfind with position 0 tests for a prefix, which leaves the upper limit in the message
    // unchecked.
    EXPECT_EQ(boxes.shown[1].second.rfind("Value must be in the range 0h(0) to  ", 0), 0u);
    FileIOParam out;
    d.GetParam(out);
    EXPECT_EQ(out.bufferSize, 0x100u); // nothing stored from a refused exchange
}

TEST(FileDialogs, SaveDialogFields)
{
    App();
    Boxes boxes;
    FileIOParam p;
    std::strcpy(p.path, "/data/out.bin");
    p.toBufferAddress = 0x20;
    p.bufferSize = 0x100;
    p.toBufferMode = 2;
    CSaveBufDialog d;
    EXPECT_EQ(d.windowTitle(), "Save Buffer To A File");
    d.SetParam(p);
    d.DoDataExchange(false);
    EXPECT_EQ(Child<QComboBox>(d, 1221)->itemText(0), "Binary");
    EXPECT_EQ(Child<QLineEdit>(d, 1223)->text(), "20");
    EXPECT_EQ(Child<QComboBox>(d, 1222)->currentText(), "Odd(2nd of 2)");
    // Lower-case digits are read too: "1ff" becomes 0x1FF.
    Child<QLineEdit>(d, 1058)->setText("1ff");
    Child<QComboBox>(d, 1221)->setCurrentIndex(4);
    ASSERT_TRUE(d.DoDataExchange(true));
    FileIOParam out;
    d.GetParam(out);
    EXPECT_EQ(out.bufferSize, 0x1FFu);
    EXPECT_EQ(out.fileFormat, 4);
    // This field wasn't edited, so it checks that showing "20" and reading it back loses nothing.
    EXPECT_EQ(out.toBufferAddress, 0x20u);
}

TEST(FileDialogs, ExchangeHelpersBindFields)
{
    App();
    Boxes boxes;
    QWidget w;
    auto* volt = new QLineEdit(&w);
    volt->setObjectName("100");
    auto* time = new QLineEdit(&w);
    time->setObjectName("101");
    auto* dec = new QLineEdit(&w);
    dec->setObjectName("102");
    int32_t mv = 3300, t = 15;
    uint32_t n = 7;
    // The flag gives the direction: false writes the variables to the widgets, true reads the
    // widgets into the variables. 3300 shows as "3.3V", and 15 with a last argument of 1 as
    // "1.5ms".
    CDataExchange load(&w, false);
    ExchangeVoltageField(load, 100, mv);
    ExchangeTimeField(load, 101, t, 1);
    ExchangeDecimalField(load, 102, n);
    EXPECT_EQ(volt->text(), "3.3V");
    EXPECT_EQ(time->text(), "1.5ms");
    EXPECT_EQ(dec->text(), "7");

    // Units are read in either case and the field is rewritten in the standard form, so "1.8v"
    // gives 1800 and then shows "1.8V".
    volt->setText("1.8v");
    time->setText("2.5MS");
    dec->setText("12a");
    CDataExchange save(&w, true);
    ExchangeVoltageField(save, 100, mv);
    ExchangeTimeField(save, 101, t, 1);
    ExchangeDecimalField(save, 102, n);
    EXPECT_EQ(mv, 1800);
    EXPECT_EQ(volt->text(), "1.8V");
    EXPECT_EQ(t, 25);
    EXPECT_EQ(time->text(), "2.5ms");
    // The bad decimal field marks the whole exchange as failed, but the two fields handled before
    // it have already been stored; n alone keeps its old value.
    EXPECT_TRUE(save.failed);
    EXPECT_EQ(n, 7u);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, ExchangeBox::CaptionedWarning);

    CDataExchange range(&w, true);
    // No widget is involved: the value 256 is checked directly against 0 to 255, one past the
    // upper end.
    ValidateRange64(range, 0x100, 0, 0xFF);
    EXPECT_TRUE(range.failed);
    EXPECT_EQ(boxes.shown.back().second, "Value must be in the range 0h(0) to  FFh(255).");
}

TEST(FileDialogs, ProjectChooserMatchesEitherCaseAndStartsWhereAsked)
{
    App();
    FileChoice choice;
    choice.save = true;
    choice.title = "Save A Project File";
    choice.filters = {"Project Files (*.PRJ)", "All Files (*)"};
    choice.defaultSuffix = "PRJ";
    choice.folder = QDir::tempPath().toStdString();
    QFileDialog save;
    SetUpFileDialog(save, choice);
    EXPECT_EQ(save.windowTitle(), "Save A Project File");
    EXPECT_EQ(save.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_TRUE(save.testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(save.nameFilters(), (QStringList{"Project Files (*.PRJ)", "All Files (*)"}));
    EXPECT_EQ(save.defaultSuffix(), "PRJ");
    EXPECT_EQ(save.directory().path(), QDir::tempPath());
    // The dialog's own model does the matching: "job.prj" shows under "*.PRJ".
    auto* model = save.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    // With this flag clear, QFileSystemModel compares name patterns without regard to case.
    EXPECT_FALSE(model->filter() & QDir::CaseSensitive);

    // The same choice is used again with the direction turned round, so the open mode must follow
    // from the save flag.
    choice.save = false;
    choice.fileName = "job.prj";
    QFileDialog load;
    SetUpFileDialog(load, choice);
    EXPECT_EQ(load.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(load.fileMode(), QFileDialog::ExistingFile);
}
