#include "ui/insertion_dialog.h"

#include "tests/ui/dialogs/dialog_test_support.h"
#include "ui/color_static.h"
#include "ui/socket_picture.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <memory>

using dlgtest::Child;

namespace {

class InsertionDialogTest : public dlgtest::DialogTest {
protected:
    void TearDown() override
    {
        // Has to come before the base class puts the saved state back, because the destructor
        // writes the window's place into theSystemState. If the test has already closed the dialog
        // the pointer is null, and deleting null does nothing.
        delete InsertionDialog;
        dlgtest::DialogTest::TearDown();
    }
    // Overwrites the global pointer without closing an earlier dialog, so a test that needs a
    // second one deletes the first.
    CPoorDlgII* Open(uint16_t pins = 16, int countdown = 0, int16_t timerStart = 7)
    {
        InsertionDialog = new CPoorDlgII(0, "Insert", countdown, timerStart, pins, nullptr);
        InsertionDialog->ShowModeless(nullptr);
        return InsertionDialog;
    }
    static QString Status(CPoorDlgII* d) { return d->statusText->text(); }
};

TEST_F(InsertionDialogTest, ShowsTheCountersAndTheTimer)
{
    // Four different numbers, so that two fields mixed up would show. They are set before Open
    // because the dialog fills its fields as it opens; no refresh is called here.
    theSystemState.currentCount = 4;
    theSystemState.targetCount = 1000;
    theSystemState.failureCount = 1;
    theSystemState.maxFailures = 5;
    CPoorDlgII* d = Open(16, 0, 7);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Insert"));
    EXPECT_EQ(Child<QLineEdit>(*d, 1033)->text(), QStringLiteral("4"));
    EXPECT_EQ(Child<QLineEdit>(*d, 1035)->text(), QStringLiteral("1000"));
    EXPECT_EQ(Child<QLineEdit>(*d, 1037)->text(), QStringLiteral("1"));
    EXPECT_EQ(Child<QLineEdit>(*d, 1038)->text(), QStringLiteral("5"));
    EXPECT_EQ(d->timerText->text(), QStringLiteral("7"));
    // The start value is filled in even when the countdown is off; the field is then disabled and
    // hidden.
    EXPECT_FALSE(d->timerText->isEnabled());
    EXPECT_FALSE(d->timerText->isVisible());
    // No refresh has run yet, so this is the text the dialog opens with.
    EXPECT_EQ(Status(d), QStringLiteral("Poor Pin"));
    // Half of the 16 pins are on the left, one bit each: eight bits are 0xFF.
    EXPECT_EQ(d->picture->leftMask, 0xFFu);
    delete InsertionDialog;
    d = Open(16, 1, 3);
    EXPECT_TRUE(d->timerText->isEnabled());
}

TEST_F(InsertionDialogTest, ButtonsSetTheirRequests)
{
    CPoorDlgII* d = Open();
    EXPECT_EQ(d->ignoreRequested + d->continueRequested + d->abortRequested, 0);
    Child<QPushButton>(*d, 1050)->click();
    // Ignore and Continue only set their flags. The dialog stays open and an earlier request is
    // not taken back.
    EXPECT_EQ(d->ignoreRequested, 1);
    EXPECT_EQ(d->continueRequested, 0);
    Child<QPushButton>(*d, 1051)->click();
    EXPECT_EQ(d->continueRequested, 1);
    EXPECT_EQ(d->abortRequested, 0);
    EXPECT_TRUE(d->isVisible());
    // Cancel also rejects the dialog, which hides it but does not destroy it, so its flags can
    // still be read.
    Child<QPushButton>(*d, 2)->click();
    EXPECT_EQ(d->abortRequested, 1);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->result(), QDialog::Rejected);
}

TEST_F(InsertionDialogTest, DestroyRecordsThePlace)
{
    CPoorDlgII* d = Open();
    // Read before the delete, as there is no window to ask afterwards.
    QRect frame = d->frameGeometry();
    delete d;
    EXPECT_EQ(InsertionDialog, nullptr);
    EXPECT_EQ(theSystemState.insertionDialogRect.left, frame.left());
    // The stored bottom is top plus height, one more than QRect::bottom() gives: a frame at 100
    // with a height of 50 ends at 150, not 149.
    EXPECT_EQ(theSystemState.insertionDialogRect.bottom, frame.top() + frame.height());
    RefreshInsertionDialog(); // no dialog: nothing
}

