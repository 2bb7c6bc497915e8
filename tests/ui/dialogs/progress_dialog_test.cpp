/*
 * Drives the work-progress dialog through the free functions that operations call, then checks the
 * widgets, colours and abort flag that result. The order matters: a sink is registered,
 * ShowProgressMessage creates the shared dialog or recaptions it, SetProgressTotal sets its scale
 * and step, and SetProgress or AdvanceProgress moves it. The dialog also depends on the global
 * theSystemState, whose error state picks the colours and whose counters fill the fields, and it
 * writes its colour code and window place back there. Dialog, sink and state are shared across
 * tests, so the fixture undoes the first two after each one.
 */
#include "ui/progress_dialog.h"

#include "tests/ui/dialogs/dialog_test_support.h"
#include "ui/color_static.h"
#include "ui/socket_picture.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <memory>

using dlgtest::Child;

namespace {

class ProgressDialogTest : public dlgtest::DialogTest {
protected:
    // The registered sink is a member of this fixture, so the pointer has to be cleared before the
    // fixture is destroyed; otherwise the next message would go through a dangling pointer. Doing
    // it here also covers a test that left early on a failed ASSERT.
    void TearDown() override
    {
        CloseProgressDialog();
        SetProgressSink(nullptr);
        dlgtest::DialogTest::TearDown();
    }
    // Opens the shared dialog through the message functions, as the operations do.
    CWorkDlgII* Open(uint16_t pins, int64_t total, int step = 1)
    {
        // The sink must be in place before the message, and the message before the total, because
        // a total set while no dialog exists is dropped.
        SetProgressSink(&sink);
        ShowProgressMessage("Program", pins);
        SetProgressTotal(total, step);
        // The shared pointer itself, not a new object: CloseProgressDialog resets ProgressDialog
        // to null, so tests read what they need from it before closing.
        return ProgressDialog;
    }
    static QString Percent(CWorkDlgII* d) { return d->percentText->text(); }

