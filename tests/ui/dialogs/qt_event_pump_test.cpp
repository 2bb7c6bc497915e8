// The Qt event pump: Escape followed from the key events, and the waiting events handed
// to Qt at a chunk end, so the progress dialog's Cancel and Escape reach it.
#include "ui/qt_event_pump.h"

#include "tests/ui/dialogs/dialog_test_support.h"
#include "ui/progress_dialog.h"

#include <QKeyEvent>
#include <QPushButton>

#include <functional>
#include <vector>

using dlgtest::Child;

namespace {

struct KeyStep {
    QEvent::Type type;
    int key;
    bool autoRepeat;
};

void Send(QWidget& target, const KeyStep& step)
{
    if (step.type == QEvent::KeyPress || step.type == QEvent::KeyRelease) {
        QKeyEvent event(step.type, step.key, Qt::NoModifier, QString(), step.autoRepeat);
        QCoreApplication::sendEvent(&target, &event);
    } else {
        QEvent event(step.type);
        QCoreApplication::sendEvent(&target, &event);
    }
}

class QtEventPumpTest : public dlgtest::DialogTest {
protected:
    void TearDown() override
    {
        CloseProgressDialog();
        SetProgressSink(nullptr);
        qv::SetEventPump(nullptr);
        dlgtest::DialogTest::TearDown();
    }
};

TEST_F(QtEventPumpTest, EscapeIsDownFromItsPressToItsRelease)
{
    const QEvent::Type press = QEvent::KeyPress, release = QEvent::KeyRelease;
    const int esc = Qt::Key_Escape, a = Qt::Key_A;
    struct Case {
        const char* name;
        std::vector<KeyStep> steps;
        bool down;
    };
    const Case cases[] = {
        {"nothing yet", {}, false},
        {"pressed", {{press, esc, false}}, true},
        {"released", {{press, esc, false}, {release, esc, false}}, false},
        {"held with auto-repeat", {{press, esc, false}, {release, esc, true}, {press, esc, true}}, true},
        {"another key", {{press, a, false}}, false},
        {"another key released", {{press, esc, false}, {press, a, false}, {release, a, false}}, true},
        {"application left", {{press, esc, false}, {QEvent::ApplicationDeactivate, 0, false}}, false},
        {"pressed again", {{press, esc, false}, {release, esc, false}, {press, esc, false}}, true},
    };
    QWidget target;
    for (const Case& c : cases) {
        QtEventPump pump;
        for (const KeyStep& step : c.steps)
            Send(target, step);
        EXPECT_EQ(pump.EscapePressed(), c.down) << c.name;
    }
}

TEST_F(QtEventPumpTest, TheInsertionWaitKeysAreDownWhileHeld)
{
    using Key = qv::EventPump::Key;
    const struct {
        Key key;
        int qtKey;
    } cases[] = {
        {Key::Escape, Qt::Key_Escape}, {Key::A, Qt::Key_A},         {Key::C, Qt::Key_C},     {Key::I, Qt::Key_I},
        {Key::Enter, Qt::Key_Return},  {Key::Enter, Qt::Key_Enter}, {Key::Tab, Qt::Key_Tab},
    };
    const Key all[] = {Key::Escape, Key::A, Key::C, Key::I, Key::Enter, Key::Tab};
    QWidget target;
    for (const auto& c : cases) {
        QtEventPump pump;
        Send(target, {QEvent::KeyPress, c.qtKey, false});
        for (Key k : all)
            EXPECT_EQ(pump.KeyDown(k), k == c.key) << c.qtKey << " " << int(k);
        Send(target, {QEvent::KeyRelease, c.qtKey, false});
        EXPECT_FALSE(pump.KeyDown(c.key)) << c.qtKey;
    }
}

// A key tapped between two passes arrives as a press and a release in the same pass: it
// reads as down until the next pass, so the operation polling after the pass sees it.
TEST_F(QtEventPumpTest, AKeyTappedWithinOnePassIsDownUntilTheNext)
{
    using Key = qv::EventPump::Key;
    const struct {
        Key key;
        int qtKey;
    } cases[] = {{Key::Escape, Qt::Key_Escape}, {Key::C, Qt::Key_C}, {Key::Enter, Qt::Key_Return}};
    QWidget target;
    for (const auto& c : cases) {
        QtEventPump pump;
        QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, c.qtKey, Qt::NoModifier));
        QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyRelease, c.qtKey, Qt::NoModifier));
        pump.PumpOne();
        EXPECT_TRUE(pump.KeyDown(c.key)) << c.qtKey;
        pump.PumpOne();
        EXPECT_FALSE(pump.KeyDown(c.key)) << c.qtKey;

        // Pressed in one pass and released in a later one: up at its release.
        QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, c.qtKey, Qt::NoModifier));
        pump.PumpOne();
        QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyRelease, c.qtKey, Qt::NoModifier));
        pump.PumpOne();
        EXPECT_FALSE(pump.KeyDown(c.key)) << c.qtKey;

        // Tapped twice in one pass, the second press held: still down after the next pass.
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease, QEvent::KeyPress})
            QCoreApplication::postEvent(&target, new QKeyEvent(type, c.qtKey, Qt::NoModifier));
        pump.PumpOne();
        pump.PumpOne();
        EXPECT_TRUE(pump.KeyDown(c.key)) << c.qtKey;
    }
}

