// Loads a family built with the byte-code builder into kernel tables, as the device
// records' loader does: pin placement, family variables, then every row compiled.
#pragma once
#include "core/system_state.h"
#include "engine/bytecode_compiler.h"
#include "engine/pin_placement.h"
#include "engine_fixture.h"
#include "tools/bytecode/spi25_family.h"

namespace enginetest {

inline Tables* LoadFamily(const qv::bc::BuiltFamily& f)
{
    const qv::bc::Declarations& d = f.names;
    auto* k = new Tables(d.BufferCount(), d.VariableCount(), f.pinListCount, f.pinMapSize, d.FunctionCount());
    TPinCode pins;
    pins.pinCount = f.pinCount;
    pins.socketPins = f.socketPins;
    pins.groups = f.pinGroups;
    pins.map = f.pinMap;
    if (!PlaceDevicePins(pins, k->t, theSystemState.PinRoleMasks))
        return k;
    for (const FamVarRecord& r : d.VariableRecords()) {
        auto v = std::make_unique<TFamVar>();
        v->Decode(r);
        TFamVar::ComputeValue(*v);
        k->t.familyVariables[r.slot] = v.get();
        k->vars.push_back(std::move(v));
    }
    for (const qv::bc::BuiltFunction& fn : f.functions)
        CompileKernelFunction(k->t, fn.number, fn.row.data(), static_cast<uint32_t>(fn.row.size()), 0);
    return k;
}

inline int FunctionNumber(const qv::bc::BuiltFamily& f, const std::string& name)
{
    for (const auto& fn : f.functions)
        if (fn.name == name)
            return fn.number;
    return -1;
}

} // namespace enginetest