TEST_F(InsertionDialogTest, StatusTextsAndColours)
{
    struct Case {
        uint8_t status;
        const char* text;
        bool enabled;
        QColor colour; // text and pins in use; invalid = unchanged text colour, grey etched
        bool allMarkers;
    };
    // The rows run in this order on one dialog, so each starts with the colours the one before has
    // left.
    const Case cases[] = {
        {5, "Disabled", false, QColor(), false},
        {6, "Ready", true, QColor(0, 255, 0), false},
        {7, "Poor Pin", true, QColor(255, 128, 128), true},
        {8, "Insert Pls", true, QColor(255, 255, 128), false},
        {9, "Standby", false, QColor(), false},
    };
    CPoorDlgII* d = Open();
    for (const Case& c : cases) {
        // A disabled status must leave the text colour alone. Standby, for example, follows Insert
        // Pls and has to keep its 255, 255, 128.
        QColor before = d->statusText->textColour;
        theSystemState.insertionStatus = c.status;
        RefreshInsertionDialog();
        EXPECT_EQ(Status(d), QString::fromLatin1(c.text));
        EXPECT_EQ(d->statusText->isEnabled(), c.enabled) << c.text;
        EXPECT_EQ(d->lastStatus, c.status);
        if (!c.colour.isValid()) {
            EXPECT_EQ(d->statusText->textColour, before) << c.text;
            EXPECT_EQ(d->picture->etched, 1) << c.text;
            EXPECT_EQ(d->picture->onColour, QColor(127, 127, 127));
            continue;
        }
        EXPECT_EQ(d->statusText->textColour, c.colour) << c.text;
        EXPECT_EQ(d->picture->etched, 0);
        EXPECT_EQ(d->picture->onColour, c.colour);
        // Poor Pin colours the unused markers like the used ones; the other enabled states leave
        // them white.
        EXPECT_EQ(d->picture->offColour, c.allMarkers ? c.colour : QColor(Qt::white)) << c.text;
    }
}

TEST_F(InsertionDialogTest, PickUpColourFollowsTheLastResult)
{
    // Codes 10 and 14 give green, 11 and 15 red. 13 and 0 stand for the remaining codes, which
    // give white.
    const std::pair<uint8_t, QColor> lamps[] = {
        {10, QColor(0, 128, 0)}, {14, QColor(0, 128, 0)}, {11, QColor(255, 0, 0)},
        {15, QColor(255, 0, 0)}, {13, QColor(Qt::white)}, {0, QColor(Qt::white)},
    };
    for (const auto& [lamp, colour] : lamps) {
        // A new dialog for each lamp: the status is 10 every time, and a dialog that has already
        // drawn it would not draw again for a changed lamp code alone.
        CPoorDlgII* d = Open();
        theSystemState.lampCode = lamp;
        theSystemState.insertionStatus = 10;
        RefreshInsertionDialog();
        EXPECT_EQ(Status(d), QStringLiteral("PickUp Pls"));
        EXPECT_TRUE(d->statusText->isEnabled());
        EXPECT_EQ(d->statusText->textColour, colour) << int(lamp);
        EXPECT_EQ(d->picture->onColour, colour);
        EXPECT_EQ(d->picture->offColour, QColor(Qt::white));
        delete InsertionDialog;
    }
}

