// A bridge library in front of another (the MPSSE driver on the simulated programmer) that
// counts the calls made to it and, when asked, drops the simulator's link just before a
// given call goes through.
#pragma once
#include "platform/bridge/tracing_bridge.h"
#include "platform/sim/sim_programmer.h"

#include <cstdint>

namespace qv::bench {

class CountingBridge {
public:
    CountingBridge(qv::bridge::BridgeLibrary& inner, qv::sim::SimProgrammer& sim) : front_(inner), sim_(sim)
    {
        front_.SetCallHook([this] { Tick(); });
    }
    CountingBridge(const CountingBridge&) = delete;
    CountingBridge& operator=(const CountingBridge&) = delete;

    // The library to install: the calls to it are counted.
    qv::bridge::BridgeLibrary& Library() { return front_; }
    uint64_t Calls() const { return calls_; }
    // The link goes down before call number `call` from the start of the count (0 = never).
    void DropLinkAtCall(uint64_t call) { dropAt_ = call; }
    bool Dropped() const { return dropped_; }

private:
    // An override that left this out would be missing from the count and would shift the point
    // where an armed drop happens.
    void Tick()
    {
        // The count is raised before the comparison, so the first call is number 1 and a dropAt_
        // of 0 matches nothing. The test is for equality: arming 5 when 8 calls have been made has
        // no effect.
        if (++calls_ == dropAt_) {
            sim_.DropLink();
            dropped_ = true;
        }
    }

    qv::bridge::TracingBridge front_;
    qv::sim::SimProgrammer& sim_;
    // Runs from construction, so calls made to open and set up the device are in it too.
    uint64_t calls_ = 0;
    uint64_t dropAt_ = 0;
    bool dropped_ = false;
};

} // namespace qv::bench
