// Message pumping and key state for long operations on the user-interface thread.
// The application installs a Qt pump; headless code and tests run with the default,
// which pumps nothing and reports no key pressed.
#pragma once

namespace qv {

class EventPump {
public:
    virtual ~EventPump() = default;
    // Handles at most one waiting window event.
    virtual void PumpOne() {}
    // True while the Escape key is held down.
    virtual bool EscapePressed() { return false; }
    // The keys the insertion wait reads on every pass; true while held down.
    enum class Key { Escape, A, C, I, Enter, Tab };
    virtual bool KeyDown(Key key) { return key == Key::Escape ? EscapePressed() : false; }
    // The application's wait cursor over a step that shows no progress; calls pair up.
    virtual void ShowWaitCursor(bool shown) { (void)shown; }
    // Forgets every key held, so an operation starts and ends with no key counted as down.
    virtual void ClearKeys() {}
};

EventPump& CurrentEventPump();
void SetEventPump(EventPump* pump); // nullptr restores the default; not owned

} // namespace qv
