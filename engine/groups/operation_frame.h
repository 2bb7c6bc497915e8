// Pieces of the operation frame shared by the groups and the mass-production loop.
#pragma once
#include "engine/groups/insertion_wait.h"
#include "engine/groups/result_indicator.h"

#include <cstdint>

// The kernel message table's text for an index (indexes above 7 show the last text).
const char* KernelMessageText(int16_t index);
// The verdict of an operation's end (EndOperation's `completed` line): not failed (the
// programmer set back and its indicator shown, `programmerOk`; no failure flag or state),
// not aborted, and module 0 passed.
bool RunFailed(int programmerOk);
bool RunCompleted(int programmerOk);

// Progress of a running range: the bar moves by n, Escape on a socket dialog asks to
// stop, one waiting window event is handled, and operationAbort takes the stop request.
void ProgressChunkEnd(int64_t n);
// The end of a range: the dialog goes unless Program holds it.
void ProgressRangeEnd();
