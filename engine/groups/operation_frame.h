// Pieces of the operation frame shared by the groups and the mass-production loop.
#pragma once
#include <cstdint>

class TProgramableDevGroup;

// Controller command `code` on the hardware link; 1 when it was acknowledged.
int ControllerCode(uint8_t code);
// The kernel message table's text for an index (indexes above 7 show the last text).
const char* KernelMessageText(int16_t index);
// The five indicator calls that show indicatorState; 1 when all succeeded.
int ShowResultIndicator();
// passMask and failMask from errorState: module 0 alone takes part.
void SetOperationMasks();
// Any failed call of an operation: errorState 1 (unless already a failure) and the
// flags published, so the indicator and the result line never show a pass.
void MarkOperationFailed();
// Waits until a chip is seated (and, first, the last one removed when asked); 1 to go on,
// 0 when the programmer could not be prepared or the wait could not run.
int WaitForInsertion(TProgramableDevGroup* group, const char* title, int requireRemoval, int showContacts);

// Progress of a running range: the bar moves by n, Escape on a socket dialog asks to
// stop, one waiting window event is handled, and operationAbort takes the stop request.
void ProgressChunkEnd(int64_t n);
// The end of a range: the dialog goes unless Program holds it.
void ProgressRangeEnd();
