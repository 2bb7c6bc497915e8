#include "platform/sim/mpsse_usb.h"

#include <cstdio>

#include "platform/bridge/mpsse.h"
#include "platform/sim/mpsse_engine.h"

namespace qv::sim {

namespace bridge = qv::bridge;
using bridge::TransportResult;

// One open channel of the simulated bridge.
class SimUsbLink final : public bridge::Transport {
public:
    SimUsbLink(SimProgrammer& sim, bridge::BridgeHandle handle) : sim_(sim), handle_(handle), engine_(sim) {}
    ~SimUsbLink() override
    {
        if (sim_.open_ == handle_)
            sim_.open_ = 0;
    }

    TransportResult Write(const uint8_t* bytes, size_t count, uint32_t) override
    {
        // A write that asks for an answer reaches the engine half a round trip later; the
        // read takes the other half.
        const bool asks = count > 0 && bytes[count - 1] == qv::bridge::mpsse::kSendImmediate;
        if (auto r = Call(asks ? SimUsbHost::kRoundTripMicros / 2 : 0); r != TransportResult::Ok)
            return r;
        if (!engine_.Run(bytes, count))
            return Failed(engine_.Error());
        return TransportResult::Ok;
    }
    TransportResult Read(uint8_t* out, size_t count, uint32_t) override
    {
        if (auto r = Call(SimUsbHost::kRoundTripMicros / 2); r != TransportResult::Ok)
            return r;
        if (engine_.ReplyPending() < count) {
            error_ = "no answer in time";
            return TransportResult::Timeout;
        }
        engine_.TakeReply(out, count);
        return TransportResult::Ok;
    }
    TransportResult SetBitMode(uint8_t, uint8_t mode) override
    {
        if (auto r = Call(0); r != TransportResult::Ok)
            return r;
        engine_.SetBitMode(mode);
        return TransportResult::Ok;
    }
    TransportResult SetLatency(uint8_t ms) override
    {
        if (auto r = Call(0); r != TransportResult::Ok)
            return r;
        sim_.latency_ = ms;
        return TransportResult::Ok;
    }
    TransportResult GetLatency(uint8_t* ms) override
    {
        if (auto r = Call(SimUsbHost::kRoundTripMicros); r != TransportResult::Ok)
            return r;
        *ms = sim_.latency_;
        return TransportResult::Ok;
    }
    TransportResult Purge() override
    {
        if (auto r = Call(0); r != TransportResult::Ok)
            return r;
        engine_.Purge();
        return TransportResult::Ok;
    }
    std::string LastError() const override { return error_; }

private:
    // The call on the simulator's handle: link loss and the failure knob.
    TransportResult Call(uint64_t micros)
    {
        const bridge::BridgeStatus st = sim_.Check(handle_, micros);
        if (st == bridge::kStatusOk)
            return TransportResult::Ok;
        error_ = sim_.linkUp_ ? "call failed" : "device gone";
        return sim_.linkUp_ ? TransportResult::Failed : TransportResult::Lost;
    }
    TransportResult Failed(const std::string& why)
    {
        error_ = why;
        return TransportResult::Failed;
    }

    SimProgrammer& sim_;
    bridge::BridgeHandle handle_;
    SimMpsseEngine engine_;
    std::string error_;
};

bridge::BridgeStatus SimUsbHost::List(std::vector<bridge::BridgeChannel>& out)
{
    if (!sim_.linkUp_)
        return bridge::kStatusOk;
    for (uint32_t i = 0; i < sim_.deviceCount_; ++i)
        out.push_back({sim_.name_, sim_.location_, sim_.channel_, bridge::kTypeFT2232H, "the simulated socket"});
    return bridge::kStatusOk;
}

bridge::BridgeStatus SimUsbHost::Open(const bridge::BridgeChannel& channel, std::unique_ptr<bridge::Transport>& out)
{
    if (!sim_.linkUp_ || sim_.deviceCount_ == 0 || channel.name != sim_.name_ || channel.location != sim_.location_
        || channel.channel != sim_.channel_)
        return bridge::kStatusDeviceNotFound;
    if (sim_.open_ != 0)
        return bridge::kStatusDeviceNotOpened; // already in use
    sim_.open_ = ++sim_.nextHandle_;
    out = std::make_unique<SimUsbLink>(sim_, sim_.open_);
    return bridge::kStatusOk;
}

} // namespace qv::sim
