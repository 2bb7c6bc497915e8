#include "engine/kernel_tables.h"

#include <cstring>

namespace {
KernelTables* tablesInUse = nullptr;
const TBVarName* namesInUse = nullptr;
} // namespace

static_assert(sizeof(BufferVariable) == kBufferVariableBytes);
static_assert(sizeof(PinList) == kPinListBytes);

KernelTables* CurrentKernelTables()
{
    if (tablesInUse != nullptr)
        return tablesInUse;
    TKernel* k = CurrentKernel();
    return k != nullptr ? &k->tables : nullptr;
}

void UseKernelTables(KernelTables* tables, const TBVarName* names)
{
    tablesInUse = tables;
    // Names are dropped along with the tables, so none outlive the override they describe.
    namesInUse = tables != nullptr ? names : nullptr;
}

const TBVarName* CurrentBufferVariableNames()
{
    // An override without names yields null instead of the kernel's names, which would describe
    // different tables.
    if (tablesInUse != nullptr)
        return namesInUse;
    TKernel* k = CurrentKernel();
    return k != nullptr ? k->BufferVariableNames() : nullptr;
}

BufferVariable* KernelVar(KernelTables& t, int n)
{
    return n >= 0 && n < BufVarCount(t) ? &t.bufferVariables[n] : nullptr;
}

TFamVar* KernelFamVar(KernelTables& t, int slot)
{
    return slot >= 0 && slot < FamVarCount(t) ? t.familyVariables[slot] : nullptr;
}

PinList* KernelPinList(KernelTables& t, int n) { return n >= 0 && n < PinListCount(t) ? &t.pinLists[n] : nullptr; }

KernelFunction* KernelFunctionAt(KernelTables& t, int n)
{
    return n >= 0 && n < FunctionCount(t) ? &t.functions[n] : nullptr;
}

int EnterFamilyVariable(KernelTables& t, int slot, TFamVar* var)
{
    if (slot < 0 || slot >= FamVarCount(t))
        return 0;
    // Replaces the slot's former pointer without freeing it; a null var empties the slot.
    t.familyVariables[slot] = var;
    return 1;
}

void ClearBufferVariables(KernelTables& t)
{
    for (size_t i = 0; i < t.bufferVariables.size(); ++i)
        if (t.clearFlags[i] != 0)
            std::memset(t.bufferVariables[i].bytes, 0, sizeof t.bufferVariables[i].bytes);
}
