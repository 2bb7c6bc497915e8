/*
 * Models the socket as nets of pins joined by shorts, and tracks whether the seated chip has
 * power. Root names a pin's net, and ReadLevel resolves that net's level from the strongest
 * influence down to the pull-ups. UpdateSupply and UpdatePower pass changes to the chip; the
 * supply level should be updated first. Faults set by the knobs act on later reads and power
 * updates.
 */
#include "platform/sim/sim_socket.h"

#include "platform/bridge/protocol.h"

namespace qv::sim {

namespace proto = qv::bridge::protocol;

void SimSocket::Seat(std::unique_ptr<BusChip> chip)
{
    chip_ = std::move(chip);
    // Clearing the flag makes the next UpdatePower with both rails on count as a change, so the
    // new chip gets its own power-up.
    powered_ = false; // the next power update decides
}

std::unique_ptr<BusChip> SimSocket::Remove()
{
    powered_ = false;
    return std::move(chip_);
}

void SimSocket::SetOpenPin(int pin, bool open)
{
    if (pin < 1 || pin > proto::kSocketPins)
        return;
    uint16_t bit = static_cast<uint16_t>(1u << (pin - 1));
    openPins_ = open ? static_cast<uint16_t>(openPins_ | bit) : static_cast<uint16_t>(openPins_ & ~bit);
}

void SimSocket::AddShort(int a, int b)
{
    if (a < 1 || a > proto::kSocketPins || b < 1 || b > proto::kSocketPins || a == b)
        return;
    shorts_.emplace_back(a, b);
}

void SimSocket::SetStuckPin(int pin, bool high)
{
    if (pin < 1 || pin > proto::kSocketPins)
        return;
    // Setting one mask clears the same bit in the other, so a pin is never stuck both ways. P03
    // uses bit 2, mask 0x0004.
    uint16_t bit = static_cast<uint16_t>(1u << (pin - 1));
    stuckLow_ = high ? static_cast<uint16_t>(stuckLow_ & ~bit) : static_cast<uint16_t>(stuckLow_ | bit);
    stuckHigh_ = high ? static_cast<uint16_t>(stuckHigh_ | bit) : static_cast<uint16_t>(stuckHigh_ & ~bit);
}

void SimSocket::SetBrokenPullUp(int pin)
{
    if (pin < 1 || pin > proto::kSocketPins)
        return;
    noPullUp_ = static_cast<uint16_t>(noPullUp_ | (1u << (pin - 1)));
}

void SimSocket::ClearFaults()
{
    openPins_ = 0;
    shorts_.clear();
    stuckLow_ = stuckHigh_ = noPullUp_ = 0;
}

// `pin` must be 1 to 10, as the shift is not range-checked here. Only a pin the chip occupies and
// that is not marked open counts.
bool SimSocket::InContact(int pin) const
{
    if (!chip_)
        return false;
    uint16_t bit = static_cast<uint16_t>(1u << (pin - 1));
    return (chip_->OccupiedPins() & bit) && !(openPins_ & bit);
}

int SimSocket::Root(int pin) const
{
    // Smallest pin of the group joined by shorts (few shorts: repeat until stable).
    int groups[proto::kSocketPins + 1];
    for (int i = 0; i <= proto::kSocketPins; ++i)
        groups[i] = i;
    // With shorts (3,5) and (5,2), the first pass labels pin 5 as 2 but leaves pin 3 at 3; the
    // second brings pin 3 to 2, and the third changes nothing. Labels only get smaller, so the
    // loop ends.
    bool changed = true;
    while (changed) {
        changed = false;
        for (auto [a, b] : shorts_) {
            int m = groups[a] < groups[b] ? groups[a] : groups[b];
            if (groups[a] != m || groups[b] != m) {
                groups[a] = groups[b] = m;
                changed = true;
            }
        }
    }
    return groups[pin];
}

bool SimSocket::ReadLevel(int pin, const SocketDrive drive[10], bool pullUps, bool ground, bool supply) const
{
    if (pin < 1 || pin > proto::kSocketPins)
        return false;
    const int root = Root(pin);
    // Stuck pins are searched over the whole net before any driver is considered. If a net holds
    // pins stuck both ways, the lowest-numbered one decides.
    for (int p = 1; p <= proto::kSocketPins; ++p) {
        const uint16_t bit = static_cast<uint16_t>(1u << (p - 1));
        if (Root(p) != root)
            continue;
        if (stuckLow_ & bit)
            return false; // a stuck pin holds its whole net
        if (stuckHigh_ & bit)
            return true;
    }
    bool driven = false, drivenHigh = false, touchesChip = false, pulledUp = false;
    for (int p = 1; p <= proto::kSocketPins; ++p) {
        if (Root(p) != root)
            continue;
        if (ground && p == proto::kPinGround)
            return false; // the ground driver wins
        if (supply && p == proto::kPinSupply)
            return supplyHigh_;
        // One intact pull-up serves the whole net, so a pin whose own is broken still reads high
        // when shorted to a pin that has one.
        pulledUp = pulledUp || !(noPullUp_ & (1u << (p - 1)));
        if (drive[p - 1].output) {
            driven = true;
            drivenHigh = drivenHigh || drive[p - 1].level;
        }
        touchesChip = touchesChip || InContact(p);
    }
    // When outputs on one net disagree, high wins.
    if (driven)
        return drivenHigh;
    if (touchesChip) {
        // A released pin of the chip follows its rail, which any other driven-high pin of
        // the chip (through its protection diodes) or the supply lifts.
        if (supply && supplyHigh_ && InContact(proto::kPinSupply))
            return true;
        for (int p = 1; p <= proto::kSocketPins; ++p)
            if (Root(p) != root && InContact(p) && drive[p - 1].output && drive[p - 1].level)
                return true;
    }
    // Also reached by a chip pin whose rail nothing lifts.
    return pullUps && pulledUp;
}

void SimSocket::UpdatePower(bool ground, bool supply)
{
    bool powered = ground && supply && InContact(proto::kPinGround) && InContact(proto::kPinSupply);
    // Only a change goes on to the chip, so repeated line updates do not restart it.
    if (powered == powered_)
        return;
    powered_ = powered;
    if (!chip_)
        return;
    // The level goes first, so the chip knows its voltage when PowerChanged arrives.
    if (powered && supplyMillivolts_ > 0)
        chip_->SupplyChanged(supplyMillivolts_);
    chip_->PowerChanged(powered);
}

void SimSocket::UpdateSupply(uint32_t millivolts)
{
    if (millivolts == supplyMillivolts_)
        return;
    supplyMillivolts_ = millivolts;
    // Between the thresholds the old reading stays: 1500 mV reads low on the way up from 0 but
    // high on the way down from 3300.
    if (millivolts >= kSupplyHighMillivolts)
        supplyHigh_ = true;
    else if (millivolts < kSupplyLowMillivolts)
        supplyHigh_ = false;
    // A drop to 0 mV is not sent as a level; the chip learns of lost power through UpdatePower.
    if (chip_ && powered_ && millivolts > 0)
        chip_->SupplyChanged(millivolts);
}

BusChip* SimSocket::ChipOn(ChipBus bus) const
{
    if (!chip_ || !powered_ || chip_->Bus() != bus)
        return nullptr;
    return chip_.get();
}

} // namespace qv::sim
