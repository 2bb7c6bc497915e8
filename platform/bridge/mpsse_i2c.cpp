// I2C of the MPSSE bridge, on the engine's lines as the application notes wire the bus:
// SCL on the clock line, SDA driven on data out (released as an input while the chip
// drives it) and read on data in, with three-phase clocking so that data changes in the
// middle of the clock's low phase. START and STOP are set-bits commands held four times
// for the bus's set-up and hold times. The acknowledges of a run of bytes come back in one
// exchange (kReplyWindow bounds it), so a byte after one that was not acknowledged is still
// clocked before the call reports kStatusNack; the control byte of a transaction goes
// alone, so that it can be retried. Between calls the bus rests with SCL and SDA high.
#include <cstring>
#include <vector>

#include "platform/bridge/mpsse_bridge.h"
#include "platform/bridge/protocol.h"
#include "platform/clock.h"

namespace qv::bridge {

using namespace mpsse;

// One I2C call's commands and the replies they bring back.
class MpsseBridge::I2cBus {
public:
    explicit I2cBus(MpsseBridge& bridge) : bridge_(bridge), commands_(bridge.Commands())
    {
        const Port& low = commands_.State().low;
        others_ = static_cast<uint8_t>((low.known ? low.value : 0) & ~0x07);
        othersDirection_ = static_cast<uint8_t>((low.known ? low.direction : 0) & ~0x07);
        restoreDivisor_ = commands_.State().divisor;
        restoreDivideBy5_ = commands_.State().divideBy5;
        commands_.Byte(kDivideBy5Off);
        commands_.Byte(kThreePhaseOn);
        commands_.Divisor(kI2cDivisor);
    }

    void Start()
    {
        Lines(false, true);
        Hold(true, true);
        Hold(true, false);
        Hold(false, false);
    }
    void Stop()
    {
        Hold(false, false);
        Hold(true, false);
        Hold(true, true);
    }
    // A byte out and the chip's acknowledge in.
    void Write(uint8_t byte)
    {
        Lines(false, (byte & 0x80) != 0);
        commands_.Shift(ShiftOpcode(true, false, false, true, false), &byte, 8);
        Release();
        commands_.Shift(ShiftOpcode(false, true, false, true, false), nullptr, 1);
        targets_.push_back(nullptr);
        Spill();
    }
    // A byte in, then the master's acknowledge (ack) or not.
    void Read(uint8_t* out, bool ack)
    {
        Release();
        commands_.Shift(ShiftOpcode(false, true, false, true, false), nullptr, 8);
        targets_.push_back(out);
        const uint8_t bit = ack ? 0x00 : 0x80;
        Lines(false, !ack);
        commands_.Shift(ShiftOpcode(true, false, false, true, false), &bit, 1);
        Spill();
    }
    // Sends what is built; the leave flag also puts the SPI clock back.
    BridgeStatus Run(bool leave = false)
    {
        if (status_)
            return status_;
        if (leave) {
            commands_.Byte(kThreePhaseOff);
            if (restoreDivideBy5_)
                commands_.Byte(kDivideBy5On);
            commands_.Divisor(restoreDivisor_);
        }
        reply_.resize(commands_.ReplyBytes());
        status_ = bridge_.Send(reply_.data());
        if (status_)
            return status_;
        for (size_t i = 0; i < targets_.size(); ++i) {
            if (targets_[i])
                *targets_[i] = reply_[i];
            else if (reply_[i] & 1)
                nacked_ = true; // an acknowledge reads as 0
        }
        targets_.clear();
        return kStatusOk;
    }
    // Whether some byte sent since the last look was not acknowledged.
    bool TakeNack()
    {
        const bool n = nacked_;
        nacked_ = false;
        return n;
    }

private:
    void Lines(bool scl, bool sda) { commands_.SetLow(Value(scl, sda), Driven()); }
    void Hold(bool scl, bool sda)
    {
        for (int i = 0; i < 4; ++i)
            commands_.HoldLow(Value(scl, sda), Driven());
    }
    void Release()
    {
        const uint8_t value = static_cast<uint8_t>(commands_.State().low.value & ~kClockLine);
        commands_.SetLow(value, static_cast<uint8_t>(othersDirection_ | kClockLine));
    }
    uint8_t Value(bool scl, bool sda) const
    {
        return static_cast<uint8_t>(others_ | (scl ? kClockLine : 0) | (sda ? kDataOutLine : 0));
    }
    uint8_t Driven() const { return static_cast<uint8_t>(othersDirection_ | kClockLine | kDataOutLine); }
    // Sends a full window at a byte boundary; the bus waits with SCL low meanwhile.
    void Spill()
    {
        if (commands_.ReplyBytes() >= kReplyWindow)
            Run();
    }

