// Tick counts and sleeping through one replaceable clock.
// Production code calls GetTickCount/Sleep (or the micro-second forms); tests install a
// VirtualClock so that delays and busy-wait loops finish at once.
#pragma once
#include <cstdint>

namespace qv {

class Clock {
public:
    virtual ~Clock() = default;
    // Current time in microseconds; a virtual clock may advance on each call.
    virtual uint64_t NowMicros() = 0;
    // Current time without side effects (simulated hardware reads this).
    virtual uint64_t PeekMicros() = 0;
    virtual void SleepMicros(uint64_t us) = 0;
};

// Clock in use: the system clock unless a test installed another.
Clock& CurrentClock();
// Installs a clock (nullptr restores the system clock). Not owned.
void SetClock(Clock* clock);

// Time that moves only when read or slept on.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(uint64_t startMicros = 0, uint64_t readStepMicros = 1000)
        : now_(startMicros), readStep_(readStepMicros)
    {
    }
    uint64_t NowMicros() override
    {
        uint64_t t = now_;
        now_ += readStep_;
        return t;
    }
    uint64_t PeekMicros() override { return now_; }
    void SleepMicros(uint64_t us) override
    {
        now_ += us;
        slept_ += us;
    }
    void Advance(uint64_t us) { now_ += us; }
    void SetReadStep(uint64_t us) { readStep_ = us; }
    uint64_t TotalSleptMicros() const { return slept_; }

private:
    uint64_t now_;
    uint64_t readStep_;
    uint64_t slept_ = 0;
};

// Installs a clock for the lifetime of the guard.
class ScopedClock {
public:
    explicit ScopedClock(Clock& c) { SetClock(&c); }
    ~ScopedClock() { SetClock(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

} // namespace qv

// Milliseconds since an arbitrary start, wrapping at 2^32.
uint32_t GetTickCount();
void Sleep(uint32_t ms);
uint64_t GetMicroTicks();
void SleepMicros(uint64_t us);
