// Checked access to the current kernel's run-time tables (the tables themselves belong
// to the kernel record: family variables by slot, 32-byte buffer variables with their
// clear flags, pin lists, the pin map and the kernel functions by number).
#pragma once
#include "devlib/kernel.h"

#include <cstdint>

class TBVarName;

constexpr int kBufferVariableBytes = 32;
constexpr int kPinListBytes = 48;

// The tables of the current kernel, or null while none exists. A tool or test that
// builds tables of its own may put them in use with UseKernelTables (null = back to the
// current kernel's).
KernelTables* CurrentKernelTables();
void UseKernelTables(KernelTables* tables, const TBVarName* names = nullptr);
// The "BVarName" record of the tables in use, or null.
const TBVarName* CurrentBufferVariableNames();

inline int BufVarCount(const KernelTables& t) { return static_cast<int>(t.bufferVariables.size()); }
inline int FamVarCount(const KernelTables& t) { return static_cast<int>(t.familyVariables.size()); }
inline int PinListCount(const KernelTables& t) { return static_cast<int>(t.pinLists.size()); }
inline int PinMapSize(const KernelTables& t) { return static_cast<int>(t.pinMap.size()); }
inline int FunctionCount(const KernelTables& t) { return static_cast<int>(t.functions.size()); }

// Null outside the tables (and for an empty family-variable slot).
BufferVariable* KernelVar(KernelTables& t, int n);
TFamVar* KernelFamVar(KernelTables& t, int slot);
PinList* KernelPinList(KernelTables& t, int n);
KernelFunction* KernelFunctionAt(KernelTables& t, int n);

// Never more pins than the list holds.
inline int PinListPinCount(const PinList& l) { return l.bytes[0] <= kMaxPinListPins ? l.bytes[0] : kMaxPinListPins; }

// Enters a family variable at its slot; 0 and nothing written outside the table.
int EnterFamilyVariable(KernelTables& t, int slot, TFamVar* var);
// Every buffer variable whose clear flag is non-zero becomes 32 zero bytes.
void ClearBufferVariables(KernelTables& t);
