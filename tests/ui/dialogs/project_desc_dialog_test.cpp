/*
 * Checks that the project description dialog fills its fields from its members when shown and
 * copies the edited texts back on OK, cut to their field lengths, while Cancel leaves the members
 * alone.
 */
#include "ui/project_desc_dialog.h"

#include "tests/ui/dialogs/dialog_test_support.h"
#include "ui/color_static.h"

#include <QLineEdit>
#include <QPushButton>

#include <string>

using dlgtest::Child;

namespace {

using ProjectDescDialogTest = dlgtest::DialogTest;

TEST_F(ProjectDescDialogTest, ShowsTheOfferAndTakesTheTextsBack)
{
    CPrjDescribeDlg d;
    d.fileName = "/home/op/job.prj";
    d.author = "Op";
    d.description = "Batch 7";
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Project Description"));
    EXPECT_EQ(d.fileNameText->text(), QStringLiteral("/home/op/job.prj"));
    EXPECT_EQ(Child<QLineEdit>(d, 1060)->text(), QStringLiteral("Op"));
    EXPECT_EQ(Child<QLineEdit>(d, 1082)->text(), QStringLiteral("Batch 7"));
    Child<QLineEdit>(d, 1060)->setText(QStringLiteral("Someone"));
    Child<QPushButton>(d, 1)->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.author, "Someone");
    EXPECT_EQ(d.description, "Batch 7");
}

TEST_F(ProjectDescDialogTest, TextsStayWithinTheirFields)
{
    CPrjDescribeDlg d;
    d.author = std::string(40, 'a'); // an over-long offer is cut as well
    d.show();
    Child<QLineEdit>(d, 1082)->setText(QString(100, QLatin1Char('d')));
    // Passing true moves the texts from the fields into the members without closing the dialog.
    // The 40 characters offered come back as 29, and the 100 set in the other field as 69.
    d.DoDataExchange(true);
    EXPECT_EQ(d.author.size(), 29u);
    EXPECT_EQ(d.description.size(), 69u);
    // One byte per character, whatever is typed.
    Child<QLineEdit>(d, 1060)->setText(QString(29, QChar(0x20AC)));
    d.DoDataExchange(true);
    EXPECT_EQ(d.author.size(), 29u);
}

TEST_F(ProjectDescDialogTest, CancelTakesNothing)
{
    CPrjDescribeDlg d;
    d.author = "Op";
    d.show();
    Child<QLineEdit>(d, 1060)->setText(QStringLiteral("Other"));
    // Child 2 is Cancel: the typed "Other" is dropped.
    Child<QPushButton>(d, 2)->click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(d.author, "Op");
}

} // namespace
