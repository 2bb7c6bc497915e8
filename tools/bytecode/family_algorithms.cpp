// The sample library's seam: the kernel functions of each sample family file by kernel
// kind. Other kernel kinds keep the writer's placeholder rows.
#include "tools/family_algorithms.h"

#include "tools/bytecode/eeprom_family.h"
#include "tools/bytecode/spi25_family.h"
#include "tools/family_writer.h"

#include <memory>

namespace {

// The family of a kernel kind; false for a kind without one.
bool BuildFamily(int16_t kernelKind, qv::bc::BuiltFamily& f)
{
    switch (kernelKind) {
    case 0: f = qv::bc::BuildSpi25Family(); return true;
    case 100:
    case 110: f = qv::bc::BuildMicrowireFamily(); return true;
    case 200:
    case 210: f = qv::bc::BuildI2cFamily(); return true;
    case 300: f = qv::bc::BuildSpi25SecureFamily(); return true;
    case 400: f = qv::bc::BuildI2cIdPageFamily(); return true;
    default: return false;
    }
}

} // namespace

int FillFamilyAlgorithms(FamilyFileWriter& writer, int16_t kernelKind, TFamCode* const* codes, int codeCount)
{
    qv::bc::BuiltFamily f;
    if (!BuildFamily(kernelKind, f) || !f.error.empty())
        return 0;
    const qv::bc::Declarations& d = f.names;

    KernelHeader& h = writer.Header();
    if (h.pinMapSize < f.pinMapSize || h.pinListCount < f.pinListCount)
        return 0;
    h.familyVariableCount = static_cast<int16_t>(d.VariableCount());
    h.bufferVariableCount = static_cast<int16_t>(d.BufferCount());
    h.kernelFunctionCount = static_cast<int16_t>(d.FunctionCount());
    writer.SetVariableNames(d.VariableNames());
    writer.SetBufferVariableNames(d.BufferNames());
    // The shared names are already there with the same numbers; the rest are added.
    for (const auto& [name, value] : d.DefinedNames()) {
        const bool shared = (name.rfind("_BUF_", 0) == 0 && value < f.sharedBuffers)
                            || (name.rfind("_VAR_", 0) == 0 && value < f.sharedVariables);
        if (!shared && !writer.AddDefinedName(name, value))
            return 0;
    }

    for (const qv::bc::BuiltFunction& fn : f.functions) {
        const auto id = static_cast<uint16_t>(fn.number);
        if (!writer.AddWave(id, 0, fn.row))
            return 0;
        for (int c = 0; c < codeCount; ++c)
            codes[c]->waves.push_back({id, id, nullptr});
    }
    // This family's own variables follow the shared ones in every family code.
    for (int c = 0; c < codeCount; ++c) {
        TFamCode& code = *codes[c];
        for (const FamVarRecord& r : d.VariableRecords()) {
            if (r.slot < code.varRecords.size())
                continue;
            code.varRecords.push_back(r);
            code.vars.push_back(std::make_unique<TFamVar>());
        }
    }
    return 1;
}
