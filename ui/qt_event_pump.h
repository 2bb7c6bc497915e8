// The event pump of the windowed program: a long operation on the user-interface thread
// hands Qt the events waiting at each chunk end (so the progress dialog repaints and its
// Cancel button works), and asks whether Escape (or a key of the insertion wait) is down.
// Qt has no asynchronous key-state query, so an application event filter follows the key
// presses and releases. A key pressed and released within one pass still reads as down
// until the next pass, as if the pass had taken only the press. A key counts as held only
// while the window that took its press is shown and keeps the keyboard: once it closes or
// the focus moves away (to another application too), its release may never come here.
#pragma once
#include "platform/events.h"

#include <QHash>
#include <QObject>
#include <QSet>

class QWindow;

class QtEventPump : public QObject, public qv::EventPump {
    Q_OBJECT
public:
    // Watches the keys of the application object (without one, nothing is watched).
    QtEventPump();
    ~QtEventPump() override;

    // One pass over the waiting events; never waits for more.
    void PumpOne() override;
    // True while Escape is held (as far as the events handed over so far tell).
    bool EscapePressed() override;
    // Likewise for the keys of the insertion wait; Enter is either Return key.
    bool KeyDown(Key key) override;
    // The override cursor of the application.
    void ShowWaitCursor(bool shown) override;
    void ClearKeys() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Forgets the keys whose press went to `window` (other: to any other window).
    void DropKeys(const QWindow* window, bool other);

    QHash<int, const QWindow*> held_; // each key held, with the window that took its press
    QSet<int> pressedInPass_;         // pressed during the pass that runs now
    QSet<int> releasedLate_;          // of those, released in it: up at the next pass
    bool inPass_ = false;
};
