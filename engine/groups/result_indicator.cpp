// The controller codes and the result indicator of an operation, and the result masks.
#include "engine/groups/result_indicator.h"

#include "core/system_state.h"
#include "engine/groups/device_group.h"
#include "engine/kernel_services.h"
#include "hardware/cspi25xx.h"
#include "platform/controller_codes.h"

int ControllerCode(uint8_t code)
{
    return theProgrammer != nullptr && theProgrammer->SendControllerCommand(code) == 1;
}

uint8_t IndicatorFor(uint8_t errorState, uint8_t old)
{
    const bool text = old >= 4;
    switch (errorState) {
    case 0: return text ? 5 : 1;
    case 1:
    case 2: return text ? 6 : 2;
    case 3: return text ? 4 : 0;
    case 5: return text ? 7 : 3;
    default: return 8;
    }
}

int ShowResultIndicator()
{
    const uint8_t s = theSystemState.indicatorState;
    return SetIndicatorIf(s == 0 || s == 4, IND_Pass) && SetIndicatorIf(s == 1 || s == 5, IND_Pass)
           && SetIndicatorIf(s == 2 || s == 6, IND_Fail) && SetIndicatorIf(s == 3 || s == 7, IND_Off)
           && SetIndicatorIf(s == 8, IND_Off);
}

void SetOperationMasks()
{
    SystemState& ss = theSystemState;
    ss.passMask = ss.errorState == 0 ? 1 : 0;
    ss.failMask = ss.errorState == 0 ? 0x0E : 0x0F;
}

void MarkOperationFailed()
{
    SystemState& ss = theSystemState;
    if (ss.errorState == 0 || ss.errorState == 3) {
        ss.errorState = 1;
        ss.failMask |= 1;
        ss.passMask = static_cast<uint8_t>(~ss.failMask & 0x0F);
    }
    PublishOperationFlags();
}
