// Socket contact scans: which of P01..P10 touch a chip, and which pins are shorted.
#include "hardware/cspi25xx.h"
#include "platform/bridge/protocol.h"
#include "platform/clock.h"

namespace proto = qv::bridge::protocol;

namespace {

constexpr int kPins = proto::kSocketPins;

bool PinLevel(uint8_t low, uint8_t high, int pin) {
    return pin <= 8 ? ((low >> (pin - 1)) & 1) != 0 : ((high >> (pin - 9)) & 1) != 0;
}

} // namespace

// A failed step ends the pin loops, but the closing steps still run so that the socket is
// left released and the controller back in its run mode; any failure fails the scan and
// leaves the codes as they were.
int CSPI25XX::ScanContacts() {
    bool ok = true;
    auto step = [&ok](int result) { ok = (result != 0) && ok; };
    int pass[kPins + 1];
    uint8_t read[kPins + 1] = {};
    for (int& p : pass) p = 1;

    step(SendControllerCommand(proto::kCodeSupplyOff));
    step(SendControllerCommand(proto::kCodeGroundOff));
    step(ReleaseSocketPins());
    step(SendControllerCommand(proto::kCodeModeScan));
    step(SendControllerCommand(proto::kCodePullUpsOff));
    Sleep(1);
    step(DriveSocketPinsHigh());

    for (int i = 1; ok && i <= kPins; ++i) {
        step(SetPinMode(i, 2));
        step(ReadPin(i, &read[i]));
        step(SetPinMode(i, 1));
    }

    step(DriveSocketPinsHigh());
    step(SetPinMode(2, 2));
    for (int i = 3; ok && i <= kPins; ++i) {
        uint8_t low1 = 0, high1 = 0, low2 = 0, high2 = 0;
        step(SetPinMode(i, 2));
        step(ReadPinBytes(&low1, &high1));
        step(SetPinMode(i, 1));
        step(ReadPinBytes(&low2, &high2));
        if (PinLevel(low1, high1, 2) != PinLevel(low2, high2, 2)) pass[i] = 0;
    }

    step(SetPinMode(2, 1));
    step(SetPinMode(9, 2));
    step(SetPinMode(10, 2));
    {
        uint8_t low1 = 0, high1 = 0, low2 = 0, high2 = 0;
        step(ReadPinBytes(&low1, &high1));
        step(SetPinMode(10, 1));
        step(ReadPinBytes(&low2, &high2));
        if (PinLevel(low1, high1, 9) != PinLevel(low2, high2, 9)) pass[10] = 0;
    }

    step(SetPinMode(9, 1));
    step(SendControllerCommand(proto::kCodeModeRun));
    step(ReleaseSocketPins());
    if (!ok) return 0;

    for (int i = 1; i <= kPins; ++i) {
        const bool contact = pass[i] == 0 || read[i] == 1;
        if (pass[9] == 1) m_ContactResult[i - 1] = contact ? 0 : 3;
        else m_ContactResult[i - 1] = contact ? 1 : 3;
    }
    return 1;
}

// As ScanContacts, with every socket pin tested against every other for shorts.
int CSPI25XX::ScanContactsAllPins() {
    bool ok = true;
    auto step = [&ok](int result) { ok = (result != 0) && ok; };
    int pass[kPins + 1];
    uint8_t read[kPins + 1] = {};
    for (int& p : pass) p = 1;

    step(SendControllerCommand(proto::kCodeSupplyOff));
    step(SendControllerCommand(proto::kCodeGroundOff));
    step(ReleaseSocketPins());
    step(SendControllerCommand(proto::kCodeModeScan));
    step(SendControllerCommand(proto::kCodePullUpsOff));
    Sleep(1);
    step(DriveSocketPinsHigh());
    for (int i = 1; ok && i <= kPins; ++i) {
        step(SetPinMode(i, 2));
        step(ReadPin(i, &read[i]));
        step(SetPinMode(i, 1));
    }
    for (int probe = 1; ok && probe <= kPins; ++probe) {
        step(SetPinMode(probe, 2));
        for (int i = 1; ok && i <= kPins; ++i) {
            if (i == probe) continue;
            uint8_t low1 = 0, high1 = 0, low2 = 0, high2 = 0;
            step(SetPinMode(i, 2));
            step(ReadPinBytes(&low1, &high1));
            step(SetPinMode(i, 1));
            step(ReadPinBytes(&low2, &high2));
            if (PinLevel(low1, high1, probe) != PinLevel(low2, high2, probe)) pass[i] = 0;
        }
        step(SetPinMode(probe, 1));
    }
    step(SendControllerCommand(proto::kCodeModeRun));
    step(ReleaseSocketPins());
    if (!ok) return 0;
    for (int i = 1; i <= kPins; ++i) {
        const bool contact = pass[i] == 0 || read[i] == 1;
        if (pass[9] == 1) m_ContactResult[i - 1] = contact ? 0 : 3;
        else m_ContactResult[i - 1] = contact ? 1 : 3;
    }
    return 1;
}