TEST_F(InsertionDialogTest, FirstRefreshDrawsAndAnUnchangedStatusDoesNot)
{
    CPoorDlgII* d = Open();
    theSystemState.insertionStatus = 5; // equal to lastStatus, drawn because it is the first
    RefreshInsertionDialog();
    EXPECT_EQ(Status(d), QStringLiteral("Disabled"));
    EXPECT_EQ(d->firstUpdate, 0);

    // A text no status produces: if it is still there after the refresh, nothing was drawn.
    d->statusText->setText(QStringLiteral("mark"));
    RefreshInsertionDialog();
    EXPECT_EQ(Status(d), QStringLiteral("mark"));

    theSystemState.insertionStatus = 6;
    RefreshInsertionDialog();
    EXPECT_EQ(Status(d), QStringLiteral("Ready"));

    // A status outside the table changes nothing shown.
    theSystemState.insertionStatus = 42;
    RefreshInsertionDialog();
    EXPECT_EQ(Status(d), QStringLiteral("Ready"));
    // The unknown status is remembered even though nothing is drawn for it.
    EXPECT_EQ(d->lastStatus, 42);
}

// The insertion wait's calls, as the engine makes them, on the dialog of the sink.
class InsertionSinkTest : public dlgtest::DialogTest {
protected:
    void SetUp() override
    {
        dlgtest::DialogTest::SetUp();
        mainWindow = std::make_unique<QWidget>();
        mainWindow->resize(400, 300);
        mainWindow->show();
        sink.SetMainWindow(mainWindow.get());
        SetInsertionSink(&sink);
    }
    void TearDown() override
    {
        // The dialog goes first, while its parent window still exists and before the saved state
        // returns. The global sink pointer is cleared next, since the sink is a member of this
        // fixture.
        sink.CloseInsertion();
        SetInsertionSink(nullptr);
        mainWindow.reset();
        dlgtest::DialogTest::TearDown();
    }
    // Opens the dialog as the wait does and clears its requests.
    CPoorDlgII* Open(int timerSwitch = 0, int16_t countdown = 5)
    {
        InsertionSink* s = CurrentInsertionSink();
        s->CloseInsertion();
        s->OpenInsertion(0, "Insertion Test Report", timerSwitch, countdown, 16);
        // Cleared after opening, because the references lead to the flags of the dialog that is
        // open at the time of the call.
        s->AbortRequested() = s->ContinueRequested() = s->IgnoreRequested() = 0;
        return InsertionDialog;
    }

    std::unique_ptr<QWidget> mainWindow;
    CInsertionDialogSink sink;
};

TEST_F(InsertionSinkTest, OpenShowsTheDialogOnTheMainWindow)
{
    // Set before opening, which is when the counter field is filled.
    theSystemState.currentCount = 3;
    CPoorDlgII* d = Open(1, 12);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(d->isWindow());
    EXPECT_FALSE(d->isModal());
    EXPECT_EQ(d->parentWidget(), mainWindow.get());
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Insertion Test Report"));
    EXPECT_EQ(d->picture->leftMask, 0xFFu);
    EXPECT_EQ(Child<QLineEdit>(*d, 1033)->text(), QStringLiteral("3"));
    EXPECT_EQ(d->timerText->text(), QStringLiteral("12"));
    EXPECT_TRUE(d->timerText->isEnabled());
    EXPECT_EQ(d->focusWidget(), d->continueButton);
    // Continue has the focus from the start, without a FocusButton call.
    EXPECT_EQ(sink.FocusedButton(), InsertionSink::ContinueButton);

    sink.ShowCountdown(0);
    EXPECT_EQ(d->timerText->text(), QStringLiteral("0"));
    sink.ShowCountdown(120);
    EXPECT_EQ(d->timerText->text(), QStringLiteral("120"));

    theSystemState.insertionStatus = 6;
    sink.RefreshInsertion();
    EXPECT_EQ(d->statusText->text(), QStringLiteral("Ready"));

    // This replaces the dialog, so d must not be used after it.
    EXPECT_FALSE(Open(0, 5)->timerText->isEnabled());
}

TEST_F(InsertionSinkTest, OpeningAgainReplacesTheEarlierDialog)
{
    // QPointer turns null when its object is destroyed, which a plain pointer could not show.
    QPointer<CPoorDlgII> first = Open();
    first->abortRequested = 1;
    sink.OpenInsertion(0, "Standard Mass Production Mode", 0, 5, 16);
    EXPECT_TRUE(first.isNull());
    ASSERT_NE(InsertionDialog, nullptr);
    EXPECT_EQ(InsertionDialog->windowTitle(), QStringLiteral("Standard Mass Production Mode"));
    // The request made in the first dialog does not carry over to the second.
    EXPECT_EQ(sink.AbortRequested(), 0);
}

