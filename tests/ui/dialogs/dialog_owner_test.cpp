// The owner of new dialogs and boxes: the open modal dialog, else the main window, also
// when the window manager has made no window active.
#include "ui/dialog_owner.h"

#include "tests/ui/dialogs/dialog_test_support.h"
#include "ui/progress_dialog.h"

#include <QDialog>
#include <QMessageBox>
#include <QTimer>

#include <memory>

namespace {

class DialogOwnerTest : public dlgtest::DialogTest {
protected:
    void SetUp() override
    {
        dlgtest::DialogTest::SetUp();
        main = std::make_unique<QWidget>();
        main->resize(600, 400);
        main->show();
        qv::dialogs::SetMainDialogOwner(main.get());
    }
    void TearDown() override
    {
        CloseProgressDialog();
        SetProgressSink(nullptr);
        qv::dialogs::SetMainDialogOwner(nullptr);
        main.reset();
        dlgtest::DialogTest::TearDown();
    }
    // Leaves no window active, as when the focus is in another program.
    static void DropActivation()
    {
        QWidget elsewhere;
        elsewhere.show();
        QApplication::processEvents();
        elsewhere.hide();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), nullptr);
    }

    std::unique_ptr<QWidget> main;
};

TEST_F(DialogOwnerTest, TheMainWindowWithoutADialogAndNothingHiddenOrGone)
{
    DropActivation();
    EXPECT_EQ(qv::dialogs::DialogOwner(), main.get());
    EXPECT_EQ(qv::dialogs::ModelessDialogOwner(nullptr), main.get());

    // An active window that is neither the main window nor a dialog.
    QWidget stray;
    stray.show();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &stray);
    EXPECT_EQ(qv::dialogs::DialogOwner(), main.get());

    main->hide();
    EXPECT_EQ(qv::dialogs::DialogOwner(), nullptr);
    EXPECT_EQ(qv::dialogs::ModelessDialogOwner(main.get()), nullptr);
    main->show();
    main.reset();
    EXPECT_EQ(qv::dialogs::MainDialogOwner(), nullptr);
    EXPECT_EQ(qv::dialogs::DialogOwner(), nullptr);
}

TEST_F(DialogOwnerTest, TheOpenModalDialogWhetherActiveOrNot)
{
    QDialog editor(main.get());
    editor.open();
    EXPECT_EQ(qv::dialogs::DialogOwner(), &editor);
    DropActivation();
    EXPECT_EQ(qv::dialogs::DialogOwner(), &editor);
    EXPECT_EQ(qv::dialogs::ModelessDialogOwner(main.get()), &editor);

    // A modal dialog opened over it, then closed again.
    QDialog fill(&editor);
    fill.setModal(true);
    fill.show();
    EXPECT_EQ(qv::dialogs::DialogOwner(), &fill);
    fill.hide();
    EXPECT_EQ(qv::dialogs::DialogOwner(), &editor);

    editor.hide();
    EXPECT_EQ(qv::dialogs::DialogOwner(), main.get());
}

// A modeless dialog owns the boxes raised while it is the active window, but never the
// operation dialogs, and a hidden one (being torn down) owns nothing.
TEST_F(DialogOwnerTest, AnActiveModelessDialogOnlyWhileShown)
{
    QDialog progress(main.get());
    progress.show();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &progress);
    EXPECT_EQ(qv::dialogs::DialogOwner(), &progress);
    EXPECT_EQ(qv::dialogs::ModelessDialogOwner(nullptr), main.get());

    progress.hide();
    EXPECT_EQ(qv::dialogs::DialogOwner(), main.get());
}

TEST_F(DialogOwnerTest, TheProgressDialogOpensOnTheModalDialogElseTheMainWindow)
{
    CProgressDialogSink sink; // no main window of its own
    SetProgressSink(&sink);
    ShowProgressMessage("Read a binary file to buffer", 0);
    ASSERT_NE(ProgressDialog, nullptr);
    EXPECT_EQ(ProgressDialog->parentWidget(), main.get());
    CloseProgressDialog();

    QDialog editor(main.get());
    editor.open();
    ShowProgressMessage("Read a binary file to buffer", 0);
    ASSERT_NE(ProgressDialog, nullptr);
    EXPECT_EQ(ProgressDialog->parentWidget(), &editor);
}

TEST_F(DialogOwnerTest, AFieldsBoxBelongsToTheSheetItIsRaisedFrom)
{
    QDialog sheet(main.get());
    sheet.open();
    DropActivation();
    QWidget* parent = main.get();
    QTimer::singleShot(0, [&parent] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                EXPECT_EQ(QApplication::activeModalWidget(), box);
                parent = box->parentWidget();
                box->done(0);
            }
    });
    ShowExchangeBox(ExchangeBox::Warning, "Please enter an integer.");
    EXPECT_EQ(parent, &sheet);
}

} // namespace
