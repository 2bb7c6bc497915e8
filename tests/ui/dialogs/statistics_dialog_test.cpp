#include "ui/statistics_dialog.h"

#include "tests/ui/dialogs/dialog_test_support.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <functional>

using dlgtest::Child;

namespace {

// The edit fields in the order current count, target count, failure count, failure limit.
const int kIds[4] = {1033, 1035, 1037, 1038};

class StatisticsDialogTest : public dlgtest::DialogTest {
protected:
    // A dialog as RunStatisticsDialog builds it, shown so that its fields are filled.
    void Show(CSConfig& d, uint32_t current, uint32_t target, uint32_t failures, uint32_t maxFailures, int alarm = 0)
    {
        d.currentCount = current;
        d.targetCount = target;
        d.failureCount = failures;
        d.maxFailures = maxFailures;
        d.alarm = alarm;
        d.show();
    }
    static void Type(CSConfig& d, int id, const char* text)
    {
        Child<QLineEdit>(d, id)->setText(QString::fromLatin1(text));
    }
    static QString Field(CSConfig& d, int id) { return Child<QLineEdit>(d, id)->text(); }

    // Runs the modal dialog with `act` working on it once it is open.
    static int RunWith(StatisticsValues& values, std::function<void(CSConfig&)> act)
    {
        // Must be queued before the call below, which blocks until the dialog closes. The zero
        // timer fires once the dialog's own event loop runs, so `act` has to end by closing the
        // dialog or RunWith does not return.
        QTimer::singleShot(0, [act] {
            auto* d = qobject_cast<CSConfig*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            act(*d);
        });
        return RunStatisticsDialog(values);
    }

    // Collects the message boxes raised during a test, each as its kind and its text.
    dlgtest::Boxes boxes;
};

TEST_F(StatisticsDialogTest, FieldsShowTheValuesAndTheAlarm)
{
    CSConfig d;
    Show(d, 1, 2, 3, 4, 1);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Statistic Configuration"));
    EXPECT_EQ(Field(d, 1033), QStringLiteral("1"));
    EXPECT_EQ(Field(d, 1035), QStringLiteral("2"));
    EXPECT_EQ(Field(d, 1037), QStringLiteral("3"));
    EXPECT_EQ(Field(d, 1038), QStringLiteral("4"));
    EXPECT_TRUE(Child<QRadioButton>(d, 1025)->isChecked());
    // 1048 switches the alarm off and 1025 on; the member follows the click without any exchange.
    Child<QRadioButton>(d, 1048)->click();
    EXPECT_EQ(d.alarm, 0);
    Child<QRadioButton>(d, 1025)->click();
    EXPECT_EQ(d.alarm, 1);
}

TEST_F(StatisticsDialogTest, LimitIsAcceptedAndOneMoreIsRefused)
{
    CSConfig d;
    Show(d, 0, 0, 0, 0);
    for (int id : kIds)
        Type(d, id, "500000");
    EXPECT_TRUE(d.DoDataExchange(true));
    EXPECT_EQ(d.maxFailures, 500000u);
    EXPECT_TRUE(boxes.shown.empty());

    // Two fields are over the limit, yet one box appears: the exchange ends at the first refusal,
    // and OK then leaves the dialog open.
    Type(d, 1035, "500001");
    Type(d, 1038, "500001");
    Child<QPushButton>(d, 1)->click();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, ExchangeBox::Warning);
    EXPECT_EQ(boxes.shown[0].second, "Value must be in the range 0 to 500000.");
    EXPECT_TRUE(d.isVisible());
    EXPECT_NE(d.result(), QDialog::Accepted);
}

TEST_F(StatisticsDialogTest, WrongCharacterStopsTheExchange)
{
    CSConfig d;
    Show(d, 5, 6, 7, 8);
    Type(d, 1033, "12");
    Type(d, 1035, "12a"); // past the digits-only filter, as pasted text could be
    Type(d, 1037, "99");
    EXPECT_FALSE(d.DoDataExchange(true));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, ExchangeBox::CaptionedWarning);
    EXPECT_EQ(boxes.shown[0].second, "Invalid characters found: ");
    // Fields are stored one by one and nothing is rolled back: 12 stays although the exchange
    // failed, and the refused field keeps its old 6.
    EXPECT_EQ(d.currentCount, 12u);
    EXPECT_EQ(d.targetCount, 6u);
    EXPECT_EQ(d.failureCount, 7u); // fields after the refused one are not read
}

TEST_F(StatisticsDialogTest, ArrowsStopAtTheirOwnRange)
{
    CSConfig d;
    // The upper arrow limit of this field, 16959, is far below the 500000 that may be typed.
    Show(d, 16959, 5, 0, 0);
    auto* current = Child<CUpDown>(d, 1051);
    current->Step(1);
    EXPECT_EQ(Field(d, 1033), QStringLiteral("16959"));
    current->Step(-1);
    EXPECT_EQ(Field(d, 1033), QStringLiteral("16958"));
    Child<CUpDown>(d, 1052)->Step(1);
    EXPECT_EQ(Field(d, 1035), QStringLiteral("6"));
    Child<CUpDown>(d, 1053)->Step(-1);
    EXPECT_EQ(Field(d, 1037), QStringLiteral("0"));
}

TEST_F(StatisticsDialogTest, ResetRestoresTheMembers)
{
    CSConfig d;
    Show(d, 10, 200, 3, 5);
    Type(d, 1035, "777");
    Type(d, 1038, "9");
    // Reset zeroes the two running counts, and puts the target and failure limit back to the
    // members' values, discarding the typed 777 and 9.
    Child<QPushButton>(d, 1034)->click();
    EXPECT_EQ(Field(d, 1033), QStringLiteral("0"));
    EXPECT_EQ(Field(d, 1035), QStringLiteral("200"));
    EXPECT_EQ(Field(d, 1037), QStringLiteral("0"));
    EXPECT_EQ(Field(d, 1038), QStringLiteral("5"));
}

TEST_F(StatisticsDialogTest, OkCopiesBackAndCancelChangesNothing)
{
    StatisticsValues v{10, 1000, 2, 5, 0};
    int rc = RunWith(v, [](CSConfig& d) {
        Child<QRadioButton>(d, 1025)->click();
        Type(d, 1035, "2000");
        Child<QPushButton>(d, 2)->click();
    });
    // Cancel returns 0, and the alarm switched on inside the dialog does not reach the caller.
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(v.targetCount, 1000);
    EXPECT_EQ(v.statisticsEnabled, 0);

    rc = RunWith(v, [](CSConfig& d) {
        Child<QRadioButton>(d, 1025)->click();
        Type(d, 1035, "2000");
        // Reset turns the typed 2000 back into 1000 and both counts into 0; the 4 typed afterwards
        // stands, hence the mixed values expected below.
        Child<QPushButton>(d, 1034)->click();
        Type(d, 1037, "4");
        Child<QPushButton>(d, 1)->click();
    });
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(v.currentCount, 0);
    EXPECT_EQ(v.targetCount, 1000);
    EXPECT_EQ(v.failureCount, 4);
    EXPECT_EQ(v.maxFailures, 5);
    EXPECT_EQ(v.statisticsEnabled, 1);
}

} // namespace
