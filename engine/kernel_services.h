// Small operations of the kernel runner that the device-group base uses around
// operations, and the trace and name helpers of the interpreter.
#pragma once
#include <cstdint>
#include <string>

// Controller command 0x20 and, when that succeeded, 0x10; 1 when both succeeded.
int ResetController();
// When bit 0 of the flag is set, the result of SetIndicator(code); otherwise 1.
int SetIndicatorIf(uint8_t flag, uint8_t code);
// Marks every module that is not passing as failed and waits a little; always 1.
int PublishInactiveModules();
// Runs the system state's delay of `ms` ms (delayMs, delayStart, delayExpired), sleeping
// `pollMicros` between clock reads.
void WaitStateDelay(uint32_t ms, uint64_t pollMicros);

// Logs the trace name of the instructions that trace themselves (level 0).
void TraceInstruction(int op);
// The "BVarName" name of buffer variable n, empty when it has none.
std::string KernelVariableName(int n);