    MpsseBridge& bridge_;
    CommandBuffer& commands_; // the bridge's commands not sent yet
    std::vector<uint8_t> reply_;
    std::vector<uint8_t*> targets_; // per reply byte: where data goes, null for an acknowledge
    uint8_t others_ = 0;
    uint8_t othersDirection_ = 0;
    uint16_t restoreDivisor_ = 0;
    bool restoreDivideBy5_ = false;
    bool nacked_ = false;
    BridgeStatus status_ = kStatusOk;
};

// START and the control byte, retried while the chip does not answer (STOP, 1 ms, again).
BridgeStatus MpsseBridge::I2cAddress(I2cBus& bus, uint8_t control, uint32_t retries)
{
    for (uint32_t attempt = 0;; ++attempt) {
        bus.Start();
        bus.Write(control);
        if (auto st = bus.Run())
            return st;
        if (!bus.TakeNack())
            return kStatusOk;
        bus.Stop();
        if (auto st = bus.Run())
            return st;
        if (attempt >= retries)
            return kStatusNack;
        ::Sleep(1);
    }
}

BridgeStatus MpsseBridge::I2C_SetMode(BridgeHandle handle, uint32_t mode)
{
    if (auto st = Check(handle))
        return st;
    open_->i2cMode = mode;
    return kStatusOk;
}

BridgeStatus MpsseBridge::I2C_SetChipType(BridgeHandle handle, uint32_t type)
{
    if (auto st = Check(handle))
        return st;
    open_->i2cChipType = type;
    return kStatusOk;
}

BridgeStatus MpsseBridge::I2C_GHKFF(BridgeHandle handle, const uint8_t* writeBytes, uint32_t writeCount, uint32_t,
                                    uint32_t ackRetries, uint32_t, uint8_t* readBuffer, uint32_t readCount)
{
    if (auto st = Check(handle))
        return st;
    if (!writeBytes || writeCount == 0 || (readCount && !readBuffer))
        return kStatusInvalidParameter;
    const uint32_t retries = ackRetries > 100 ? 100 : ackRetries;
    I2cBus bus(*this);
    uint8_t control = writeBytes[0];
    if (readCount > 0)
        control = writeCount > 1 ? control & 0xFE : control | 1;
    const BridgeStatus st = I2cAddress(bus, control, retries);
    if (st == kStatusOk) {
        for (uint32_t i = 1; i < writeCount; ++i)
            bus.Write(writeBytes[i]);
        if (readCount > 0 && writeCount > 1) {
            bus.Start(); // repeated START for the read
            bus.Write(static_cast<uint8_t>(writeBytes[0] | 1));
        }
        for (uint32_t i = 0; i < readCount; ++i)
            bus.Read(readBuffer + i, i + 1 < readCount);
        bus.Stop();
    }
    const BridgeStatus sent = bus.Run(true);
    if (st)
        return st;
    if (sent)
        return sent;
    return bus.TakeNack() ? kStatusNack : kStatusOk;
}

BridgeStatus MpsseBridge::I2C_JGHGH(BridgeHandle handle, const uint8_t* controlBytes, uint32_t controlCount, uint32_t,
                                    uint32_t ackRetries, uint32_t, uint32_t, const uint8_t* data, uint32_t dataCount,
                                    uint32_t, uint32_t waitMs, I2cPageRecord* pages)
{
    if (auto st = Check(handle))
        return st;
    if (!controlBytes || controlCount == 0 || controlCount > 8 || !pages || !data)
        return kStatusInvalidParameter;
    if (uint64_t(pages->count) * pages->size > dataCount)
        return kStatusInvalidParameter;
    const uint32_t retries = ackRetries > 100 ? 100 : ackRetries;
    const uint32_t total = pages->count;
    I2cBus bus(*this);
    auto page = [&](uint32_t p) -> BridgeStatus {
        const uint64_t offset = uint64_t(p) * pages->size;
        uint8_t command[8];
        protocol::I2cPageCommand(controlBytes, controlCount, offset, command);
        if (auto st = I2cAddress(bus, command[0], retries))
            return st;
        for (uint32_t i = 1; i < controlCount; ++i)
            bus.Write(command[i]);
        for (uint32_t i = 0; i < pages->size; ++i)
            bus.Write(data[offset + i]);
        bus.Stop();
        if (auto st = bus.Run())
            return st;
        return bus.TakeNack() ? kStatusNack : kStatusOk;
    };
    BridgeStatus st = kStatusOk;
    for (uint32_t p = 0; p < total && st == kStatusOk; ++p) {
        st = page(p);
        if (st == kStatusNack)
            pages->count = p;
        else if (st == kStatusOk)
            ::SleepMicros(uint64_t(waitMs) * 1000); // the chip's write time
    }
    const BridgeStatus sent = bus.Run(true);
    return st ? st : sent;
}

} // namespace qv::bridge
