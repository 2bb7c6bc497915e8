#include "hardware/speaker.h"

#include "platform/clock.h"
#include "platform/sound/speaker_ports.h"

namespace {

constexpr uint16_t kTimerData = 0x42;
constexpr uint16_t kTimerMode = 0x43;
constexpr uint16_t kControlPort = 0x61;
constexpr uint32_t kMinimumVersion = 505;

} // namespace

struct SpeakerDevice {
    qv::sound::SpeakerPorts* ports = nullptr;
    bool opened = false;
    uint16_t items[3] = {kTimerData, kTimerMode, kControlPort};
    uint32_t card = 0;
};

int OpenSpeakerDevice(SpeakerDevice** device)
{
    if (!device)
        return 0;
    *device = nullptr;
    auto* d = new SpeakerDevice;
    d->ports = &qv::sound::CurrentSpeakerPorts();
    d->opened = d->ports->Open();
    if (d->opened && d->ports->Version() >= kMinimumVersion)
        d->card = d->ports->Register(d->items, 3);
    if (d->card == 0) {
        if (d->opened)
            d->ports->Close();
        delete d;
        return 0;
    }
    *device = d;
    return 1;
}

uint16_t SpeakerDivisor(uint32_t hz)
{
    if (hz == 0)
        return 0;
    const uint32_t d = 1190000u / hz;
    return static_cast<uint16_t>(d > 0xFFFF ? 0xFFFF : d);
}

int SpeakerBeep(SpeakerDevice* device, uint32_t hz, uint32_t ms)
{
    if (!device || device->card == 0 || hz == 0)
        return 0;
    auto& ports = *device->ports;
    const uint16_t d = SpeakerDivisor(hz);
    bool ok = ports.Write(kTimerMode, 0xB6);
    ok = ports.Write(kTimerData, static_cast<uint8_t>(d & 0xFF)) && ok;
    ok = ports.Write(kTimerData, static_cast<uint8_t>(d >> 8)) && ok;
    uint8_t v = 0;
    if (!ports.Read(kControlPort, &v))
        return 0; // without the port's value nothing is switched
    ok = ports.Write(kControlPort, static_cast<uint8_t>(v | 3)) && ok;
    Sleep(ms);
    return ports.Write(kControlPort, static_cast<uint8_t>(v & 0xFC)) ? 1 : 0;
}

void CloseSpeakerDevice(SpeakerDevice* device)
{
    if (!device)
        return;
    if (device->card != 0)
        device->ports->Unregister(device->card);
    if (device->opened)
        device->ports->Close();
    delete device;
}

void SoundPassTone()
{
    SpeakerDevice* d = nullptr;
    if (!OpenSpeakerDevice(&d))
        return;
    SpeakerBeep(d, 4500, 100);
    CloseSpeakerDevice(d);
}

void SoundFailTone()
{
    SpeakerDevice* d = nullptr;
    if (!OpenSpeakerDevice(&d))
        return;
    SpeakerBeep(d, 600, 80);
    Sleep(60);
    SpeakerBeep(d, 600, 100);
    CloseSpeakerDevice(d);
}
