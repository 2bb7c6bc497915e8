// The status the insertion dialog shows while the insertion wait watches the socket
// (SystemState::insertionStatus), each with its text.
#pragma once
#include <cstdint>

enum InsertionStatus : uint8_t {
    INS_Disabled = 5,   // "Disabled"
    INS_Ready = 6,      // "Ready": a chip is seated
    INS_PoorPin = 7,    // "Poor Pin": some pins in contact
    INS_InsertPls = 8,  // "Insert Pls": the socket is empty
    INS_Standby = 9,    // "Standby"
    INS_PickUpPls = 10, // "PickUp Pls": the last chip is still seated
};
