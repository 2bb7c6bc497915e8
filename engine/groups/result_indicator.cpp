// The controller codes and the result indicator of an operation, and the result masks.
#include "engine/groups/result_indicator.h"

#include "core/system_state.h"
#include "engine/groups/device_group.h"
#include "engine/kernel_services.h"
#include "hardware/cspi25xx.h"
#include "platform/controller_codes.h"

int ControllerCode(uint8_t code) { return theProgrammer != nullptr && theProgrammer->SendControllerCommand(code) == 1; }

uint8_t IndicatorFor(uint8_t errorState, uint8_t old)
{
    const bool text = old >= LAMP_TextBlue;
    switch (errorState) {
    case ERR_None: return text ? LAMP_TextPass : LAMP_Pass;
    case ERR_Failure:
    case ERR_Failure2: return text ? LAMP_TextFail : LAMP_Fail;
    case ERR_Standby: return text ? LAMP_TextBlue : LAMP_Blue;
    case ERR_Aborted: return text ? LAMP_TextGrey : LAMP_Grey;
    default: return LAMP_Off;
    }
}

int ShowResultIndicator()
{
    const uint8_t s = theSystemState.indicatorState;
    return SetIndicatorIf(s == LAMP_Blue || s == LAMP_TextBlue, IND_Pass)
           && SetIndicatorIf(s == LAMP_Pass || s == LAMP_TextPass, IND_Pass)
           && SetIndicatorIf(s == LAMP_Fail || s == LAMP_TextFail, IND_Fail)
           && SetIndicatorIf(s == LAMP_Grey || s == LAMP_TextGrey, IND_Off) && SetIndicatorIf(s == LAMP_Off, IND_Off);
}

void SetOperationMasks()
{
    SystemState& ss = theSystemState;
    ss.passMask = ss.errorState == ERR_None ? 1 : 0;
    ss.failMask = ss.errorState == ERR_None ? 0x0E : 0x0F;
}

void MarkOperationFailed()
{
    SystemState& ss = theSystemState;
    if (ss.errorState == ERR_None || ss.errorState == ERR_Standby) {
        ss.errorState = ERR_Failure;
        ss.failMask |= 1;
        ss.passMask = static_cast<uint8_t>(~ss.failMask & 0x0F);
    }
    PublishOperationFlags();
}
