// Kernel tables built in code for the engine tests, put in use for the interpreter.
#pragma once
#include "devlib/fam_code.h"
#include "devlib/kernel.h"
#include "engine/kernel_tables.h"

#include <cstring>
#include <memory>
#include <vector>

namespace enginetest {

// Builds blank kernel tables and keeps them in use for the interpreter from construction to
// destruction. The variables made by SetVar are owned by vars, while t.familyVariables holds plain
// pointers to them, so the two must live and die together. The destructor clears the global
// pointer whatever it points at by then, so two instances alive at once would disturb each other.
struct Tables {
    KernelTables t;
    std::vector<std::unique_ptr<TFamVar>> vars;

    explicit Tables(int bufVars = 8, int famVars = 4, int pinLists = 4, int pinMap = 4, int functions = 8)
    {
        t.bufferVariables.assign(bufVars, BufferVariable{});
        t.clearFlags.assign(bufVars, 1);
        t.familyVariables.assign(famVars, nullptr);
        t.pinLists.assign(pinLists, PinList{});
        t.pinMap.assign(pinMap, 0);
        t.functions.resize(functions);
        UseKernelTables(&t);
    }
    ~Tables() { UseKernelTables(nullptr); }
    Tables(const Tables&) = delete;
    Tables& operator=(const Tables&) = delete;

    uint8_t* Var(int n) { return t.bufferVariables[n].bytes; }
    void SetList(int n, std::vector<uint8_t> pins)
    {
        PinList& l = t.pinLists[n];
        // Clearing first leaves zeros behind a shorter list. Byte 0 is the pin count: pins {5, 7}
        // are stored as 2, 5, 7, 0.
        std::memset(l.bytes, 0, sizeof l.bytes);
        l.bytes[0] = static_cast<uint8_t>(pins.size());
        for (size_t i = 0; i < pins.size(); ++i)
            l.bytes[1 + i] = pins[i];
    }
    // A family variable at a slot: kind 0 voltage (raw mV), 1 timing, 2 constant.
    TFamVar& SetVar(int slot, int kind, int32_t raw, int16_t rangeMode = 0, int32_t unit = 0)
    {
        auto v = std::make_unique<TFamVar>();
        v->kind = kind;
        v->raw = raw;
        v->rangeMode = rangeMode;
        v->unit = unit;
        v->slot = static_cast<int16_t>(slot);
        TFamVar::ComputeValue(*v);
        // Taken before the move below empties v; the object itself stays at the same address.
        t.familyVariables[slot] = v.get();
        vars.push_back(std::move(v));
        return *vars.back();
    }
};

} // namespace enginetest
