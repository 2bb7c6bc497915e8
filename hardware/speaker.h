// The PC-speaker beeper, used when the computer has no wave output: open, beep, close.
#pragma once
#include <cstdint>

struct SpeakerDevice;

// 1 when the port driver was opened and the three ports registered; *device is then set.
int OpenSpeakerDevice(SpeakerDevice** device);
// Sounds hz for ms milliseconds; non-zero when the last port access succeeded. Hz 0 sounds
// nothing and gives 0; below 19 Hz the lowest tone the timer makes is played.
int SpeakerBeep(SpeakerDevice* device, uint32_t hz, uint32_t ms);
void CloseSpeakerDevice(SpeakerDevice* device);

// Timer divisor for a tone (1190000 / Hz, held to 16 bits); 0 for 0 Hz.
uint16_t SpeakerDivisor(uint32_t hz);

// The result tones: pass 4500 Hz for 100 ms; failure 600 Hz 80 ms, pause 60 ms, 600 Hz 100 ms.
void SoundPassTone();
void SoundFailTone();
