// The RCODE instructions that drive the programmer, and the delays.
#include "engine/rcode_machine.h"

#include "engine/famvar_access.h"
#include "engine/kernel_services.h"
#include "engine/rcode_interpreter.h"
#include "platform/clock.h"
#include "platform/controller_codes.h"
#include "platform/events.h"

#include <algorithm>

namespace {
int operatorStop = 0;
bool stopHeld = false;
} // namespace

int KernelStoppedByOperator() { return operatorStop; }
void ClearKernelStop() { operatorStop = 0; }
void HoldKernelStop(bool held) { stopHeld = held; }

namespace qv::rcode {

// Sleeps whole milliseconds (at least 1) in slices, pumping the window between them; the
// run's time budget cuts a long delay short and fails the run, Escape stops it as the
// operator's stop (the progress dialog's stop request is set too).
void Machine::Delay(uint32_t us)
{
    constexpr uint32_t kSliceMs = 50;
    uint32_t left = us / 1000 < 1 ? 1 : us / 1000;
    const uint32_t budgetMs = CurrentKernelRunLimits().maxMilliseconds;
    while (left > 0) {
        const uint32_t spent = GetTickCount() - budget_.startTick;
        if (spent >= budgetMs) {
            LogMessage(LOG_Error, "Kernel function stopped: it ran longer than %u s", budgetMs / 1000);
            r_ = 0;
            return;
        }
        const uint32_t slice = std::min({left, kSliceMs, budgetMs - spent});
        Sleep(slice);
        left -= slice;
        if (left == 0)
            break;
        qv::EventPump& pump = qv::CurrentEventPump();
        pump.PumpOne();
        if (!operatorStop && !stopHeld && pump.EscapePressed()) {
            operatorStop = 1;
            RequestProgressAbort();
            LogMessage(LOG_Info, "Kernel function stopped: Escape pressed");
            r_ = 0;
            return;
        }
    }
    r_ = 1;
}

// Collects bytes for the programmer and sends them only when a byte arrives at a full buffer, so a
// buffer that has just become full still waits. `length` refers to the port's own counter, which
// is why the reset and the increment last beyond this call.
void Machine::Stage(uint8_t byte, bool asFlag)
{
    KernelHardware* h = Hw();
    if (h == nullptr)
        return;
    uint32_t& length = h->StageLength();
    if (length >= kStageCapacity) {
        const int written = h->SpiWrite(kStageCapacity, h->StageBuffer());
        length = 0;
        // The flag form reduces the write result to 1 or 0; the other form keeps the number as the
        // run's result. Either way, 0 ends the run, though the new byte is still stored.
        HardwareResult(asFlag ? (written != 0 ? 1 : 0) : written);
    }
    h->StageBuffer()[length++] = byte;
}

void Machine::DeviceStep(int op)
{
    switch (op) {
    case RCODE_ResetController:
        ResetController(); // its result is not used
        break;
    case RCODE_ControllerCmd:
    case RCODE_ControllerCmd2:
        if (KernelHardware* h = Hw())
            HardwareResult(h->SendControllerCommand(B(0)));
        break;
    case RCODE_SetPinDriver:
        if (KernelHardware* h = Hw())
            HardwareResult(h->SendControllerCommand(B(16) == 1 ? CTRL_GroundOn : CTRL_GroundOff));
        break;
    case RCODE_RampVcc: {
        TFamVar* from = Fvar(0);
        TFamVar* to = from ? Fvar(1) : nullptr;
        TFamVar* time = to ? Fvar(2) : nullptr;
        KernelHardware* h = time ? Hw() : nullptr;
        if (h != nullptr)
            HardwareResult(h->RampVcc(FamVarRaw(*from), FamVarRaw(*to), FamVarValue(*time)));
        break;
    }
    case RCODE_PowerUp:
    case RCODE_PowerDown: {
        TFamVar* level = Fvar(0);
        TFamVar* time = level ? Fvar(1) : nullptr;
        KernelHardware* h = time ? Hw() : nullptr;
        if (h != nullptr)
            HardwareResult(op == RCODE_PowerUp ? h->RampVcc(0, FamVarRaw(*level), FamVarValue(*time))
                                               : h->RampVcc(FamVarRaw(*level), 0, FamVarValue(*time)));
        break;
    }
    case RCODE_QueueByte:
    case RCODE_QueueByte2: Stage(B(0), op == RCODE_QueueByte2); break;
    case RCODE_SendByte:
    case RCODE_SendByte2:
        if (KernelHardware* h = Hw())
            HardwareResult(h->SpiSendCommand(B(0)));
        break;
    case RCODE_SendByteRead: {
        uint8_t* v = Var(W(2));
        KernelHardware* h = v && Span(0, W(1)) ? Hw() : nullptr;
        if (h != nullptr)
            HardwareResult(h->SpiSendCommandRead(B(0), W(1), v));
        break;
    }
    case RCODE_QueueBufByte:
    case RCODE_QueueBufByte2: {
        const uint8_t* v = Var(W(0));
        if (v != nullptr && Span(B(1), 1))
            Stage(v[B(1)], op == RCODE_QueueBufByte2);
        break;
    }
    case RCODE_SendBufByte:
    case RCODE_SendBufByte2: {
        const uint8_t* v = Var(W(0));
        KernelHardware* h = v && Span(B(1), 1) ? Hw() : nullptr;
        if (h != nullptr)
            HardwareResult(h->SpiSendCommand(v[B(1)]));
        break;
    }
    case RCODE_SendBufByteRead: {
        const uint8_t* v = Var(W(0));
        uint8_t* d = v && Span(B(1), 1) ? Var(W(3)) : nullptr;
        KernelHardware* h = d && Span(0, W(2)) ? Hw() : nullptr;
        if (h != nullptr)
            HardwareResult(h->SpiSendCommandRead(v[B(1)], W(2), d));
        break;
    }
    case RCODE_SetDacPins:
    case RCODE_SetCurrentLimit: break;
    case RCODE_DelayV:
        if (TFamVar* f = Fvar(0)) {
            const auto value = FamVarValue(*f);
            Delay(value < 0 ? 0 : static_cast<uint32_t>(value));
        }
        break;
    case RCODE_Delay: Delay(W(0) | uint32_t(W(1)) << 16); break;
    case RCODE_SetIndicator:
        if (KernelHardware* h = Hw())
            HardwareResult(h->SetIndicator(B(0)));
        break;
    case RCODE_SetPinMode: {
        const int position = B(0) >> 2;
        if (position >= 10) {
            Fail("pin mode outside the socket", position + 1);
            break;
        }
        if (KernelHardware* h = Hw())
            HardwareResult(h->SetPinMode(position + 1, B(0) & 3));
        break;
    }
    case RCODE_SetChipSelect:
        if (KernelHardware* h = Hw()) {
            h->SetChipSelect((B(0) >> 2) == 0 ? 1 : 0);
            r_ = 1;
        }
        break;
    default: break;
    }
}

} // namespace qv::rcode
