#include "engine/rcode_interpreter.h"

#include "core/messages.h"
#include "core/system_state.h"
#include "buffer/buffer.h"
#include "devlib/config_state.h"
#include "devlib/le_bytes.h"
#include "engine/device_notes.h"
#include "engine/famvar_access.h"
#include "engine/kernel_hardware.h"
#include "engine/kernel_load.h"
#include "engine/kernel_tables.h"
#include "engine/rcode_machine.h"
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
// Not owned here: whoever attaches a buffer must detach it with null before destroying it, because
// the end of each run flushes it.
TBuffer* dataBuffer = nullptr;
uint32_t addressUnit = 1;

} // namespace

namespace qv::rcode {

void Machine::Condition(uint64_t a, uint64_t b, int jumpWord)
{
    int valid = 1;
    const int truth = CompareValues(a, B(2), b, &valid);
    if (!valid) {
        Fail("remainder by zero", 0);
        return;
    }
    // `word` is the index of the jump operand. With ip_ at 10 and jumpWord 5 it is 16: a true
    // condition goes on at 17, a false one with distance 4 jumps to 20.
    const uint32_t word = ip_ + 1 + jumpWord;
    next_ = truth ? word + 1 : word + static_cast<int16_t>(p_[word]);
}

void Machine::ByteCopy(uint32_t dst, int dstOff, uint32_t src, int srcOff, int count)
{
    uint8_t* d = Var(dst);
    const uint8_t* s = d ? Var(src) : nullptr;
    if (s == nullptr || !Span(dstOff, count) || !Span(srcOff, count))
        return;
    // Source and destination may be overlapping parts of one variable, which memcpy does not
    // allow.
    std::memmove(d + dstOff, s + srcOff, count);
}

void Machine::Logic(int op, uint8_t* dst, const uint8_t* src, int n)
{
    for (int i = 0; i < n; ++i) {
        switch (op) {
        case 1: dst[i] &= src[i]; break;
        case 2: dst[i] |= src[i]; break;
        case 3: dst[i] ^= src[i]; break;
        // An operation code other than 1 to 3 is a plain copy.
        default: dst[i] = src[i]; break;
        }
    }
}

void Machine::Arith(int op, uint32_t dst, int32_t b)
{
    uint8_t* d = Var(dst);
    if (d == nullptr)
        return;
    const int32_t a = static_cast<int32_t>(GetLe32(d));
    uint32_t result = 0;
    switch (op) {
    case 0: result = uint32_t(a) + uint32_t(b); break;
    case 1: result = uint32_t(a) - uint32_t(b); break;
    case 2: result = uint32_t(int64_t(a) * int64_t(b)); break;
    case 3:
    case 4:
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
    // Only the source range can be refused, as destination positions wrap.
    if (!MoveBits(n, s, srcBit, d, dstBit))
        Fail("bits beyond the variable", srcBit + n);
}

void Machine::Config(bool get, int kind, int index, uint32_t var)
{
    uint8_t* v = Var(var);
    if (v == nullptr)
        return;
    if (theConfigState == nullptr)
        return; // a device without a configuration: nothing to move
    if (kind < 0 || kind > 2)
        return;
    if (index < 0 || index >= kConfigSlots) {
        Fail("configuration index outside 0..31", index);
        return;
    }
    ConfigState& c = *theConfigState;
    switch (kind) {
    case 0:
        if (get)
            PutLe32(v, c.optionChecked[index]);
        else
            c.optionChecked[index] = GetLe32(v);
        break;
    case 1:
        if (get)
            PutLe32(v, c.choices[index]);
        else
            c.choices[index] = GetLe16(v);
        break;
    case 2:
        if (get)
            PutLe32(v, static_cast<uint32_t>(c.numbers[index]));
        else
            c.numbers[index] = static_cast<uint64_t>(int64_t(static_cast<int32_t>(GetLe32(v))));
        break;
    }
}

void Machine::BufferTransfer(bool read, uint64_t address, uint32_t var, int16_t count)
{
    uint8_t* v = Var(var);
    // The count is signed, and Span refuses a negative one, so the casts to unsigned below cannot
    // produce a huge length.
    if (v == nullptr || !Span(0, count))
        return;
    if (dataBuffer == nullptr)
        return; // nothing to move while no data buffer is attached
    // Converts a device address to a byte offset: address 0x100 with two bytes per address is byte
    // 0x200.
    const uint64_t at = address * addressUnit;
    if (read)
        dataBuffer->Read(v, at, static_cast<uint32_t>(count));
    else
        dataBuffer->Write(v, at, static_cast<uint32_t>(count), 0);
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
    LogText(LOG_Info, line);
}

bool Machine::Step(int op)
{
    if (op >= RCODE_ResetController && op <= kRcodeLastOp)
        DeviceStep(op);
    else
        DataStep(op);
    return r_ != 0 && !stop_;
}

int Machine::Run()
{
    const uint32_t n = p_[0];
    while (ip_ <= n) {
        const int op = p_[ip_];
        if (++budget_.instructions > runLimits.maxInstructions) {
            LogMessage(LOG_Error, "Kernel function stopped: more than %llu instructions",
                       static_cast<unsigned long long>(runLimits.maxInstructions));
            r_ = 0;
            break;
        }
        // The clock is read every few thousand instructions and before every delay, so a
        // loop that sleeps stops on time as well.
        const bool clockDue = (budget_.instructions & 0xFFF) == 0 || op == RCODE_DelayV || op == RCODE_Delay;
        if (clockDue && GetTickCount() - budget_.startTick > runLimits.maxMilliseconds) {
            LogMessage(LOG_Error, "Kernel function stopped: it ran longer than %u s", runLimits.maxMilliseconds / 1000);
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

namespace {

int Execute(KernelTables& tables, const uint16_t* p, RunBudget& budget)
{
    // Only the outermost run starts the counters; resetting them in a nested call would let a
    // program that keeps calling escape the limits.
    if (budget.depth == 0) {
        budget.instructions = 0;
        budget.startTick = GetTickCount();
    }
    ++budget.depth;
    const int r = Machine(tables, p, budget).Run();
    --budget.depth;
    return r;
}

} // namespace

int RunFunction(KernelTables& tables, int16_t n, RunBudget& budget)
{
    KernelFunction* f = KernelFunctionAt(tables, n);
    if (f == nullptr || f->program.empty()) {
        LogMessage(LOG_Status, "Funtion not initialed yet !");
        return 0;
    }
    if (f->rawFlag != 0)
        return 1;
    return Execute(tables, f->program.data(), budget);
}

} // namespace qv::rcode

using qv::rcode::Execute;
using qv::rcode::GetBit;
using qv::rcode::RunBudget;
using qv::rcode::RunFunction;
using qv::rcode::SetBit;

KernelRunLimits& CurrentKernelRunLimits() { return runLimits; }

void SetKernelDataBuffer(TBuffer* buffer, uint32_t unit)
{
    dataBuffer = buffer;
    addressUnit = unit;
}

TBuffer* KernelDataBuffer() { return dataBuffer; }

int RunKernelFunction(KernelTables& tables, int16_t n)
{
    // A new budget has depth 0, which makes this an outermost run with its own limits.
    RunBudget budget;
    return RunFunction(tables, n, budget);
}

int RunKernelFunction(int16_t n)
{
    KernelTables* t = CurrentKernelTables();
    if (t == nullptr) {
        LogMessage(LOG_Status, "Funtion not initialed yet !");
        return 0;
    }
    return RunKernelFunction(*t, n);
}

int ExecuteRcode(KernelTables& tables, const uint16_t* program, size_t words)
{
    std::string why;
    if (!ValidateRcode(program, words, tables, why)) {
        LogMessage(LOG_Error, "Kernel program refused: %s", why.c_str());
        return 0;
    }
    RunBudget budget;
    return Execute(tables, program, budget);
}

int ExecuteRcode(const uint16_t* program, size_t words)
{
    KernelTables* t = CurrentKernelTables();
    if (t == nullptr) {
        LogMessage(LOG_Error, "Kernel program refused: no kernel tables");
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
    // From here on the 64-bit result is cut to 32 bits before the test: if a and b share only bit
    // 32, op 6 gives 0.
    case 6: return static_cast<uint32_t>(a & b) != 0;
    case 7: return static_cast<uint32_t>(a | b) != 0;
    case 8:
        if (b == 0) {
            if (valid != nullptr)
                *valid = 0;
            return 0;
        }
        // True when a remainder is left: 7 and 4 leave 3 and give 1, 8 and 4 give 0.
        return static_cast<uint32_t>(a % b) != 0;
    default: return 0;
    }
}

int MoveBits(int n, const uint8_t* source, int sourceBit, uint8_t* destination, int destinationBit)
{
    // A negative destinationBit is not refused, since SetBit masks it into 0 to 255.
    if (n < 0 || sourceBit < 0 || sourceBit + n > kBufferVariableBytes * 8)
        return 0;
    uint8_t copy[kBufferVariableBytes];
    // Without the copy, moving bits 0 to 3 up by one within a variable would spread bit 0 over all
    // the targets.
    std::memcpy(copy, source, sizeof copy);
    for (int i = 0; i < n; ++i)
        SetBit(destination, destinationBit + i, GetBit(copy, sourceBit + i));
    return 1;
}