// A press whose release is delivered elsewhere or never: the key is not held once the
// window that took the press has closed or lost the keyboard, nor after ClearKeys (which
// an operation calls as it starts and ends), so a later operation never sees it.
TEST_F(QtEventPumpTest, AKeyWhoseReleaseGoesElsewhereOrNeverIsNotHeld)
{
    struct Case {
        const char* name;
        bool tapped; // pressed and released within one pass
        std::function<void(QWidget& pressed, QWidget& other, QtEventPump& pump)> then;
    };
    const Case cases[] = {
        {"its window closed", false, [](QWidget& pressed, QWidget&, QtEventPump&) { pressed.hide(); }},
        {"another window took the keyboard", false,
         [](QWidget&, QWidget& other, QtEventPump&) {
             other.activateWindow();
             QCoreApplication::processEvents();
         }},
        {"never released", false, [](QWidget&, QWidget&, QtEventPump& pump) { pump.ClearKeys(); }},
        {"tapped in the last pass", true, [](QWidget&, QWidget&, QtEventPump& pump) { pump.ClearKeys(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget pressed, other;
        pressed.show();
        other.show();
        pressed.activateWindow();
        QCoreApplication::processEvents();
        QtEventPump pump;
        QCoreApplication::postEvent(&pressed, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        if (c.tapped)
            QCoreApplication::postEvent(&pressed, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
        pump.PumpOne();
        ASSERT_TRUE(pump.EscapePressed());
        c.then(pressed, other, pump);
        EXPECT_FALSE(pump.EscapePressed());
        // The release turning up later changes nothing.
        Send(other, {QEvent::KeyRelease, Qt::Key_Escape, false});
        EXPECT_FALSE(pump.EscapePressed());
    }

    // Held in a window that stays open with the keyboard, the key stays down.
    QWidget window;
    window.show();
    window.activateWindow();
    QCoreApplication::processEvents();
    QtEventPump pump;
    QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    pump.PumpOne();
    pump.PumpOne();
    EXPECT_TRUE(pump.EscapePressed());
}

TEST_F(QtEventPumpTest, ChunkEndHandsTheDialogItsWaitingEvents)
{
    QtEventPump pump;
    qv::SetEventPump(&pump);
    EXPECT_EQ(&qv::CurrentEventPump(), &pump);
    CProgressDialogSink sink;
    SetProgressSink(&sink);
    ShowProgressMessage("Program", 16);
    SetProgressTotal(100, 1);
    ASSERT_NE(ProgressDialog, nullptr);

    // Escape typed into the dialog waits until the operation pumps.
    QCoreApplication::postEvent(ProgressDialog, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    EXPECT_FALSE(qv::CurrentEventPump().EscapePressed());
    EXPECT_EQ(ProgressAbortRequested(), 0);
    qv::CurrentEventPump().PumpOne();
    EXPECT_TRUE(qv::CurrentEventPump().EscapePressed());
    EXPECT_EQ(ProgressAbortRequested(), 1);
    EXPECT_TRUE(ProgressDialog->isVisible());
    QCoreApplication::postEvent(ProgressDialog, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
    qv::CurrentEventPump().PumpOne();
    EXPECT_FALSE(qv::CurrentEventPump().EscapePressed());

    // A click on Cancel, likewise.
    ProgressDialog->abortRequested = 0;
    QMetaObject::invokeMethod(Child<QPushButton>(*ProgressDialog, 2), "click", Qt::QueuedConnection);
    EXPECT_EQ(ProgressAbortRequested(), 0);
    qv::CurrentEventPump().PumpOne();
    EXPECT_EQ(ProgressAbortRequested(), 1);

    // A pump with nothing waiting returns at once.
    qv::CurrentEventPump().PumpOne();
}

} // namespace
