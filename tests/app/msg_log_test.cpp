/*
 * Tests the log pane through LogMessage, which reaches it by the global LogView, and owns the
 * QApplication that the widget tests share through TestApp(). A test that points LogView at a
 * local pane must leave it null afterwards.
 */
#include "app/msg_log.h"

#include "core/system_state.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QKeyEvent>
#include <QScrollBar>

namespace {

// One application object for the whole run, made before the first test and destroyed
// after the last (destroying it among the static destructors crashes Qt).
class QtAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // QApplication keeps references to argc and argv, so they are static and outlive this
        // call.
        static int argc = 1;
        static char arg0[] = "test_app";
        static char* argv[] = {arg0, nullptr};
        app = new QApplication(argc, argv);
    }
    void TearDown() override
    {
        delete app;
        app = nullptr;
    }
    QApplication* app = nullptr;
};

// Registered during static initialization, before the tests run. GoogleTest takes ownership of the
// environment, so nothing here deletes it.
QtAppEnvironment* const appEnvironment =
    static_cast<QtAppEnvironment*>(::testing::AddGlobalTestEnvironment(new QtAppEnvironment));

} // namespace

// Valid only between the environment's SetUp and TearDown; outside them the pointer is null.
QApplication& TestApp() { return *appEnvironment->app; }

namespace {

QApplication& App() { return TestApp(); }

TEST(CMsgLog, PrintsThroughLogViewAndFollowsTheNewestLine)
{
    App();
    CMsgLog log;
    log.resize(400, 120);
    log.show();
    LogView = &log;
    EXPECT_EQ(log.Book().LogPath(), std::string(theSystemState.dataDir) + "Message.log");
    EXPECT_TRUE(log.BoldFont().bold());
    EXPECT_FALSE(log.NormalFont().bold());
    // Which face is found depends on the fonts installed; the request is fixed pitch.
    EXPECT_TRUE(log.NormalFont().fixedPitch());
    EXPECT_EQ(log.TotalSize(), QSize(196 * log.CharSize().width(), 100 * log.CharSize().height()));

    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(LogMessage(2, "line %d", i), 1);
    EXPECT_EQ(log.Book().Lines().size(), 40u);
    int t = 40 * log.CharSize().height();
    int h = log.viewport()->height();
    // With rows of 15 pixels and a viewport of 100, 40 lines take 600 pixels and the position is
    // 500; Key Up then gives 485. The max covers text shorter than the viewport.
    EXPECT_EQ(log.verticalScrollBar()->value(), std::max(0, t - h));

    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(&log, &up);
    EXPECT_EQ(log.verticalScrollBar()->value(), std::max(0, t - h - log.CharSize().height()));
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QApplication::sendEvent(&log, &end);
    EXPECT_EQ(log.horizontalScrollBar()->value(), log.horizontalScrollBar()->maximum());

    QFile file(QString::fromStdString(log.Book().LogPath()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("line 0\r\nline 1\r\n"));
    LogView = nullptr;
}

TEST(CMsgLog, DestroyingThePaneClearsLogView)
{
    App();
    {
        CMsgLog log;
        LogView = &log;
    }
    EXPECT_EQ(LogView, nullptr);
    // With no pane to print to, LogMessage returns 0 instead of 1.
    EXPECT_EQ(LogMessage(1, "gone"), 0);
}

} // namespace
