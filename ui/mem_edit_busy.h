// CEditorBusy: a long buffer operation of the editor on the user-interface thread (a
// search, fill, copy or swap over many GiB). From its first pause on (about every 30 ms)
// the window gets its events through the event pump, the wait cursor shows and the
// dialog takes no input; with `escapeStops`, Escape stops the operation.
#pragma once
#include "buffer/buffer.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>

class CEditorBusy {
public:
    CEditorBusy(QWidget* dialog, bool escapeStops);
    ~CEditorBusy();
    CEditorBusy(const CEditorBusy&) = delete;
    CEditorBusy& operator=(const CEditorBusy&) = delete;

    // For the buffer operation: false stops it. `done` is kept for the report.
    BufferProgress Progress();
    uint64_t Done() const { return done_; }

private:
    bool Step(uint64_t done);

    QWidget* dialog_;
    bool escapeStops_;
    bool shown_ = false;
    uint64_t done_ = 0;
    uint64_t lastPump_;
    QPointer<QWidget> focus_;
};
