// Runs RCODE kernel functions: word 0 holds N, words 1..N the instructions. The outcome of
// a run is one result flag, 1 success, 0 failure.
#pragma once
#include <cstddef>
#include <cstdint>

struct KernelTables;
class TBuffer;

// Texts of the kernel message table; RCODE_SetErrCode keeps its index below this.
constexpr int kKernelMessageCount = 8;

// Limits that keep a run from taking the user-interface thread for ever: nested calls,
// instructions executed and milliseconds spent by one outermost run.
struct KernelRunLimits {
    int maxCallDepth = 32;
    uint64_t maxInstructions = 200000000;
    uint32_t maxMilliseconds = 15 * 60 * 1000;
};
KernelRunLimits& CurrentKernelRunLimits();

// The operator's stop: Escape held during a kernel delay ends the run with R = 0 and is
// remembered until ClearKernelStop; while it is, Escape cuts no further delay, so the
// power-off that follows runs to its end. Each device operation clears it as it starts.
int KernelStoppedByOperator();
void ClearKernelStop();
// While held, Escape cuts no kernel delay at all (the power-off, which must run to its end
// whenever it is pressed).
void HoldKernelStop(bool held);

// The data buffer of the running operation and its bytes per device address (set by the
// memory device group); null while none is attached.
void SetKernelDataBuffer(TBuffer* buffer, uint32_t addressUnit);
TBuffer* KernelDataBuffer();

// Runs kernel function n of the current tables. A missing function logs "Funtion not
// initialed yet !" and gives 0; a data row gives 1 without running.
int RunKernelFunction(int16_t n);
int RunKernelFunction(KernelTables& tables, int16_t n);

// Runs one program of `words` words (word 0 = N) on the current tables; the program is
// checked first and a malformed one gives 0 with one log line.
int ExecuteRcode(const uint16_t* program, size_t words);
int ExecuteRcode(KernelTables& tables, const uint16_t* program, size_t words);

// The condition of RCODE_If / RCODE_IfConst. `valid` is cleared for op 8 with b = 0.
int CompareValues(uint64_t a, int op, uint64_t b, int* valid = nullptr);
// Copies n bits from a copy of the source (so both may be one variable); destination
// positions wrap at 256. 0 when the source range leaves the 256 bits.
int MoveBits(int n, const uint8_t* source, int sourceBit, uint8_t* destination, int destinationBit);
