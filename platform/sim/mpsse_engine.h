// The simulated programmer's serial engine (MPSSE): it reads the command bytes the driver
// writes, sets the bridge's lines, runs shifts on the socket's chip (mpsse_lines.h) and
// keeps the reply bytes until they are read. Clock cycles pass as bus time on the
// simulator's clock at the engine's clock rate; line commands take no time.
//
// The commands the driver uses are modelled; any other byte (loopback on, waits on a line,
// clock pulses without data, adaptive clocking, TMS shifts), bytes while the engine is not
// in MPSSE mode, and bus faults of the lines are errors: the write fails and Error() says
// why, so that a driver fault shows. The bad command kSyncCommand (and 0xAB) is answered
// as the engine does, with kBadCommandReply and the command.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sim/mpsse_lines.h"

namespace qv::sim {

class SimProgrammer;

class SimMpsseEngine {
public:
    explicit SimMpsseEngine(SimProgrammer& sim);

    // Bit mode 2 is MPSSE; any other mode stops the engine.
    void SetBitMode(uint8_t mode);
    // Runs command bytes; a command may continue in the next write. False on an error.
    bool Run(const uint8_t* bytes, size_t count);
    size_t ReplyPending() const { return reply_.size() - replyAt_; }
    // Moves count reply bytes (at most ReplyPending()) to out.
    void TakeReply(uint8_t* out, size_t count);
    void Purge();
    const std::string& Error() const { return error_; }

private:
    // Length of the command at p (n bytes there), 0 when it is not all there yet.
    static size_t CommandLength(const uint8_t* p, size_t n);
    bool Execute(const uint8_t* p);
    bool Fail(const std::string& text);
    void SpendBits(uint64_t bits);
    void SetLow(uint8_t value, uint8_t direction);
    void SetHigh(uint8_t value, uint8_t direction);
    uint8_t ReadPort(bool high) const;
    void ClockChanged();

    SimProgrammer& sim_;
    SimSerialLines lines_;
    bool mpsse_ = false;
    uint16_t divisor_ = 0;
    bool divideBy5_ = false;
    bool threePhase_ = false;
    std::vector<uint8_t> carry_; // a command begun in an earlier write
    std::vector<uint8_t> reply_;
    size_t replyAt_ = 0;
    std::vector<uint8_t> scratch_;
    uint64_t nanos_ = 0; // bus time not yet spent in whole microseconds
    std::string error_;
};

} // namespace qv::sim
