// The RCODE instructions on variables, flow, messages, configuration and the data buffer.
#include "engine/rcode_machine.h"

#include "core/system_state.h"
#include "devlib/le_bytes.h"
#include "engine/device_notes.h"
#include "engine/famvar_access.h"
#include "engine/rcode_interpreter.h"
#include "platform/clock.h"

#include <cstring>

namespace qv::rcode {

namespace {

// The first word is the lowest: 0x1234, 0x0001, 0, 0 give 0x11234.
uint64_t Words64(const uint16_t* w)
{
    return w[0] | uint64_t(w[1]) << 16 | uint64_t(w[2]) << 32 | uint64_t(w[3]) << 48;
}

} // namespace

void Machine::DataStep(int op)
{
    switch (op) {
    case RCODE_If: {
        const uint8_t* a = Var(W(0) | uint32_t(W(1)) << 16);
        const uint8_t* b = a ? Var(W(3) | uint32_t(W(4)) << 16) : nullptr;
        if (b != nullptr)
            Condition(GetLe64(a), GetLe64(b), RcodeJumpWord(RCODE_If));
        break;
    }
    case RCODE_IfConst: {
        const uint8_t* a = Var(W(0) | uint32_t(W(1)) << 16);
        if (a != nullptr)
            Condition(GetLe64(a), Words64(&p_[ip_ + 4]), RcodeJumpWord(RCODE_IfConst));
        break;
    }
    case RCODE_Goto: next_ = ip_ + 1 + static_cast<int16_t>(W(0)); break;
    case RCODE_Return: stop_ = true; break;
    case RCODE_Call:
        if (budget_.depth >= CurrentKernelRunLimits().maxCallDepth) {
            Fail("calls nested too deep", W(0));
            break;
        }
        r_ = RunFunction(t_, static_cast<int16_t>(W(0)), budget_);
        break;
    case RCODE_GetVar: {
        uint8_t* v = Var(W(0));
        TFamVar* f = v ? Fvar(3) : nullptr;
        if (f == nullptr || !Span(B(1), B(2)))
            break;
        if (B(2) > 4) {
            Fail("count above 4", B(2));
            break;
        }
        const uint32_t value = static_cast<uint32_t>(FamVarValue(*f));
        for (int i = 0; i < B(2); ++i)
            v[B(1) + i] = static_cast<uint8_t>(value >> (8 * i));
        break;
    }
    case RCODE_SetBufByte: {
        uint8_t* v = Var(W(0));
        if (v == nullptr || !Span(B(1), B(2)))
            break;
        for (int i = 0; i < B(2); ++i)
            v[B(1) + i] = static_cast<uint8_t>(i & 1 ? p_[ip_ + 4 + i / 2] >> 8 : p_[ip_ + 4 + i / 2]);
        break;
    }
    case RCODE_MoveBufByteVar3:
    case RCODE_MoveBufByteT:
    case RCODE_MoveBufByteS:
    case RCODE_MoveBufByteFix: {
        // Which of destination offset, source offset and count come from variables.
        static const bool held[4][3] = {
            {true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
        const bool* h = held[op - RCODE_MoveBufByteVar3];
        int d = 0, s = 0, n = 0;
        if (Operand(1, h[0], d) && Operand(3, h[1], s) && Operand(4, h[2], n))
            ByteCopy(W(0), d, W(2), s, n);
        break;
    }
    case RCODE_LogicBuf: {
        uint8_t* d = Var(W(1));
        const uint8_t* s = d ? Var(W(2)) : nullptr;
        if (s != nullptr && Span(0, B(3))) {
            uint8_t copy[kBufferVariableBytes];
            std::memcpy(copy, s, sizeof copy);
            Logic(B(0), d, copy, B(3));
        }
        break;
    }
    case RCODE_LogicBufFix: {
        uint8_t* d = Var(W(1));
        if (d == nullptr)
            break;
        if (B(6) > 8) {
            Fail("count above 8", B(6));
            break;
        }
        uint8_t c[8];
        for (int i = 0; i < 4; ++i) {
            c[2 * i] = static_cast<uint8_t>(W(2 + i));
            c[2 * i + 1] = static_cast<uint8_t>(W(2 + i) >> 8);
        }
        Logic(B(0), d, c, B(6));
        break;
    }
    case RCODE_Arith: {
        const uint8_t* s = Var(W(2));
        if (s != nullptr)
            Arith(B(0), W(1), static_cast<int32_t>(GetLe32(s)));
        break;
    }
    case RCODE_ArithFix: Arith(B(0), W(1), static_cast<int32_t>(W(2) | uint32_t(W(3)) << 16)); break;
    case RCODE_Inc:
    case RCODE_Dec: {
        uint8_t* v = Var(W(0));
        if (v != nullptr)
            PutLe32(v, GetLe32(v) + (op == RCODE_Inc ? 1u : 0xFFFFFFFFu));
        break;
    }
    case RCODE_InitBufBit: {
        uint8_t* v = Var(W(0));
        if (v == nullptr)
            break;
        if (B(4) > 32) {
            Fail("bit count above 32", B(4));
            break;
        }
        const uint32_t value = W(2) | uint32_t(W(3)) << 16;
        for (int i = 0; i < B(4); ++i)
            SetBit(v, B(1) + i, (value >> i) & 1);
        break;
    }
    case RCODE_SetBufBit1:
    case RCODE_SetBufBitFix1: {
        uint8_t* v = Var(W(0));
        int bit = 0;
        if (v != nullptr && Operand(1, op == RCODE_SetBufBit1, bit))
            SetBit(v, bit, B(2) != 0);
        break;
    }
    case RCODE_SetBufBit:
    case RCODE_SetBufBitFix: {
        uint8_t* v = Var(W(0));
        int bit = 0;
        if (v != nullptr && Operand(1, op == RCODE_SetBufBit, bit))
            for (int i = 0; i < B(3); ++i)
                SetBit(v, bit + i, W(2) & 1);
        break;
    }
    case RCODE_MoveBufBit1: Bits(W(0), B(1), W(2), B(3), 1); break;
    case RCODE_MoveBufBitFix: Bits(W(0), B(1), W(2), B(3), W(4)); break;
    case RCODE_MoveBufBitVar3:
    case RCODE_MoveBufBitT:
    case RCODE_MoveBufBitS: {
        // Which of destination bit and source bit come from variables; the count always does.
        static const bool held[3][2] = {{true, true}, {true, false}, {false, true}};
        const bool* h = held[op - RCODE_MoveBufBitVar3];
        int d = 0, s = 0, n = 0;
        if (Operand(1, h[0], d) && Operand(3, h[1], s) && Held(4, n))
            Bits(W(0), d, W(2), s, n);
        break;
    }
    case RCODE_Reverse: {
        uint8_t* v = Var(W(0));
        if (v == nullptr)
            break;
        const int n = B(1);
        uint8_t old[kBufferVariableBytes];
        std::memcpy(old, v, sizeof old);
        for (int i = 0; i < n; ++i)
            SetBit(v, i, GetBit(old, n - 1 - i));
        break;
    }
    case RCODE_ShowBuf: ShowVariable(B(0), B(1), B(2)); break;
    case RCODE_ShowBufV: {
        int s = 0;
        if (Held(2, s))
            ShowVariable(B(0), B(1), s);
        break;
    }
    case RCODE_Pause: {
        // The operator's time at the box does not count against the run's time budget.
        const uint32_t shown = GetTickCount();
        ShowInfo("Pause %d", static_cast<int>(W(0)));
        budget_.startTick += GetTickCount() - shown;
        break;
    }
    case RCODE_SetErrCode:
        // The operation's end shows the message by this index; a bad index keeps none.
        if (W(0) >= kKernelMessageCount)
            LogMessage(LOG_Error, "%s: message index %d above %d", RcodeName(op), W(0), kKernelMessageCount - 1);
        theSystemState.kernelMessageIndex = static_cast<int16_t>(W(0) < kKernelMessageCount ? W(0) : 0);
        break;
    case RCODE_PrintMessage:
        if (W(0) >= kDeviceNoteCount)
            Fail("note index above 193", W(0));
        else
            LogText(static_cast<int16_t>(W(1)), DeviceNoteText(W(0)));
        break;
    case RCODE_GetConfig:
    case RCODE_SetConfig: Config(op == RCODE_GetConfig, W(0), static_cast<int16_t>(W(1)), W(2)); break;
    case RCODE_GetConfigV:
    case RCODE_SetConfigV: {
        int index = 0;
        if (Held(1, index))
            Config(op == RCODE_GetConfigV, W(0), index, W(2));
        break;
    }
    case RCODE_SetTimeOutTimerV:
    case RCODE_SetTimeOutTimer: break;
    case RCODE_ReadBufferV:
    case RCODE_WriteBufferV: {
        const uint8_t* a = Var(W(0));
        if (a != nullptr)
            BufferTransfer(op == RCODE_ReadBufferV, GetLe64(a), W(1), static_cast<int16_t>(W(2)));
        break;
    }
    case RCODE_ReadBuffer:
    case RCODE_WriteBuffer:
        BufferTransfer(op == RCODE_ReadBuffer, Words64(&p_[ip_ + 1]), W(4), static_cast<int16_t>(W(5)));
        break;
    case RCODE_PinSelect:
    case RCODE_PinSelectList:
    case RCODE_PinSelect3:
    case RCODE_PinSelect4:
    case RCODE_Reserved48:
    case RCODE_Reserved49: break;
    default:
        LogMessage(LOG_Status, "Unknow runtime command reached ! (%d = 0x%x)", op, op);
        r_ = 0;
        break;
    }
}

} // namespace qv::rcode
