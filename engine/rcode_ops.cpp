#include "engine/rcode_ops.h"

const char* RcodeName(int op) { return RcodeInfo(op).name; }

int RcodeInstructionWords(const uint16_t* program, uint32_t pc, uint32_t end)
{
    const int op = program[pc];
    const RcodeOpInfo& info = RcodeInfo(op);
    if (info.op == 0)
        return 0;
    const int fixed = RcodeFixedWords(op);
    // A counted tail: packed bytes (n), words (l) or word pairs (r).
    for (const char tail : {'n', 'l', 'r'}) {
        const int at = LayoutWordOf(info.layout, tail);
        if (at < 0)
            continue;
        if (pc + 1 + at >= end)
            return 0;
        const int n = program[pc + 1 + at];
        return tail == 'n' ? fixed + ((n & 0xFF) + 1) / 2 : tail == 'l' ? fixed + n : fixed + 2 * n;
    }
    return fixed;
}