    CProgressDialogSink sink;
};

TEST_F(ProgressDialogTest, ColourCodeFollowsTheErrorState)
{
    // The index is the error state. States 1 and 2 share code 6, and states 6 to 8 give the same
    // code 8 as state 4.
    const uint8_t expected[] = {5, 6, 6, 7, 8, 9, 8, 8, 8};
    for (uint8_t e = 0; e < sizeof expected; ++e)
        EXPECT_EQ(ProgressColourCode(e), expected[e]) << int(e);
    // The top of the uint8_t range lands on 8 too, so a state beyond the table still gets a
    // colour.
    EXPECT_EQ(ProgressColourCode(255), 8);
}

TEST_F(ProgressDialogTest, PinMasksHoldAtTheTwentyFourMarkers)
{
    // Two pins make one marker, so the mask has pins / 2 low bits set: 8 pins give 4 bits (0xF),
    // 48 give 24. 200 pins would need 100 bits and stop at 24; zero and negative counts give an
    // empty mask.
    EXPECT_EQ(SocketPinMask(0), 0u);
    EXPECT_EQ(SocketPinMask(-4), 0u);
    EXPECT_EQ(SocketPinMask(8), 0xFu);
    EXPECT_EQ(SocketPinMask(16), 0xFFu);
    EXPECT_EQ(SocketPinMask(48), 0xFFFFFFu);
    EXPECT_EQ(SocketPinMask(200), 0xFFFFFFu);
}

TEST_F(ProgressDialogTest, PercentageFollowsTheScale)
{
    CWorkDlgII* d = Open(0, 1000, 10);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Program"));
    // The scale is units per percent: 1000 / 100 = 10.
    EXPECT_FLOAT_EQ(d->scale, 10.0f);
    EXPECT_EQ(d->step, 10);
    EXPECT_EQ(Percent(d), QStringLiteral("0%"));
    EXPECT_EQ(d->bar->minimum(), 0);
    EXPECT_EQ(d->bar->maximum(), 100);

    // 505 / 10 is 50.5 and is cut to 50, not rounded, while position keeps the exact 505.
    d->SetProgress(d->position + 505);
    EXPECT_EQ(Percent(d), QStringLiteral("50%"));
    EXPECT_EQ(d->bar->value(), 50);
    EXPECT_EQ(d->position, 505);

    // The same percentage draws nothing.
    d->percentText->setText(QStringLiteral("mark"));
    // 509 / 10 still cuts to 50, so the planted text survives; a redraw would have replaced it
    // with "50%".
    d->SetProgress(509);
    EXPECT_EQ(Percent(d), QStringLiteral("mark"));

    // Far past the total: 250000 / 10 is 25000 percent, held at 100 in the label, the bar and
    // lastPercent.
    d->SetProgress(250000);
    EXPECT_EQ(Percent(d), QStringLiteral("100%"));
    EXPECT_EQ(d->bar->value(), 100);
    EXPECT_EQ(d->lastPercent, 100);
}

TEST_F(ProgressDialogTest, TotalOfZeroOrBelowNeverDividesByZero)
{
    for (int64_t total : {int64_t{0}, int64_t{-5}, int64_t{50}}) {
        CWorkDlgII* d = Open(0, total);
        ASSERT_NE(d, nullptr);
        EXPECT_GT(d->scale, 0.0f) << total;
        d->SetProgress(7);
        // A total of 50 gives a scale of 0.5, so 7 / 0.5 is 14%. For 0 and -5 the scale acts as 1
        // and 7 reads as 7%.
        EXPECT_EQ(Percent(d), total == 50 ? QStringLiteral("14%") : QStringLiteral("7%")) << total;
        // At scale 0.5 the quotient is twice INT64_MAX, so the limit of 100 must hold without the
        // value wrapping to a negative one.
        d->SetProgress(INT64_MAX);
        EXPECT_EQ(Percent(d), QStringLiteral("100%"));
        d->SetProgress(-3);
        EXPECT_EQ(Percent(d), QStringLiteral("0%"));
        // Makes the next total start on a new dialog, free of the position and percentage left by
        // this one.
        CloseProgressDialog();
    }
}

TEST_F(ProgressDialogTest, SinkCreatesOnceAndRecaptions)
{
    SetProgressSink(&sink);
    SetProgressTotal(100, 1); // no dialog yet: nothing happens
    EXPECT_EQ(ProgressDialog, nullptr);
    ShowProgressMessage("Read", 16);
    CWorkDlgII* first = ProgressDialog;
    ASSERT_NE(first, nullptr);
    // A second message changes the caption of the open dialog and nothing about its socket: the 0
    // passed here does not replace the 16 pins it was created with.
    ShowProgressMessage("Verify", 0);
    EXPECT_EQ(ProgressDialog, first);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Verify"));
    EXPECT_EQ(first->socketPins, 16);
    CloseProgressDialog();
    EXPECT_EQ(ProgressDialog, nullptr);
}

TEST_F(ProgressDialogTest, CancelAsksToStopAndKeepsTheWindow)
{
    // Without and with pins, since the dialog takes a different form for each.
    for (uint16_t pins : {uint16_t{0}, uint16_t{8}}) {
        CWorkDlgII* d = Open(pins, 100);
        EXPECT_EQ(d->abortRequested, 0);
        // Child 2 is the Cancel button. It raises the flag for the operation to find and leaves
        // closing to CloseProgressDialog.
        Child<QPushButton>(*d, 2)->click();
        EXPECT_EQ(d->abortRequested, 1) << pins;
        EXPECT_TRUE(d->isVisible());
        // Cleared so that the next check proves the Escape path by itself. QDialog's own reject()
        // would hide the window, which must stay up until the operation has stopped.
        d->abortRequested = 0;
        d->reject(); // Esc
        EXPECT_EQ(d->abortRequested, 1);
        EXPECT_TRUE(d->isVisible());
        CloseProgressDialog();
    }
}

// The chunk-end calls of the operations, with and without an open dialog.
TEST_F(ProgressDialogTest, ChunkEndCallsWorkOnTheOpenDialog)
{
    SetProgressSink(&sink);
    AdvanceProgress(10); // no dialog: nothing happens, nothing is asked to stop
    RequestProgressAbort();
    EXPECT_EQ(ProgressShowsSocket(), 0);
    EXPECT_EQ(ProgressAbortRequested(), 0);

    theSystemState.errorState = 0; // passing: the socket dialog shows its percentage too
    for (uint16_t pins : {uint16_t{0}, uint16_t{16}}) {
        // The step of 100 differs from the 150 advanced below, which shows that AdvanceProgress
        // adds its argument: 3 * 150 = 450, and at scale 10 that is 45%.
        CWorkDlgII* d = Open(pins, 1000, 100);
        EXPECT_EQ(ProgressShowsSocket(), pins ? 1 : 0) << pins;
        for (int chunk = 0; chunk < 3; ++chunk)
            AdvanceProgress(150);
        EXPECT_EQ(d->position, 450) << pins;
        EXPECT_EQ(d->bar->value(), 45);
        EXPECT_EQ(Percent(d), QStringLiteral("45%"));
        // The last chunk may run past the total.
        AdvanceProgress(700);
        // 450 + 700 = 1150. The position is not limited to the total; the bar is.
        EXPECT_EQ(d->position, 1150);
        EXPECT_EQ(d->bar->value(), 100);

        EXPECT_EQ(ProgressAbortRequested(), 0);
        Child<QPushButton>(*d, 2)->click();
        EXPECT_EQ(ProgressAbortRequested(), 1) << pins;
        d->abortRequested = 0;
        RequestProgressAbort(); // Escape seen by the operation
        EXPECT_EQ(d->abortRequested, 1);
        EXPECT_TRUE(d->isVisible());
        CloseProgressDialog();
        // The flag was still 1 before closing, so a pending stop request goes away with its
        // dialog.
        EXPECT_EQ(ProgressShowsSocket(), 0);
        EXPECT_EQ(ProgressAbortRequested(), 0);
    }
}

TEST_F(ProgressDialogTest, WithoutPinsNoPictureNorCounters)
{
    // Not zero, so that the empty fields below mean the counters were left out.
    theSystemState.currentCount = 12;
    CWorkDlgII* d = Open(0, 100);
    EXPECT_FALSE(d->picture->isVisible());
    for (int id : {1033, 1035, 1037, 1038})
        EXPECT_TRUE(Child<QLineEdit>(*d, id)->text().isEmpty()) << id;
    EXPECT_EQ(theSystemState.progressDialogRect.right, 0);
}

TEST_F(ProgressDialogTest, WithPinsShowsCountersAndRecordsItsPlace)
{
    theSystemState.currentCount = 12;
    theSystemState.targetCount = 300;
    theSystemState.failureCount = 2;
    theSystemState.maxFailures = 9;
    CWorkDlgII* d = Open(16, 100);
    theSystemState.currentCount = 99; // the dialog keeps the values it opened with
    EXPECT_TRUE(d->picture->isVisible());
    EXPECT_EQ(Child<QLineEdit>(*d, 1033)->text(), QStringLiteral("12"));
    EXPECT_EQ(Child<QLineEdit>(*d, 1035)->text(), QStringLiteral("300"));
    EXPECT_EQ(Child<QLineEdit>(*d, 1037)->text(), QStringLiteral("2"));
    EXPECT_EQ(Child<QLineEdit>(*d, 1038)->text(), QStringLiteral("9"));
    // The 16 pins are split over both sides of the socket: 8 markers each, bits 0 to 7.
    EXPECT_EQ(d->picture->leftMask, 0xFFu);
    EXPECT_EQ(d->picture->rightMask, 0xFFu);
    QRect frame = d->frameGeometry();
    CloseProgressDialog();
    EXPECT_EQ(theSystemState.progressDialogRect.left, frame.left());
    // The recorded right and bottom are exclusive edges, left + width and top + height.
    // QRect::right() would be one less.
    EXPECT_EQ(theSystemState.progressDialogRect.right, frame.left() + frame.width());
    EXPECT_EQ(theSystemState.progressDialogRect.bottom, frame.top() + frame.height());
}

TEST_F(ProgressDialogTest, ColoursFollowTheErrorState)
{
    theSystemState.errorState = 0;
    CWorkDlgII* d = Open(16, 100);
    d->SetProgress(10);
    EXPECT_EQ(theSystemState.progressColourCode, 5);
    EXPECT_EQ(d->percentText->textColour, QColor(0, 128, 0));
    EXPECT_TRUE(d->percentText->isEnabled());
    EXPECT_EQ(d->picture->onColour, QColor(0, 128, 0));
    EXPECT_EQ(d->picture->offColour, QColor(Qt::white));
    EXPECT_EQ(d->picture->etched, 0);

    // A failure turns the text red and leaves its number; the bar still moves.
    theSystemState.errorState = 1;
    d->SetProgress(40);
    EXPECT_EQ(theSystemState.progressColourCode, 6);
    EXPECT_EQ(Percent(d), QStringLiteral("10%"));
    EXPECT_EQ(d->bar->value(), 40);
    EXPECT_EQ(d->percentText->textColour, QColor(255, 0, 0));
    EXPECT_EQ(d->picture->onColour, QColor(255, 0, 0));

    for (uint8_t e : {uint8_t{3}, uint8_t{4}, uint8_t{5}}) {
        theSystemState.errorState = e;
        // With a total of 100 one unit is one percent, so each round changes the percentage; an
        // unchanged one would draw nothing and keep the old colours.
        d->SetProgress(d->position + 1);
        EXPECT_FALSE(d->percentText->isEnabled()) << int(e);
        EXPECT_EQ(d->picture->etched, 1);
        EXPECT_EQ(d->picture->onColour, QColor(127, 127, 127));
        EXPECT_EQ(d->picture->etchOnColour, QColor(Qt::white));
    }
    // Left by the last round: state 5 maps to code 9.
    EXPECT_EQ(theSystemState.progressColourCode, 9);

    // Greying out is not final: back in state 0 the etched look goes and the number is updated
    // again.
    theSystemState.errorState = 0;
    d->SetProgress(90);
    EXPECT_EQ(d->picture->etched, 0);
    EXPECT_EQ(Percent(d), QStringLiteral("90%"));
}

TEST_F(ProgressDialogTest, PictureMarksThePinsInUse)
{
    theSystemState.errorState = 0;
    CWorkDlgII* d = Open(16, 100);
    d->SetProgress(1);
    QImage image = Render(*d->picture);
    // Asserted first because the pixel positions below depend on it: 24 rows, 4 pixels apart, from
    // y = 5 to y = 97.
    ASSERT_EQ(image.size(), QSize(33, 103));
    // Bit 0 is the bottom row (y = 5 + 4 * 23), bit 8 the ninth from the bottom.
    auto at = [&](int x, int bit) { return QColor(image.pixel(x, 5 + 4 * (23 - bit))); };
    // x = 5 lies in the left column and x = 25 in the right. Bit 7 (y = 69) is the last lit marker
    // for 16 pins and bit 8 (y = 65) the first unlit one.
    EXPECT_EQ(at(5, 0), QColor(0, 128, 0));
    EXPECT_EQ(at(25, 7), QColor(0, 128, 0));
    EXPECT_EQ(at(5, 8), QColor(Qt::white));
    EXPECT_EQ(at(25, 23), QColor(Qt::white));
}

} // namespace
