// The RCODE instructions on variables, flow, messages, configuration and the data buffer.
#include "engine/rcode_machine.h"

#include "core/system_state.h"
#include "devlib/le_bytes.h"
#include "engine/device_notes.h"
#include "engine/famvar_access.h"
#include "engine/rcode_interpreter.h"
#include "platform/clock.h"

#include <cstring>

namespace rcode {

namespace {

// The first word is the lowest: 0x1234, 0x0001, 0, 0 give 0x11234.
uint64_t Words64(const uint16_t* w)
{
    return w[0] | uint64_t(w[1]) << 16 | uint64_t(w[2]) << 32 | uint64_t(w[3]) << 48;
}

} // namespace

// Run has already set next_ to the following instruction, so only jumps touch it here. A handler
// that fails clears r_, usually through a helper that also logs, and Step then ends the run.
void Machine::DataStep(int op)
{
    switch (op) {
    case 1: {
        const uint8_t* a = Var(W(0) | uint32_t(W(1)) << 16);
        // The second variable is looked up only when the first exists, so a bad instruction logs
        // one line, not two. The other steps chain their lookups the same way.
        const uint8_t* b = a ? Var(W(3) | uint32_t(W(4)) << 16) : nullptr;
        // The 5 is the operand index of the jump word: two words name each variable and the
        // comparison code sits between them. In the constant form below, four words of constant
        // push it to 7.
        if (b != nullptr)
            Condition(GetLe64(a), GetLe64(b), 5);
        break;
    }
    case 2: {
        const uint8_t* a = Var(W(0) | uint32_t(W(1)) << 16);
        if (a != nullptr)
            Condition(GetLe64(a), Words64(&p_[ip_ + 4]), 7);
        break;
    }
    case 3:
        // The distance counts from the operand word, not from the opcode: with ip_ at 10, a
        // distance of -3 leads to word 8, and a distance of 1 to the next instruction at 12.
        next_ = ip_ + 1 + static_cast<int16_t>(W(0));
        break;
    case 4:
        // Ends this program only. r_ stays nonzero, so a program that called this one carries on
        // after its call.
        stop_ = true;
        break;
    case 5:
        // Execute has already counted the running program, so the outermost one sees depth 1. A
        // limit of 32 thus allows 32 programs in progress, the outermost included.
        if (budget_.depth >= CurrentKernelRunLimits().maxCallDepth) {
            Fail("calls nested too deep", W(0));
            break;
        }
        // The called function's result becomes this program's own, so a failure inside it stops
        // the caller too.
        r_ = RunFunction(t_, static_cast<int16_t>(W(0)), budget_);
        break;
    case 6: {
        uint8_t* v = Var(W(0));
        TFamVar* f = v ? Fvar(3) : nullptr;
        if (f == nullptr || !Span(B(1), B(2)))
            break;
        // The value has 32 bits; a fifth byte would need a shift by 32, which is undefined.
        if (B(2) > 4) {
            Fail("count above 4", B(2));
            break;
        }
        const uint32_t value = static_cast<uint32_t>(FamVarValue(*f));
        for (int i = 0; i < B(2); ++i)
            v[B(1) + i] = static_cast<uint8_t>(value >> (8 * i));
        break;
    }
    case 7: {
        uint8_t* v = Var(W(0));
        if (v == nullptr || !Span(B(1), B(2)))
            break;
        // The constant bytes are packed two to a word, low byte first: bytes 0 and 1 come from
        // operand word 3, byte 2 from the low half of word 4.
        for (int i = 0; i < B(2); ++i)
            v[B(1) + i] = static_cast<uint8_t>(i & 1 ? p_[ip_ + 4 + i / 2] >> 8 : p_[ip_ + 4 + i / 2]);
        break;
    }
    case 8: case 9: case 10: case 11: {
        // Which of destination offset, source offset and count come from variables.
        static const bool held[4][3] = {{true, true, true}, {true, false, false}, {false, true, false},
                                        {false, false, false}};
        const bool* h = held[op - 8];
        int d = 0, s = 0, n = 0;
        // The operand slots are the same in all four forms; only where the numbers come from
        // differs. The evaluation stops at the first missing variable, before anything is copied.
        if (Operand(1, h[0], d) && Operand(3, h[1], s) && Operand(4, h[2], n))
            ByteCopy(W(0), d, W(2), s, n);
        break;
    }
    case 12: {
        uint8_t* d = Var(W(1));
        const uint8_t* s = d ? Var(W(2)) : nullptr;
        if (s != nullptr && Span(0, B(3))) {
            uint8_t copy[kBufferVariableBytes];
            std::memcpy(copy, s, sizeof copy);
            Logic(B(0), d, copy, B(3));
        }
        break;
    }
    case 13: {
        uint8_t* d = Var(W(1));
        if (d == nullptr)
            break;
        // The constant fills four operand words, so Logic would read past c with a larger count.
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
    case 14: {
        const uint8_t* s = Var(W(2));
        if (s != nullptr)
            Arith(B(0), W(1), static_cast<int32_t>(GetLe32(s)));
        break;
    }
    case 15:
        Arith(B(0), W(1), static_cast<int32_t>(W(2) | uint32_t(W(3)) << 16));
        break;
    case 16: case 17: {
        uint8_t* v = Var(W(0));
        // Adding 0xFFFFFFFF subtracts one modulo 2^32: 5 becomes 4, and 0 wraps to 0xFFFFFFFF.
        if (v != nullptr)
            PutLe32(v, GetLe32(v) + (op == 16 ? 1u : 0xFFFFFFFFu));
        break;
    }
    case 18: {
        uint8_t* v = Var(W(0));
        if (v == nullptr)
            break;
        // Bit i comes from a shift of a 32-bit value, so i must stay below 32. The target position
        // needs no check because SetBit wraps it at 256.
        if (B(4) > 32) {
            Fail("bit count above 32", B(4));
            break;
        }
        const uint32_t value = W(2) | uint32_t(W(3)) << 16;
        for (int i = 0; i < B(4); ++i)
            SetBit(v, B(1) + i, (value >> i) & 1);
        break;
    }
    case 19: case 21: {
        uint8_t* v = Var(W(0));
        int bit = 0;
        if (v != nullptr && Operand(1, op == 19, bit))
            SetBit(v, bit, B(2) != 0);
        break;
    }
    case 20: case 22: {
        uint8_t* v = Var(W(0));
        int bit = 0;
        // Writes the one bit W(2) & 1 over the whole range. A range past the end wraps to the
        // start: from bit 250, a count of 10 sets 250 to 255 and then 0 to 3.
        if (v != nullptr && Operand(1, op == 20, bit))
            for (int i = 0; i < B(3); ++i)
                SetBit(v, bit + i, W(2) & 1);
        break;
    }
    case 23:
        Bits(W(0), B(1), W(2), B(3), 1);
        break;
    case 24:
        Bits(W(0), B(1), W(2), B(3), W(4));
        break;
    case 25: case 26: case 27: {
        // Which of destination bit and source bit come from variables; the count always does.
        static const bool held[3][2] = {{true, true}, {true, false}, {false, true}};
        const bool* h = held[op - 25];
        int d = 0, s = 0, n = 0;
        // The count is at most 255, since Held takes one byte, but source bit plus count can still
        // exceed 256, which Bits refuses.
        if (Operand(1, h[0], d) && Operand(3, h[1], s) && Held(4, n))
            Bits(W(0), d, W(2), s, n);
        break;
    }
    case 28: {
        uint8_t* v = Var(W(0));
        if (v == nullptr)
            break;
        const int n = B(1);
        // The loop overwrites bits that it still has to read, so it reads from a copy. With n = 8,
        // 0x01 becomes 0x80; bits from n upward keep their values.
        uint8_t old[kBufferVariableBytes];
        std::memcpy(old, v, sizeof old);
        for (int i = 0; i < n; ++i)
            SetBit(v, i, GetBit(old, n - 1 - i));
        break;
    }
    case 29:
        ShowVariable(B(0), B(1), B(2));
        break;
    case 30: {
        int s = 0;
        if (Held(2, s))
            ShowVariable(B(0), B(1), s);
        break;
    }
    case 31: {
        // The operator's time at the box does not count against the run's time budget.
        const uint32_t shown = GetTickCount();
        ShowInfo("Pause %d", static_cast<int>(W(0)));
        budget_.startTick += GetTickCount() - shown;
        break;
    }
    case 32:
        // The operation's end shows the message by this index; a bad index keeps none.
        if (W(0) >= kKernelMessageCount)
            LogMessage(4, "%s: message index %d above %d", RcodeName(op), W(0), kKernelMessageCount - 1);
        theSystemState.kernelMessageIndex = static_cast<int16_t>(W(0) < kKernelMessageCount ? W(0) : 0);
        break;
    case 33:
        if (W(0) >= kDeviceNoteCount)
            Fail("note index above 193", W(0));
        else
            LogText(static_cast<int16_t>(W(1)), DeviceNoteText(W(0)));
        break;
    case 34: case 36:
        Config(op == 34, W(0), static_cast<int16_t>(W(1)), W(2));
        break;
    case 35: case 37: {
        int index = 0;
        if (Held(1, index))
            Config(op == 35, W(0), index, W(2));
        break;
    }
    case 38: case 39:
        break;
    case 40: case 42: {
        const uint8_t* a = Var(W(0));
        // Here the device address is the low 64 bits of a variable; the two opcodes below carry it
        // in four operand words instead.
        if (a != nullptr)
            BufferTransfer(op == 40, GetLe64(a), W(1), static_cast<int16_t>(W(2)));
        break;
    }
    case 41: case 43:
        BufferTransfer(op == 41, Words64(&p_[ip_ + 1]), W(4), static_cast<int16_t>(W(5)));
        break;
    case 44: case 45: case 46: case 47: case 48: case 49:
        break;
    // Step sends everything outside the device range here, so this also catches opcode 0 and
    // opcodes above the last one.
    default:
        LogMessage(2, "Unknow runtime command reached ! (%d = 0x%x)", op, op);
        r_ = 0;
        break;
    }
}

} // namespace rcode
