/*
 * Keeps the bridge's line states, link and bus time, and passes them between the USB side, the
 * controller and the socket. LinesChanged carries high-port changes outward: the controller
 * decodes them first, then its supply level and switches reach the socket. LineLevel works the
 * other way and derives what one line reads. Check stands before a transfer, spending its time and
 * deciding its status.
 */
#include "platform/sim/sim_programmer.h"

#include "platform/bridge/mpsse.h"
#include "platform/bridge/protocol.h"
#include "platform/clock.h"

namespace qv::sim {

namespace bridge = qv::bridge;
namespace proto = qv::bridge::protocol;
using bridge::kStatusOk;

SimProgrammer::SimProgrammer() : clockHz_(bridge::mpsse::EngineClockHz(0, false)) {}
SimProgrammer::~SimProgrammer() = default;

void SimProgrammer::DropLink()
{
    linkUp_ = false;
    // With the handle forgotten, a caller still holding the old one gets kStatusInvalidHandle
    // after RestoreLink until a channel is opened.
    open_ = 0;
}

void SimProgrammer::RestoreLink()
{
    if (linkUp_)
        return;
    linkUp_ = true;
    for (auto& l : low_)
        l = GpioLine{};
    for (auto& l : high_)
        l = GpioLine{};
    controller_.PowerCycle();
    socket_.UpdateSupply(0);
    socket_.UpdatePower(false, false);
}

void SimProgrammer::Spend(uint64_t micros)
{
    if (micros == 0)
        return;
    busMicros_ += micros;
    if (auto* virtualClock = dynamic_cast<qv::VirtualClock*>(&qv::CurrentClock())) {
        virtualClock->Advance(micros);
        return;
    }
    // On the real clock the bus takes its time too, as a real bridge does: a status poll
    // must not outrun the chip. Sleeps are gathered so that short calls cost little.
    unslept_ += micros;
    // Three calls of 400 us gather 1200 us; the third passes the 1000 us threshold, sleeps all
    // 1200 and starts again from zero.
    if (unslept_ >= kSleepBatchMicros) {
        ::SleepMicros(unslept_);
        unslept_ = 0;
    }
}

bridge::BridgeStatus SimProgrammer::Check(BridgeHandle handle, uint64_t micros)
{
    // Time passes even for a call that then fails. The hook runs before the link test, so a hook
    // that drops the link fails this very call.
    Spend(micros);
    if (callHook_)
        callHook_();
    if (!linkUp_)
        return bridge::kStatusIoError;
    if (handle == 0 || handle != open_)
        return bridge::kStatusInvalidHandle;
    // With 3 set, two calls pass and the third fails, once, as the count then rests at 0. Calls
    // refused above do not count.
    if (failAfter_ > 0 && --failAfter_ == 0)
        return bridge::kStatusIoError;
    return kStatusOk;
}

uint32_t SimProgrammer::LineLevel(bool highPort, int bit) const
{
    const GpioLine& line = highPort ? high_[bit] : low_[bit];
    if (line.direction)
        return line.level ? 1 : 0;
    int pin = 0;
    for (int p = 1; p <= 16; ++p) {
        auto pb = proto::PinPortBit(p);
        if (pb.high == highPort && pb.bit == bit)
            pin = p;
    }
    // A socket pin's level depends on its neighbours through shorts and the chip, so the drive of
    // the whole socket is gathered.
    if (pin >= 1 && pin <= proto::kSocketPins) {
        SocketDrive drive[proto::kSocketPins];
        for (int p = 1; p <= proto::kSocketPins; ++p) {
            auto pb = proto::PinPortBit(p);
            const GpioLine& l = pb.high ? high_[pb.bit] : low_[pb.bit];
            drive[p - 1] = {l.direction != 0, l.level != 0};
        }
        const auto& sw = controller_.Switches();
        return socket_.ReadLevel(pin, drive, sw.pullUps, sw.ground, sw.supply) ? 1 : 0;
    }
    if (pin == proto::kPinCtrlDataOut)
        return controller_.DataOut() ? 1 : 0;
    if (pin > 11)
        return 1; // controller lines are pulled up
    return 0;
}

void SimProgrammer::LinesChanged()
{
    uint8_t levels = 0, outputs = 0;
    for (int k = 0; k < 8; ++k) {
        if (high_[k].direction)
            outputs |= static_cast<uint8_t>(1u << k);
        if (high_[k].level)
            levels |= static_cast<uint8_t>(1u << k);
    }
    controller_.OnHighPort(levels, outputs);
    const auto& sw = controller_.Switches();
    // Level before switches: a chip powered up by UpdatePower is told the stored supply level,
    // which must already be the new one.
    socket_.UpdateSupply(controller_.SupplyMillivolts());
    socket_.UpdatePower(sw.ground, sw.supply);
}

} // namespace qv::sim
