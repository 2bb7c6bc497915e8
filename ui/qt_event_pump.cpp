#include "ui/qt_event_pump.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

#include <utility>

QtEventPump::QtEventPump()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

QtEventPump::~QtEventPump()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void QtEventPump::PumpOne()
{
    for (int key : std::as_const(releasedLate_))
        held_.remove(key);
    releasedLate_.clear();
    pressedInPass_.clear();
    inPass_ = true;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    inPass_ = false;
}

bool QtEventPump::EscapePressed() { return held_.contains(Qt::Key_Escape); }

void QtEventPump::ShowWaitCursor(bool shown)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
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
        held_.insert(key);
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
    case QEvent::ApplicationDeactivate:
        // The releases go to another application now.
        held_.clear();
        releasedLate_.clear();
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}
