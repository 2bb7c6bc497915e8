// Marks the main frame busy while a call that pumps the window's events runs (a device
// operation, a project read or write): the commands and closing are locked out until it
// returns. Nested, the outer one keeps the frame busy.
#pragma once
#include "app/main_frame.h"

class RunningOperation {
public:
    explicit RunningOperation(CMainFrame* frame) : frame_(frame)
    {
        if (frame_) {
            wasRunning_ = frame_->OperationRunning();
            frame_->SetOperationRunning(true);
        }
    }
    ~RunningOperation()
    {
        if (frame_)
            frame_->SetOperationRunning(wasRunning_);
    }
    RunningOperation(const RunningOperation&) = delete;
    RunningOperation& operator=(const RunningOperation&) = delete;

private:
    CMainFrame* frame_;
    bool wasRunning_ = false;
};
