// Places a device in the programmer's 10-position socket: centres it, fills the pin map
// and the pin lists of the kernel tables and the two PinRoleMasks of the system state.
#pragma once
#include "devlib/wave_pin.h"

struct KernelTables;
struct PinRoleMaskPair;

// Socket offset of a device taking `socketPins` positions (0..10).
int SocketOffset(int socketPins);

// Places the pin code. A pin code that would leave the tables or the masks (more than 10
// socket positions, a group of more than 47 pins, a list number or logical pin outside
// the tables, a placed position of 96 or more) is refused with one log line before
// anything is written; returns 1 when placed.
int PlaceDevicePins(const TPinCode& code, KernelTables& tables, PinRoleMaskPair& masks);
// The same on the current kernel tables and theSystemState.PinRoleMasks.
int PlaceDevicePins(const TPinCode& code);
