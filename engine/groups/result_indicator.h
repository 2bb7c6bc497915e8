// The programmer's controller codes and its result indicator, as the operation frame and
// the insertion wait drive them, and the result masks behind the indicator.
#pragma once
#include <cstdint>

// Controller command `code` on the hardware link; 1 when it was acknowledged.
int ControllerCode(uint8_t code);
// The indicator state that shows errorState, from the old one (4 and above: with text).
uint8_t IndicatorFor(uint8_t errorState, uint8_t old);
// The five indicator calls that show indicatorState; 1 when all succeeded.
int ShowResultIndicator();
// passMask and failMask from errorState: module 0 alone takes part.
void SetOperationMasks();
// Any failed call of an operation: errorState 1 (unless already a failure) and the
// flags published, so the indicator and the result line never show a pass.
void MarkOperationFailed();
