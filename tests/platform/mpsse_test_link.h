// A USB host with one scripted bridge for the MPSSE driver's tests: it records every write
// and answers reads from a queue of reply bytes (a read the queue cannot fill times out).
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/bridge/mpsse_bridge.h"
#include "platform/bridge/transport.h"

namespace mpssetest {

using Bytes = std::vector<uint8_t>;

// "80 08 0B" -> {0x80, 0x08, 0x0B}.
inline Bytes Hex(const std::string& text)
{
    Bytes out;
    std::istringstream in(text);
    std::string word;
    while (in >> word)
        out.push_back(static_cast<uint8_t>(std::stoul(word, nullptr, 16)));
    return out;
}

inline std::string HexOf(const Bytes& bytes)
{
    std::string out;
    char b[4];
    for (uint8_t v : bytes) {
        std::snprintf(b, sizeof b, "%02X ", v);
        out += b;
    }
    if (!out.empty())
        out.pop_back();
    return out;
}

struct Script {
    std::vector<Bytes> writes;
    std::vector<uint32_t> writeTimeouts; // ms, one per write
    std::vector<uint32_t> readTimeouts;  // ms, one per read
    std::deque<uint8_t> replies;
    std::vector<std::string> calls; // bit mode, latency and purge calls
    bool silent = false;            // reads time out
    bool gone = false;              // every call fails: the device was unplugged
    uint8_t latency = 16;

    void Reply(const Bytes& bytes) { replies.insert(replies.end(), bytes.begin(), bytes.end()); }
    // All written bytes since the last take, as one string.
    std::string TakeWritten()
    {
        Bytes all;
        for (const Bytes& w : writes)
            all.insert(all.end(), w.begin(), w.end());
        writes.clear();
        return HexOf(all);
    }
};

class ScriptedLink final : public qv::bridge::Transport {
public:
    explicit ScriptedLink(Script& script) : s_(script) {}
    qv::bridge::TransportResult Write(const uint8_t* bytes, size_t count, uint32_t timeoutMs) override
    {
        if (s_.gone)
            return qv::bridge::TransportResult::Lost;
        s_.writes.emplace_back(bytes, bytes + count);
        s_.writeTimeouts.push_back(timeoutMs);
        return qv::bridge::TransportResult::Ok;
    }
    qv::bridge::TransportResult Read(uint8_t* out, size_t count, uint32_t timeoutMs) override
    {
        if (s_.gone)
            return qv::bridge::TransportResult::Lost;
        s_.readTimeouts.push_back(timeoutMs);
        if (s_.silent || s_.replies.size() < count)
            return qv::bridge::TransportResult::Timeout;
        for (size_t i = 0; i < count; ++i) {
            out[i] = s_.replies.front();
            s_.replies.pop_front();
        }
        return qv::bridge::TransportResult::Ok;
    }
    qv::bridge::TransportResult SetBitMode(uint8_t mask, uint8_t mode) override
    {
        s_.calls.push_back("bitmode " + std::to_string(mask) + " " + std::to_string(mode));
        return Ok();
    }
    qv::bridge::TransportResult SetLatency(uint8_t ms) override
    {
        s_.latency = ms;
        return Ok();
    }
    qv::bridge::TransportResult GetLatency(uint8_t* ms) override
    {
        *ms = s_.latency;
        return Ok();
    }
    qv::bridge::TransportResult Purge() override
    {
        s_.calls.push_back("purge");
        return Ok();
    }
    std::string LastError() const override { return s_.gone ? "gone" : "silent"; }

private:
    qv::bridge::TransportResult Ok() const
    {
        return s_.gone ? qv::bridge::TransportResult::Lost : qv::bridge::TransportResult::Ok;
    }
    Script& s_;
};

class ScriptedHost final : public qv::bridge::TransportHost {
public:
    explicit ScriptedHost(Script& script) : s_(script) {}
    qv::bridge::BridgeStatus List(std::vector<qv::bridge::BridgeChannel>& out) override
    {
        out.push_back({"Test Bridge A", 0x01200000, "A", qv::bridge::kTypeFT232H, "USB bus 1 port 2"});
        return qv::bridge::kStatusOk;
    }
    qv::bridge::BridgeStatus Open(const qv::bridge::BridgeChannel&,
                                  std::unique_ptr<qv::bridge::Transport>& out) override
    {
        out = std::make_unique<ScriptedLink>(s_);
        return qv::bridge::kStatusOk;
    }
    uint32_t DriverVersion() const override { return 0x01050000; }
    std::string Description() const override { return "a scripted host"; }

private:
    Script& s_;
};

} // namespace mpssetest
