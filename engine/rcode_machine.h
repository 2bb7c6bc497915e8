// The machine that runs one RCODE program, shared by the interpreter's source files:
// rcode_interpreter.cpp (run loop and helpers), rcode_data_steps.cpp (variables, flow,
// configuration, buffer) and rcode_device_steps.cpp (programmer and timing).
#pragma once
#include "core/messages.h"
#include "devlib/fam_code.h"
#include "engine/kernel_hardware.h"
#include "engine/kernel_tables.h"
#include "engine/rcode_ops.h"

#include <cstdint>

namespace qv::rcode {

// One outermost run and the calls nested in it.
struct RunBudget {
    int depth = 0;
    uint64_t instructions = 0;
    uint32_t startTick = 0;
};

int RunFunction(KernelTables& tables, int16_t n, RunBudget& budget);

inline bool GetBit(const uint8_t* v, int p)
{
    p &= 0xFF;
    return (v[p >> 3] >> (p & 7)) & 1;
}

inline void SetBit(uint8_t* v, int p, bool on)
{
    p &= 0xFF;
    if (on)
        v[p >> 3] |= static_cast<uint8_t>(1u << (p & 7));
    else
        v[p >> 3] &= static_cast<uint8_t>(~(1u << (p & 7)));
}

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
        LogMessage(LOG_Error, "%s: %s (%d)", RcodeName(p_[ip_]), what, value);
        r_ = 0;
    }
    void HardwareResult(int result)
    {
        r_ = result;
        if (result == 0)
            LogMessage(LOG_Error, "%s: programmer operation failed", RcodeName(p_[ip_]));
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
    void Delay(uint32_t us);
    void ShowVariable(int var, int count, int start);
    bool Step(int op);
    void DataStep(int op);   // RCODE_If..RCODE_Reserved49 and unknown opcodes
    void DeviceStep(int op); // RCODE_ResetController..RCODE_SetChipSelect

    KernelTables& t_;
    const uint16_t* p_;
    RunBudget& budget_;
    uint32_t ip_ = 1;
    uint32_t next_ = 1;
    int r_ = 1;
    bool stop_ = false;
};

} // namespace qv::rcode
