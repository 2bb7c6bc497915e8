#include "engine/kernel_services.h"

#include "core/messages.h"
#include "core/system_state.h"
#include "devlib/name_records.h"
#include "engine/kernel_hardware.h"
#include "engine/kernel_tables.h"
#include "engine/rcode_ops.h"
#include "platform/clock.h"
#include "platform/controller_codes.h"

int ResetController()
{
    KernelHardware* h = CurrentKernelHardware();
    if (h == nullptr)
        return 0;
    if (!h->SendControllerCommand(CTRL_SupplyOff))
        return 0;
    return h->SendControllerCommand(CTRL_GroundOff) ? 1 : 0;
}

int SetIndicatorIf(uint8_t flag, uint8_t code)
{
    if ((flag & 1) == 0)
        return 1;
    KernelHardware* h = CurrentKernelHardware();
    return h != nullptr ? h->SetIndicator(code) : 0;
}

int PublishInactiveModules()
{
    SystemState& s = theSystemState;
    const uint8_t formerFail = s.failMask;
    // Bits 0 to 3 of passMask stay; higher bits stay only where failMask has them too. A passMask
    // of 0x05 then gives failMask 0x0A.
    s.passMask = static_cast<uint8_t>(s.passMask & (s.failMask | 0x0F));
    s.failMask = static_cast<uint8_t>(~s.passMask & 0x0F);
    // Skips the wait only when the former upper four bits were 0001: 0x1F >> 1 is 0x0F, while 0x0F
    // gives 0x07 and waits.
    if (((formerFail | 0x0F) >> 1) != 0x0F) {
        WaitStateDelay(1, 100);
    }
    return 1;
}

void WaitStateDelay(uint32_t ms, uint64_t pollMicros)
{
    SystemState& s = theSystemState;
    s.delayMs = ms;
    s.delayStart = GetTickCount();
    s.delayExpired = 0;
    // With <=, the tick difference must exceed delayMs, so even 0 ms waits for the next tick.
    while (GetTickCount() - s.delayStart <= s.delayMs)
        SleepMicros(pollMicros);
    s.delayExpired = 1;
}

void TraceInstruction(int op)
{
    if (RcodeInfo(op).trace == RcodeTrace::Traced)
        LogText(LOG_Trace, RcodeName(op));
}

std::string KernelVariableName(int n)
{
    const TBVarName* names = CurrentBufferVariableNames();
    const char* name = names != nullptr ? names->Name(n) : nullptr;
    return name != nullptr ? name : "";
}
