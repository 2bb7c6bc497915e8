#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace qv {
namespace {

class SystemClock final : public Clock {
public:
    uint64_t NowMicros() override { return PeekMicros(); }
    uint64_t PeekMicros() override
    {
        using namespace std::chrono;
        return static_cast<uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
    }
    void SleepMicros(uint64_t us) override { std::this_thread::sleep_for(std::chrono::microseconds(us)); }
};

SystemClock systemClock;
Clock* current = nullptr;

} // namespace

Clock& CurrentClock() { return current ? *current : systemClock; }
void SetClock(Clock* clock) { current = clock; }

} // namespace qv

uint32_t GetTickCount() { return static_cast<uint32_t>(qv::CurrentClock().NowMicros() / 1000); }
// Widened before multiplying, because 32 bits would overflow from 4,294,968 ms upwards.
void Sleep(uint32_t ms) { qv::CurrentClock().SleepMicros(uint64_t(ms) * 1000); }
uint64_t GetMicroTicks() { return qv::CurrentClock().NowMicros(); }
void SleepMicros(uint64_t us) { qv::CurrentClock().SleepMicros(us); }
