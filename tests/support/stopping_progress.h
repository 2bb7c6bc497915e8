// A progress sink that counts what a long job tells it and, when asked, plays the user
// pressing Cancel once the job has taken a given number of steps.
#pragma once
#include "core/messages.h"

#include <string>

namespace qvtest {

class StoppingProgress : public ProgressSink {
public:
    explicit StoppingProgress(int stopAfterSteps = -1) : stopAfter(stopAfterSteps) { SetProgressSink(this); }
    ~StoppingProgress() override { SetProgressSink(nullptr); }
    StoppingProgress(const StoppingProgress&) = delete;
    StoppingProgress& operator=(const StoppingProgress&) = delete;

    void ShowProgressMessage(const std::string& c, uint16_t) override
    {
        caption = c;
        open = true;
    }
    void SetProgressTotal(int64_t t, int) override { total = t; }
    // A stop request lasts until the dialog closes, as the real dialog's does.
    void CloseProgress() override { open = stopped = false; }
    void AdvanceProgress(int64_t n) override
    {
        advanced += n;
        ++steps;
        if (stopAfter >= 0 && steps >= stopAfter)
            stopped = true;
    }
    int AbortRequested() override { return open && stopped ? 1 : 0; }
    void RequestAbort() override { stopped = true; }

    int stopAfter;
    std::string caption;
    int64_t total = -1;
    int64_t advanced = 0;
    int steps = 0;
    bool open = false, stopped = false;
};

} // namespace qvtest
