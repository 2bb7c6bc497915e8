#include "platform/sim/mpsse_engine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/bridge/mpsse.h"
#include "platform/sim/sim_programmer.h"

namespace qv::sim {

namespace mpsse = qv::bridge::mpsse;

SimMpsseEngine::SimMpsseEngine(SimProgrammer& sim) : sim_(sim), lines_(sim.Socket()) {}

void SimMpsseEngine::SetBitMode(uint8_t mode)
{
    mpsse_ = mode == 2;
    carry_.clear();
}

void SimMpsseEngine::Purge()
{
    reply_.clear();
    replyAt_ = 0;
    carry_.clear();
}

void SimMpsseEngine::TakeReply(uint8_t* out, size_t count)
{
    count = std::min(count, ReplyPending());
    std::memcpy(out, reply_.data() + replyAt_, count);
    replyAt_ += count;
    if (replyAt_ == reply_.size()) {
        reply_.clear();
        replyAt_ = 0;
    }
}

bool SimMpsseEngine::Fail(const std::string& text)
{
    if (error_.empty())
        error_ = text;
    return false;
}

size_t SimMpsseEngine::CommandLength(const uint8_t* p, size_t n)
{
    const uint8_t op = p[0];
    size_t length = 1;
    if (mpsse::IsShift(op)) {
        const bool write = op & mpsse::kShiftWrite;
        if (op & mpsse::kShiftBits) {
            length = write ? 3 : 2;
        } else {
            if (n < 3)
                return 0;
            length = 3 + (write ? size_t(p[1] | p[2] << 8) + 1 : 0);
        }
    } else if (op == mpsse::kSetLow || op == mpsse::kSetHigh || op == mpsse::kDivisor) {
        length = 3;
    }
    return n >= length ? length : 0;
}

bool SimMpsseEngine::Run(const uint8_t* bytes, size_t count)
{
    if (!error_.empty())
        return false;
    if (!mpsse_ && count > 0)
        return Fail("command bytes while the engine is not in MPSSE mode");
    const uint8_t* p = bytes;
    size_t n = count;
    std::vector<uint8_t> joined;
    if (!carry_.empty()) {
        joined.swap(carry_);
        joined.insert(joined.end(), bytes, bytes + count);
        p = joined.data();
        n = joined.size();
    }
    while (n > 0) {
        const size_t length = CommandLength(p, n);
        if (length == 0) {
            carry_.assign(p, p + n);
            return true;
        }
        if (!Execute(p)) {
            std::fprintf(stderr, "simulated MPSSE engine: %s\n", error_.c_str());
            return false;
        }
        p += length;
        n -= length;
    }
    return true;
}

void SimMpsseEngine::SpendBits(uint64_t bits)
{
    // Half clock periods: two a bit, three with three-phase clocking.
    const uint64_t hz = mpsse::EngineClockHz(divisor_, divideBy5_);
    const uint64_t halves = threePhase_ ? bits * 3 : bits * 2;
    nanos_ += halves * 500'000'000ull / hz;
    sim_.Spend(nanos_ / 1000);
    nanos_ %= 1000;
}

void SimMpsseEngine::ClockChanged() { sim_.clockHz_ = mpsse::EngineClockHz(divisor_, divideBy5_); }

void SimMpsseEngine::SetLow(uint8_t value, uint8_t direction)
{
    for (int k = 0; k < 8; ++k)
        sim_.low_[k] = {(direction >> k) & 1u, (value >> k) & 1u};
}

void SimMpsseEngine::SetHigh(uint8_t value, uint8_t direction)
{
    for (int k = 0; k < 8; ++k)
        sim_.high_[k] = {(direction >> k) & 1u, (value >> k) & 1u};
    sim_.LinesChanged();
}

uint8_t SimMpsseEngine::ReadPort(bool high) const
{
    uint8_t byte = 0;
    for (int k = 0; k < 8; ++k)
        if (sim_.LineLevel(high, k))
            byte |= static_cast<uint8_t>(1u << k);
    return byte;
}

bool SimMpsseEngine::Execute(const uint8_t* p)
{
    const uint8_t op = p[0];
    if (mpsse::IsShift(op)) {
        const bool write = op & mpsse::kShiftWrite, read = op & mpsse::kShiftRead;
        const bool bits = op & mpsse::kShiftBits;
        const uint32_t count = bits ? uint32_t(p[1]) + 1 : uint32_t(p[1] | p[2] << 8) + 1;
        if (bits && count > 8)
            return Fail("bit shift of more than 8 bits");
        const uint8_t* out = write ? p + (bits ? 2 : 3) : nullptr;
        uint8_t* in = nullptr;
        if (read) {
            scratch_.assign(bits ? 1 : count, 0);
            in = scratch_.data();
        }
        SpendBits(bits ? count : uint64_t(count) * 8); // the chip acts when the bits are in
        if (!lines_.Shift(op, count, out, in, threePhase_))
            return Fail(lines_.Error());
        if (read)
            reply_.insert(reply_.end(), scratch_.begin(), scratch_.end());
        SetLow(lines_.Value(), lines_.Direction()); // data out holds the last bit
        return true;
    }
    switch (op) {
    case mpsse::kSetLow:
        SetLow(p[1], p[2]);
        if (!lines_.PortSet(p[1], p[2]))
            return Fail(lines_.Error());
        return true;
    case mpsse::kSetHigh: SetHigh(p[1], p[2]); return true;
    case mpsse::kGetLow: reply_.push_back(ReadPort(false)); return true;
    case mpsse::kGetHigh: reply_.push_back(ReadPort(true)); return true;
    case mpsse::kLoopbackOff:
    case mpsse::kSendImmediate:
    case mpsse::kAdaptiveOff: return true;
    case mpsse::kDivisor:
        divisor_ = static_cast<uint16_t>(p[1] | p[2] << 8);
        ClockChanged();
        return true;
    case mpsse::kDivideBy5Off:
    case mpsse::kDivideBy5On:
        divideBy5_ = op == mpsse::kDivideBy5On;
        ClockChanged();
        return true;
    case mpsse::kThreePhaseOn:
    case mpsse::kThreePhaseOff: threePhase_ = op == mpsse::kThreePhaseOn; return true;
    case mpsse::kSyncCommand:
    case 0xAB:
        reply_.push_back(mpsse::kBadCommandReply);
        reply_.push_back(op);
        return true;
    default: {
        char text[64];
        std::snprintf(text, sizeof text, "command 0x%02X is not modelled", op);
        return Fail(text);
    }
    }
}

} // namespace qv::sim
