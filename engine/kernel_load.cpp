/*
 * Adapts pin placement and byte-code compilation to the hook signatures device loading expects,
 * and installs both in one call.
 */
#include "engine/kernel_load.h"

#include "core/system_state.h"
#include "devlib/kernel.h"
#include "engine/bytecode_compiler.h"
#include "engine/pin_placement.h"

namespace {

int PlacePins(TKernel& kernel, const TPinCode& pins)
{
    // Besides this kernel's tables, placement is handed PinRoleMasks from the system state, which
    // belongs to no single kernel.
    return PlaceDevicePins(pins, kernel.tables, theSystemState.PinRoleMasks);
}

// A refused row leaves its function absent; the device itself still loads.
int Compile(TKernel& kernel, int16_t number, const uint8_t* row, uint32_t length, uint16_t rawFlag)
{
    CompileKernelFunction(kernel.tables, number, row, length, rawFlag);
    return 1;
}

} // namespace

void InstallEngineKernelHooks()
{
    KernelLoadHooks hooks;
    hooks.placeDevicePins = PlacePins;
    hooks.compileKernelFunction = Compile;
    InstallKernelLoadHooks(hooks);
}
