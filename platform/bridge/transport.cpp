#include "platform/bridge/transport.h"

#include "platform/clock.h"

namespace qv::bridge {

TransportResult ReadFully(const std::function<int(uint8_t*, size_t)>& readSome, uint8_t* out, size_t count,
                          uint32_t timeoutMs)
{
    qv::Clock& clock = qv::CurrentClock();
    const uint64_t deadline = clock.NowMicros() + uint64_t(timeoutMs) * 1000;
    size_t done = 0;
    while (done < count) {
        const int n = readSome(out + done, count - done);
        if (n < 0)
            return TransportResult::Failed;
        done += static_cast<size_t>(n);
        // An empty read has waited for the bridge's next status packet (the latency timer).
        if (done < count && clock.NowMicros() >= deadline)
            return TransportResult::Timeout;
    }
    return TransportResult::Ok;
}

} // namespace qv::bridge
