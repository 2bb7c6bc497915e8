#include "engine/rcode_interpreter.h"

#include "app/core/messages.h"
#include "app/core/system_state.h"
#include "buffer/buffer.h"
#include "devlib/config_state.h"
#include "engine/device_notes.h"
#include "engine/famvar_access.h"
#include "engine/kernel_hardware.h"
#include "engine/kernel_load.h"
#include "engine/kernel_tables.h"
#include "engine/rcode_ops.h"
#include "engine/rcode_validator.h"
#include "engine/kernel_services.h"
#include "platform/clock.h"

#include <cstring>
#include <string>

namespace {

KernelRunLimits runLimits;
// Every program that runs kernel functions links this file: the load steps come with it.
const bool hooksInstalled = (InstallEngineKernelHooks(), true);
TBuffer* dataBuffer = nullptr;
uint32_t addressUnit = 1;

// One outermost run and the calls nested in it.
struct RunBudget {
    int depth = 0;
    uint64_t instructions = 0;
    uint32_t startTick = 0;
};

uint32_t Le32(const uint8_t* b)
{
    return b[0] | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

uint64_t Le64(const uint8_t* b)
{
    return Le32(b) | uint64_t(Le32(b + 4)) << 32;
}

void PutLe32(uint8_t* b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint64_t Words64(const uint16_t* w)
{
    return w[0] | uint64_t(w[1]) << 16 | uint64_t(w[2]) << 32 | uint64_t(w[3]) << 48;
}

bool GetBit(const uint8_t* v, int p)
{
    p &= 0xFF;
    return (v[p >> 3] >> (p & 7)) & 1;
}

void SetBit(uint8_t* v, int p, bool on)
{
    p &= 0xFF;
    if (on)
        v[p >> 3] |= static_cast<uint8_t>(1u << (p & 7));
    else
        v[p >> 3] &= static_cast<uint8_t>(~(1u << (p & 7)));
}

int SleepForMicros(uint32_t us)
{
    uint32_t ms = us / 1000;
    Sleep(ms < 1 ? 1 : ms);
    return 1;
}

int RunFunction(KernelTables& tables, int16_t n, RunBudget& budget);
int Execute(KernelTables& tables, const uint16_t* p, RunBudget& budget);

class Machine {
public:
    Machine(KernelTables& t, const uint16_t* p, RunBudget& b) : t_(t), p_(p), budget_(b) {}
    int Run();

private:
    uint16_t W(int i) const { return p_[ip_ + 1 + i]; }
    uint8_t B(int i) const { return static_cast<uint8_t>(W(i)); }

    // A guarded failure: R := 0 and one line.
    void Fail(const char* what, int value)
    {
        LogMessage(4, "%s: %s (%d)", RcodeName(p_[ip_]), what, value);
        r_ = 0;
    }
    void HardwareResult(int result)
    {
        r_ = result;
        if (result == 0)
            LogMessage(4, "%s: programmer operation failed", RcodeName(p_[ip_]));
    }
    uint8_t* Var(uint32_t n)
    {
        BufferVariable* v = KernelVar(t_, n > 0x7FFF ? -1 : static_cast<int>(n));
        if (v == nullptr) {
            Fail("variable outside the table", static_cast<int>(n));
            return nullptr;
        }
        return v->bytes;
    }
    bool Held(int i, int& value)
    {
        const uint8_t* v = Var(W(i));
        if (v == nullptr)
            return false;
        value = v[0];
        return true;
    }
    // An offset, bit position or count: operand byte i itself, or byte 0 of the variable
    // it names when `held`.
    bool Operand(int i, bool held, int& value)
    {
        value = B(i);
        return !held || Held(i, value);
    }
    TFamVar* Fvar(int i)
    {
        TFamVar* f = KernelFamVar(t_, W(i));
        if (f == nullptr)
            Fail("family variable missing", W(i));
        return f;
    }
    bool Span(int offset, int count)
    {
        if (offset < 0 || count < 0 || offset + count > kBufferVariableBytes) {
            Fail("bytes beyond the variable", offset + count);
            return false;
        }
        return true;
    }
    KernelHardware* Hw()
    {
        KernelHardware* h = CurrentKernelHardware();
        if (h == nullptr)
            Fail("no programmer link", 0);
        return h;
    }

    void Condition(uint64_t a, uint64_t b, int jumpWord);
    void ByteCopy(uint32_t dst, int dstOff, uint32_t src, int srcOff, int count);
    void Logic(int op, uint8_t* dst, const uint8_t* src, int n);
    void Arith(int op, uint32_t dst, int32_t b);
    void Bits(uint32_t dst, int dstBit, uint32_t src, int srcBit, int n);
    void Config(bool get, int kind, int index, uint32_t var);
    void BufferTransfer(bool read, uint64_t address, uint32_t var, int16_t count);
    void Stage(uint8_t byte, bool asFlag);
    void ShowVariable(int var, int count, int start);
    bool Step(int op);

    KernelTables& t_;
    const uint16_t* p_;
    RunBudget& budget_;
    uint32_t ip_ = 1;
    uint32_t next_ = 1;
    int r_ = 1;
    bool stop_ = false;
};

void Machine::Condition(uint64_t a, uint64_t b, int jumpWord)
{
    int valid = 1;
    const int truth = CompareValues(a, B(2), b, &valid);
    if (!valid) {
        Fail("remainder by zero", 0);
        return;
    }
    const uint32_t word = ip_ + 1 + jumpWord;
    next_ = truth ? word + 1 : word + static_cast<int16_t>(p_[word]);
}

void Machine::ByteCopy(uint32_t dst, int dstOff, uint32_t src, int srcOff, int count)
{
    uint8_t* d = Var(dst);
    const uint8_t* s = d ? Var(src) : nullptr;
    if (s == nullptr || !Span(dstOff, count) || !Span(srcOff, count))
        return;
    std::memmove(d + dstOff, s + srcOff, count);
}

void Machine::Logic(int op, uint8_t* dst, const uint8_t* src, int n)
{
    for (int i = 0; i < n; ++i) {
        switch (op) {
        case 1: dst[i] &= src[i]; break;
        case 2: dst[i] |= src[i]; break;
        case 3: dst[i] ^= src[i]; break;
        default: dst[i] = src[i]; break;
        }
    }
}

void Machine::Arith(int op, uint32_t dst, int32_t b)
{
    uint8_t* d = Var(dst);
    if (d == nullptr)
        return;
    const int32_t a = static_cast<int32_t>(Le32(d));
    uint32_t result = 0;
    switch (op) {
    case 0: result = uint32_t(a) + uint32_t(b); break;
    case 1: result = uint32_t(a) - uint32_t(b); break;
    case 2: result = uint32_t(int64_t(a) * int64_t(b)); break;
    case 3: case 4:
        if (b == 0 || (a == INT32_MIN && b == -1)) {
            Fail(b == 0 ? "division by zero" : "division overflow", a);
            return;
        }
        result = uint32_t(op == 3 ? a / b : a % b);
        break;
    default: return;
    }
    PutLe32(d, result);
}

void Machine::Bits(uint32_t dst, int dstBit, uint32_t src, int srcBit, int n)
{
    uint8_t* d = Var(dst);
    const uint8_t* s = d ? Var(src) : nullptr;
    if (s == nullptr)
        return;
    if (!MoveBits(n, s, srcBit, d, dstBit))
        Fail("bits beyond the variable", srcBit + n);
}

void Machine::Config(bool get, int kind, int index, uint32_t var)
{
    uint8_t* v = Var(var);
    if (v == nullptr)
        return;
    if (theConfigState == nullptr) {
        Fail("the device has no configuration", kind);
        return;
    }
    if (kind < 0 || kind > 2)
        return;
    if (index < 0 || index >= kConfigSlots) {
        Fail("configuration index outside 0..31", index);
        return;
    }
    ConfigState& c = *theConfigState;
    switch (kind) {
    case 0:
        if (get) PutLe32(v, c.optionChecked[index]);
        else c.optionChecked[index] = Le32(v);
        break;
    case 1:
        if (get) PutLe32(v, c.choices[index]);
        else c.choices[index] = static_cast<uint16_t>(v[0] | v[1] << 8);
        break;
    case 2:
        if (get) PutLe32(v, static_cast<uint32_t>(c.numbers[index]));
        else c.numbers[index] = static_cast<uint64_t>(int64_t(static_cast<int32_t>(Le32(v))));
        break;
    }
}

void Machine::BufferTransfer(bool read, uint64_t address, uint32_t var, int16_t count)
{
    uint8_t* v = Var(var);
    if (v == nullptr || !Span(0, count))
        return;
    if (dataBuffer == nullptr) {
        Fail("no data buffer attached", 0);
        return;
    }
    const uint64_t at = address * addressUnit;
    if (read)
        dataBuffer->Read(v, at, static_cast<uint32_t>(count));
    else
        dataBuffer->Write(v, at, static_cast<uint32_t>(count), 0);
}

void Machine::Stage(uint8_t byte, bool asFlag)
{
    KernelHardware* h = Hw();
    if (h == nullptr)
        return;
    uint32_t& length = h->StageLength();
    if (length >= kStageCapacity) {
        const int written = h->SpiWrite(kStageCapacity, h->StageBuffer());
        length = 0;
        HardwareResult(asFlag ? (written != 0 ? 1 : 0) : written);
    }
    h->StageBuffer()[length++] = byte;
}

void Machine::ShowVariable(int var, int count, int start)
{
    const uint8_t* v = Var(static_cast<uint32_t>(var));
    if (v == nullptr || !Span(start, count))
        return;
    std::string line = KernelVariableName(var);
    line += " : ";
    static const char hex[] = "0123456789abcdef";
    for (int i = start + count - 1; i >= start; --i) {
        line += hex[v[i] >> 4];
        line += hex[v[i] & 15];
        line += ' ';
    }
    LogText(1, line);
}

bool Machine::Step(int op)
{
    switch (op) {
    case 1: {
        const uint8_t* a = Var(W(0) | uint32_t(W(1)) << 16);
        const uint8_t* b = a ? Var(W(3) | uint32_t(W(4)) << 16) : nullptr;
        if (b != nullptr)
            Condition(Le64(a), Le64(b), 5);
        break;
    }
    case 2: {
        const uint8_t* a = Var(W(0) | uint32_t(W(1)) << 16);
        if (a != nullptr)
            Condition(Le64(a), Words64(&p_[ip_ + 4]), 7);
        break;
    }
    case 3:
        next_ = ip_ + 1 + static_cast<int16_t>(W(0));
        break;
    case 4:
        stop_ = true;
        break;
    case 5:
        if (budget_.depth >= runLimits.maxCallDepth) {
            Fail("calls nested too deep", W(0));
            break;
        }
        r_ = RunFunction(t_, static_cast<int16_t>(W(0)), budget_);
        break;
    case 6: {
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
    case 7: {
        uint8_t* v = Var(W(0));
        if (v == nullptr || !Span(B(1), B(2)))
            break;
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
            Arith(B(0), W(1), static_cast<int32_t>(Le32(s)));
        break;
    }
    case 15:
        Arith(B(0), W(1), static_cast<int32_t>(W(2) | uint32_t(W(3)) << 16));
        break;
    case 16: case 17: {
        uint8_t* v = Var(W(0));
        if (v != nullptr)
            PutLe32(v, Le32(v) + (op == 16 ? 1u : 0xFFFFFFFFu));
        break;
    }
    case 18: {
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
        if (Operand(1, h[0], d) && Operand(3, h[1], s) && Held(4, n))
            Bits(W(0), d, W(2), s, n);
        break;
    }
    case 28: {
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
        // The operation's end shows the message by this index: keep it inside the table.
        if (W(0) >= kKernelMessageCount)
            LogMessage(4, "%s: message index %d above %d", RcodeName(op), W(0), kKernelMessageCount - 1);
        theSystemState.kernelMessageIndex = static_cast<int16_t>(W(0) < kKernelMessageCount ? W(0) : kKernelMessageCount - 1);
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
        if (a != nullptr)
            BufferTransfer(op == 40, Le64(a), W(1), static_cast<int16_t>(W(2)));
        break;
    }
    case 41: case 43:
        BufferTransfer(op == 41, Words64(&p_[ip_ + 1]), W(4), static_cast<int16_t>(W(5)));
        break;
    case 44: case 45: case 46: case 47: case 48: case 49: case 53:
        break;
    case 50:
        ResetController(); // its result is not used
        break;
    case 51: case 70:
        if (KernelHardware* h = Hw())
            HardwareResult(h->SendControllerCommand(B(0)));
        break;
    case 52:
        if (KernelHardware* h = Hw())
            HardwareResult(h->SendControllerCommand(B(16) == 1 ? 0x11 : 0x10));
        break;
    case 54: {
        TFamVar* from = Fvar(0);
        TFamVar* to = from ? Fvar(1) : nullptr;
        TFamVar* time = to ? Fvar(2) : nullptr;
        KernelHardware* h = time ? Hw() : nullptr;
        if (h != nullptr)
            HardwareResult(h->RampVcc(FamVarRaw(*from), FamVarRaw(*to), FamVarValue(*time)));
        break;
    }
    case 55: case 56: {
        TFamVar* level = Fvar(0);
        TFamVar* time = level ? Fvar(1) : nullptr;
        KernelHardware* h = time ? Hw() : nullptr;
        if (h != nullptr)
            HardwareResult(op == 55 ? h->RampVcc(0, FamVarRaw(*level), FamVarValue(*time))
                                    : h->RampVcc(FamVarRaw(*level), 0, FamVarValue(*time)));
        break;
    }
    case 57: case 59:
        Stage(B(0), op == 59);
        break;
    case 58: case 60:
        if (KernelHardware* h = Hw())
            HardwareResult(h->SpiSendCommand(B(0)));
        break;
    case 61: {
        uint8_t* v = Var(W(2));
        KernelHardware* h = v && Span(0, W(1)) ? Hw() : nullptr;
        if (h != nullptr)
            HardwareResult(h->SpiSendCommandRead(B(0), W(1), v));
        break;
    }
    case 62: case 64: {
        const uint8_t* v = Var(W(0));
        if (v != nullptr && Span(B(1), 1))
            Stage(v[B(1)], op == 64);
        break;
    }
    case 63: case 65: {
        const uint8_t* v = Var(W(0));
        KernelHardware* h = v && Span(B(1), 1) ? Hw() : nullptr;
        if (h != nullptr)
            HardwareResult(h->SpiSendCommand(v[B(1)]));
        break;
    }
    case 66: {
        const uint8_t* v = Var(W(0));
        uint8_t* d = v && Span(B(1), 1) ? Var(W(3)) : nullptr;
        KernelHardware* h = d && Span(0, W(2)) ? Hw() : nullptr;
        if (h != nullptr)
            HardwareResult(h->SpiSendCommandRead(v[B(1)], W(2), d));
        break;
    }
    case 67:
        break;
    case 68:
        if (TFamVar* f = Fvar(0))
            r_ = SleepForMicros(static_cast<uint32_t>(FamVarValue(*f)));
        break;
    case 69:
        r_ = SleepForMicros(W(0) | uint32_t(W(1)) << 16);
        break;
    case 71:
        if (KernelHardware* h = Hw())
            HardwareResult(h->SetIndicator(B(0)));
        break;
    case 72: {
        const int position = B(0) >> 2;
        if (position >= 10) {
            Fail("pin mode outside the socket", position + 1);
            break;
        }
        if (KernelHardware* h = Hw())
            HardwareResult(h->SetPinMode(position + 1, B(0) & 3));
        break;
    }
    case 73:
        if (KernelHardware* h = Hw()) {
            h->SetChipSelect((B(0) >> 2) == 0 ? 1 : 0);
            r_ = 1;
        }
        break;
    default:
        LogMessage(2, "Unknow runtime command reached ! (%d = 0x%x)", op, op);
        r_ = 0;
        break;
    }
    return r_ != 0 && !stop_;
}

int Machine::Run()
{
    const uint32_t n = p_[0];
    while (ip_ <= n) {
        const int op = p_[ip_];
        if (++budget_.instructions > runLimits.maxInstructions) {
            LogMessage(4, "Kernel function stopped: more than %llu instructions",
                       static_cast<unsigned long long>(runLimits.maxInstructions));
            r_ = 0;
            break;
        }
        // The clock is read every few thousand instructions and before every delay, so a
        // loop that sleeps stops on time as well.
        const bool clockDue = (budget_.instructions & 0xFFF) == 0 || op == 68 || op == 69;
        if (clockDue && GetTickCount() - budget_.startTick > runLimits.maxMilliseconds) {
            LogMessage(4, "Kernel function stopped: it ran longer than %u s", runLimits.maxMilliseconds / 1000);
            r_ = 0;
            break;
        }
        TraceInstruction(op);
        next_ = ip_ + RcodeInstructionWords(p_, ip_, n + 1);
        if (!Step(op))
            break;
        ip_ = next_;
    }
    if (dataBuffer != nullptr)
        dataBuffer->Flush();
    return r_;
}

int Execute(KernelTables& tables, const uint16_t* p, RunBudget& budget)
{
    if (budget.depth == 0) {
        budget.instructions = 0;
        budget.startTick = GetTickCount();
    }
    ++budget.depth;
    const int r = Machine(tables, p, budget).Run();
    --budget.depth;
    return r;
}

int RunFunction(KernelTables& tables, int16_t n, RunBudget& budget)
{
    KernelFunction* f = KernelFunctionAt(tables, n);
    if (f == nullptr || f->program.empty()) {
        LogMessage(2, "Funtion not initialed yet !");
        return 0;
    }
    if (f->rawFlag != 0)
        return 1;
    return Execute(tables, f->program.data(), budget);
}

} // namespace

KernelRunLimits& CurrentKernelRunLimits()
{
    return runLimits;
}

void SetKernelDataBuffer(TBuffer* buffer, uint32_t unit)
{
    dataBuffer = buffer;
    addressUnit = unit;
}

TBuffer* KernelDataBuffer()
{
    return dataBuffer;
}

int RunKernelFunction(KernelTables& tables, int16_t n)
{
    RunBudget budget;
    return RunFunction(tables, n, budget);
}

int RunKernelFunction(int16_t n)
{
    KernelTables* t = CurrentKernelTables();
    if (t == nullptr) {
        LogMessage(2, "Funtion not initialed yet !");
        return 0;
    }
    return RunKernelFunction(*t, n);
}

int ExecuteRcode(KernelTables& tables, const uint16_t* program, size_t words)
{
    std::string why;
    if (!ValidateRcode(program, words, tables, why)) {
        LogMessage(4, "Kernel program refused: %s", why.c_str());
        return 0;
    }
    RunBudget budget;
    return Execute(tables, program, budget);
}

int ExecuteRcode(const uint16_t* program, size_t words)
{
    KernelTables* t = CurrentKernelTables();
    if (t == nullptr) {
        LogMessage(4, "Kernel program refused: no kernel tables");
        return 0;
    }
    return ExecuteRcode(*t, program, words);
}

int CompareValues(uint64_t a, int op, uint64_t b, int* valid)
{
    if (valid != nullptr)
        *valid = 1;
    switch (op) {
    case 0: return a == b;
    case 1: return a != b;
    case 2: return a < b;
    case 3: return a <= b;
    case 4: return a > b;
    case 5: return a >= b;
    case 6: return static_cast<uint32_t>(a & b) != 0;
    case 7: return static_cast<uint32_t>(a | b) != 0;
    case 8:
        if (b == 0) {
            if (valid != nullptr)
                *valid = 0;
            return 0;
        }
        return static_cast<uint32_t>(a % b) != 0;
    default: return 0;
    }
}

int MoveBits(int n, const uint8_t* source, int sourceBit, uint8_t* destination, int destinationBit)
{
    if (n < 0 || sourceBit < 0 || sourceBit + n > kBufferVariableBytes * 8)
        return 0;
    uint8_t copy[kBufferVariableBytes];
    std::memcpy(copy, source, sizeof copy);
    for (int i = 0; i < n; ++i)
        SetBit(destination, destinationBit + i, GetBit(copy, sourceBit + i));
    return 1;
}
