// The result state of an operation: what the run found (SystemState::errorState) and the
// result indicator that shows it (SystemState::indicatorState), drawn in the device view and
// sent to the programmer's lamp.
#pragma once
#include <cstdint>

enum ErrorState : uint8_t {
    ERR_None = 0,       // no error
    ERR_Failure = 1,    // a step found a failure (compare, module, ID)
    ERR_Failure2 = 2,   // counted like ERR_Failure
    ERR_Standby = 3,    // no operation has run: shown as the blue indicator
    ERR_NotStarted = 4, // not started: the indicator is off
    ERR_Aborted = 5,    // aborted by the operator
};

// 0..3 are shown as a background colour, 4..7 the same colours as text colour.
enum IndicatorState : uint8_t {
    LAMP_Blue = 0,
    LAMP_Pass = 1, // green
    LAMP_Fail = 2, // red
    LAMP_Grey = 3,
    LAMP_TextBlue = 4,
    LAMP_TextPass = 5,
    LAMP_TextFail = 6,
    LAMP_TextGrey = 7,
    LAMP_Off = 8,
};

constexpr bool IsFailureState(uint8_t errorState) { return errorState == ERR_Failure || errorState == ERR_Failure2; }