TEST_F(InsertionSinkTest, FlagsAreTheOpenDialogs)
{
    // Ties a button to the sink call and to the dialog member that must be the same flag, so that
    // one loop can check all three from both ends.
    struct Case {
        int id;
        int& (InsertionSink::*flag)();
        int CPoorDlgII::*member;
    };
    const Case cases[] = {
        {1050, &InsertionSink::IgnoreRequested, &CPoorDlgII::ignoreRequested},
        {1051, &InsertionSink::ContinueRequested, &CPoorDlgII::continueRequested},
        {2, &InsertionSink::AbortRequested, &CPoorDlgII::abortRequested},
    };
    for (const Case& c : cases) {
        // A new dialog for each row, so the sum below sees only the one click; the row for Cancel
        // also leaves its dialog hidden.
        CPoorDlgII* d = Open();
        EXPECT_EQ((sink.*c.flag)(), 0) << c.id;
        Child<QPushButton>(*d, c.id)->click();
        EXPECT_EQ((sink.*c.flag)(), 1) << c.id;
        // Only that button's request is set.
        EXPECT_EQ(sink.AbortRequested() + sink.ContinueRequested() + sink.IgnoreRequested(), 1) << c.id;
        // The keys of the wait write the same flag.
        (sink.*c.flag)() = 0;
        EXPECT_EQ(d->*c.member, 0) << c.id;
        (sink.*c.flag)() = 1;
        EXPECT_EQ(d->*c.member, 1) << c.id;
    }
    CPoorDlgII* d = Open();
    // Toggled through the reference: the latch starts at 0, so the dialog's own member must now be
    // 1.
    sink.TabLatch() ^= 1;
    EXPECT_EQ(d->tabLatch, 1);
    d->reject(); // Esc inside the dialog
    EXPECT_EQ(sink.AbortRequested(), 1);
}

TEST_F(InsertionSinkTest, FocusMovesAmongTheThreeButtons)
{
    CPoorDlgII* d = Open();
    // Continue comes last because it has the focus on opening; in this order each step is a real
    // move.
    const std::pair<InsertionSink::Button, QPushButton*> buttons[] = {
        {InsertionSink::IgnoreButton, d->ignoreButton},
        {InsertionSink::AbortButton, d->abortButton},
        {InsertionSink::ContinueButton, d->continueButton},
    };
    for (const auto& [button, widget] : buttons) {
        sink.FocusButton(button);
        EXPECT_EQ(d->focusWidget(), widget) << button;
        EXPECT_EQ(sink.FocusedButton(), button);
    }
}

TEST_F(InsertionSinkTest, CloseDestroysTheDialogAndLeavesSpareFlags)
{
    QPointer<CPoorDlgII> d = Open();
    d->ignoreRequested = 1;
    QRect frame = d->frameGeometry();
    sink.CloseInsertion();
    EXPECT_TRUE(d.isNull());
    EXPECT_EQ(InsertionDialog, nullptr);
    EXPECT_EQ(theSystemState.insertionDialogRect.left, frame.left());
    sink.CloseInsertion(); // nothing open: nothing happens

    // Without a dialog the calls do nothing and the flags keep what the keys write.
    sink.ShowCountdown(3);
    sink.RefreshInsertion();
    sink.FocusButton(InsertionSink::AbortButton);
    EXPECT_EQ(sink.FocusedButton(), InsertionSink::ContinueButton);
    EXPECT_EQ(sink.IgnoreRequested(), 0);
    int* const flags[] = {&sink.AbortRequested(), &sink.ContinueRequested(), &sink.IgnoreRequested(), &sink.TabLatch()};
    for (int i = 0; i < 4; ++i) {
        *flags[i] = 1;
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(*flags[j], j <= i ? 1 : 0) << i << " " << j;
    }
    EXPECT_EQ(Open()->abortRequested, 0);
}

} // namespace
