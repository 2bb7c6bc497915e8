/*
 * Tracks which keys are down by watching the events of the whole application, and lets a long
 * operation process waiting events in single passes. PumpOne brackets a pass with inPass_, and
 * eventFilter uses that to hold back the release of a key that was pressed in the same pass. Focus
 * changes, hidden windows and deactivation drop keys whose release may never be seen. The key
 * queries read held_ alone, so they are only as fresh as the last events processed.
 */
#include "ui/qt_event_pump.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

#include <utility>

QtEventPump::QtEventPump()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::focusWindowChanged, this, [this](QWindow* now) {
            if (now != nullptr)
                DropKeys(now, true);
            else
                ClearKeys();
        });
}

QtEventPump::~QtEventPump()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void QtEventPump::PumpOne()
{
    // Escape pressed and released in one pass stays in held_ until this loop of the next pass, so
    // a query between the two passes still finds it.
    for (int key : std::as_const(releasedLate_))
        held_.remove(key);
    releasedLate_.clear();
    pressedInPass_.clear();
    inPass_ = true;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    inPass_ = false;
}

namespace {

// The window a key or visibility event reaches: the window itself, or a widget's window.
const QWindow* WindowOf(QObject* watched)
{
    if (auto* window = qobject_cast<QWindow*>(watched))
        return window;
    if (watched->isWidgetType())
        return static_cast<QWidget*>(watched)->window()->windowHandle();
    return nullptr;
}

} // namespace

void QtEventPump::DropKeys(const QWindow* window, bool other)
{
    for (auto it = held_.begin(); it != held_.end();) {
        // With other false this drops the keys whose window matches, with other true those whose
        // window differs.
        if ((it.value() == window) != other) {
            releasedLate_.remove(it.key());
            it = held_.erase(it);
        } else {
            ++it;
        }
    }
}

void QtEventPump::ClearKeys()
{
    held_.clear();
    pressedInPass_.clear();
    releasedLate_.clear();
}

bool QtEventPump::EscapePressed() { return held_.contains(Qt::Key_Escape); }

void QtEventPump::ShowWaitCursor(bool shown)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    // Qt stacks override cursors, so each call with true needs one call with false.
    if (shown)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

bool QtEventPump::KeyDown(Key key)
{
    switch (key) {
    case Key::Escape: return EscapePressed();
    case Key::A: return held_.contains(Qt::Key_A);
    case Key::C: return held_.contains(Qt::Key_C);
    case Key::I: return held_.contains(Qt::Key_I);
    case Key::Enter: return held_.contains(Qt::Key_Return) || held_.contains(Qt::Key_Enter);
    case Key::Tab: return held_.contains(Qt::Key_Tab);
    }
    return false;
}

bool QtEventPump::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        // A key event that goes on to the parents passes here again, which changes nothing.
        const int key = static_cast<QKeyEvent*>(event)->key();
        held_.insert(key, WindowOf(watched));
        // A key pressed again after its release in the same pass is down once more, so the pending
        // removal is cancelled.
        releasedLate_.remove(key);
        if (inPass_)
            pressedInPass_.insert(key);
        break;
    }
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Auto-repeat sends a release before each repeated press: the key is still down.
        if (key->isAutoRepeat())
            break;
        if (inPass_ && pressedInPass_.contains(key->key()))
            releasedLate_.insert(key->key());
        else
            held_.remove(key->key());
        break;
    }
    case QEvent::Hide:
        // A window that closes takes the releases of the keys pressed into it along.
        if (const QWindow* window = WindowOf(watched);
            window != nullptr && (!watched->isWidgetType() || static_cast<QWidget*>(watched)->isWindow()))
            DropKeys(window, false);
        break;
    case QEvent::ApplicationDeactivate:
        // The releases go to another application now.
        ClearKeys();
        break;
    default: break;
    }
    // The base filter returns false, so watched events go on to their receivers.
    return QObject::eventFilter(watched, event);
}
