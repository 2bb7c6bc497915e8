// Socket contact scans: which of P01..P10 touch a chip, and which pins are shorted.
#include "hardware/cspi25xx.h"
#include "platform/bridge/protocol.h"
#include "platform/clock.h"
#include "platform/controller_codes.h"

namespace proto = qv::bridge::protocol;

namespace {

constexpr int kPins = proto::kSocketPins;

bool PinLevel(uint8_t low, uint8_t high, int pin)
{
    return pin <= 8 ? ((low >> (pin - 1)) & 1) != 0 : ((high >> (pin - 9)) & 1) != 0;
}

// One scan's results: pass[i] 0 when pin i was seen to drive another pin, read[i] the
// level of pin i released with the pull-ups off.
struct ScanState {
    bool ok = true;
    int pass[kPins + 1];
    uint8_t read[kPins + 1] = {};
    ScanState()
    {
        for (int& p : pass)
            p = 1;
    }
    void Step(int result) { ok = (result != 0) && ok; }
};

// Supply, ground and pull-ups off, the socket driven high, then each pin read released.
void ReadReleasedPins(CSPI25XX& link, ScanState& s)
{
    s.Step(link.SendControllerCommand(CTRL_SupplyOff));
    s.Step(link.SendControllerCommand(CTRL_GroundOff));
    s.Step(link.ReleaseSocketPins());
    s.Step(link.SendControllerCommand(CTRL_ModeScan));
    s.Step(link.SendControllerCommand(CTRL_PullUpsOff));
    Sleep(1);
    s.Step(link.DriveSocketPinsHigh());
    for (int i = 1; s.ok && i <= kPins; ++i) {
        s.Step(link.SetPinMode(i, 2));
        s.Step(link.ReadPin(i, &s.read[i]));
        s.Step(link.SetPinMode(i, 1));
    }
}

// Pin `driven` released and driven high again: does `watched` follow it?
bool Follows(CSPI25XX& link, ScanState& s, int driven, int watched)
{
    uint8_t low1 = 0, high1 = 0, low2 = 0, high2 = 0;
    s.Step(link.SetPinMode(driven, 2));
    s.Step(link.ReadPinBytes(&low1, &high1));
    s.Step(link.SetPinMode(driven, 1));
    s.Step(link.ReadPinBytes(&low2, &high2));
    return PinLevel(low1, high1, watched) != PinLevel(low2, high2, watched);
}

// Run mode again, the socket released, and the codes stored when every step succeeded.
int FinishScan(CSPI25XX& link, ScanState& s)
{
    s.Step(link.SendControllerCommand(CTRL_ModeRun));
    s.Step(link.ReleaseSocketPins());
    if (!s.ok)
        return 0;
    for (int i = 1; i <= kPins; ++i) {
        const bool contact = s.pass[i] == 0 || s.read[i] == 1;
        if (s.pass[9] == 1)
            link.m_ContactResult[i - 1] = contact ? 0 : 3;
        else
            link.m_ContactResult[i - 1] = contact ? 1 : 3;
    }
    return 1;
}

} // namespace

// A failed step ends the pin loops, but the closing steps still run so that the socket is
// left released and the controller back in its run mode; any failure fails the scan and
// leaves the codes as they were.
int CSPI25XX::ScanContacts()
{
    ScanState s;
    ReadReleasedPins(*this, s);

    s.Step(DriveSocketPinsHigh());
    s.Step(SetPinMode(2, 2));
    for (int i = 3; s.ok && i <= kPins; ++i)
        if (Follows(*this, s, i, 2))
            s.pass[i] = 0;

    s.Step(SetPinMode(2, 1));
    s.Step(SetPinMode(9, 2));
    s.Step(SetPinMode(10, 2));
    if (Follows(*this, s, 10, 9))
        s.pass[10] = 0;

    s.Step(SetPinMode(9, 1));
    return FinishScan(*this, s);
}

// As ScanContacts, with every socket pin tested against every other for shorts.
int CSPI25XX::ScanContactsAllPins()
{
    ScanState s;
    ReadReleasedPins(*this, s);
    for (int probe = 1; s.ok && probe <= kPins; ++probe) {
        s.Step(SetPinMode(probe, 2));
        for (int i = 1; s.ok && i <= kPins; ++i)
            if (i != probe && Follows(*this, s, i, probe))
                s.pass[i] = 0;
        s.Step(SetPinMode(probe, 1));
    }
    return FinishScan(*this, s);
}
