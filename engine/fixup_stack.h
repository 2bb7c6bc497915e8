// The fix-up stacks of the byte-code compiler: open blocks and jump words waiting to be
// patched while a row is translated.
#pragma once
#include <cstdint>

enum FixupKind : int32_t {
    FixupIf = 0,
    FixupElse = 1,
    FixupWhileVars = 3,
    FixupWhileConst = 4,
    FixupRepeat = 6,
    FixupBreak = 8,
    FixupContinue = 9,
};

struct FixupEntry {
    int32_t kind = FixupIf;
    // Word index of the jump word to patch; for a REPEAT mark, of the loop's first word.
    int32_t address = 0;
};

class FixupStack {
public:
    static constexpr int kCapacity = 30;

    // 0 when the stack is full (nothing is pushed).
    int Push(const FixupEntry& e)
    {
        if (count_ >= kCapacity)
            return 0;
        entries_[count_++] = e;
        return 1;
    }
    // 0 when the stack is empty (e is left as it was).
    int Pop(FixupEntry& e)
    {
        if (count_ == 0)
            return 0;
        e = entries_[--count_];
        return 1;
    }
    int Count() const { return count_; }
    bool Full() const { return count_ >= kCapacity; }
    bool Empty() const { return count_ == 0; }

private:
    FixupEntry entries_[kCapacity];
    int count_ = 0;
};
