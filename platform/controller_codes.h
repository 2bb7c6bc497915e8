// The programmer's controller: the code commands it takes (the operand of its code frame,
// platform/bridge/protocol.h) and the indicator codes of its status lamp. Shared by the
// hardware link, the simulated controller, the operation framing and the sample families'
// rows, which send the same codes from their kernel functions.
#pragma once
#include <cstdint>

// Code commands.
enum CtrlCode : uint8_t {
    CTRL_PullUpsOff = 0, // socket pull-ups
    CTRL_PullUpsOn = 1,
    CTRL_GroundOff = 16, // ground driver of P05
    CTRL_GroundOn = 17,
    CTRL_SupplyOff = 32, // switched supply VCC of P09
    CTRL_SupplyOn = 33,
    CTRL_ModeRun = 48,         // at the start and end of an operation, at power-up, after a contact scan
    CTRL_ModeScan = 49,        // before a contact scan, and while waiting for a chip
    CTRL_IndicatorPrefix = 69, // comes before the indicator states
};

// Indicator codes. 64..68 are the lamp's states, each sent as a code after
// CTRL_IndicatorPrefix; 69..71 show a contact result as one of the states 65..67 followed
// by IND_PatternEnd.
enum IndicatorCode : uint8_t {
    IND_Off = 64,
    IND_Pass = 65, // also before an operation runs and at the end of the lamp and self tests
    IND_Fail = 66,
    IND_Busy = 67,
    IND_PatternEnd = 68, // closes a contact result
    IND_AllPins = 69,    // every checked pin in contact
    IND_SomePins = 70,   // some pins in contact
    IND_NoPin = 71,      // no pin in contact
};

constexpr bool IsIndicatorState(uint8_t code) { return code >= IND_Off && code <= IND_PatternEnd; }
constexpr bool IsContactIndicator(uint8_t code) { return code >= IND_AllPins && code <= IND_NoPin; }

// The state a contact result shows before IND_PatternEnd.
constexpr uint8_t ContactIndicatorState(uint8_t code) { return static_cast<uint8_t>(code - IND_AllPins + IND_Pass); }
