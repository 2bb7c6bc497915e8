// Playing the result sounds (16-bit PCM WAVE files) on the sound output. Tests install a
// recording player; the system player goes through ALSA's default device.
#pragma once
#include <string>
#include <vector>

namespace qv::sound {

class WavePlayer {
public:
    virtual ~WavePlayer() = default;
    // True when a sound output device exists.
    virtual bool HasOutputDevice() = 0;
    // Plays the file to its end; false when it could not be read or played.
    virtual bool PlayFile(const std::string& path) = 0;
};

WavePlayer& CurrentWavePlayer();
void SetWavePlayer(WavePlayer* player); // nullptr: the system player; not owned

class RecordingWavePlayer final : public WavePlayer {
public:
    bool HasOutputDevice() override { return device; }
    bool PlayFile(const std::string& path) override
    {
        played.push_back(path);
        return device;
    }
    bool device = true;
    std::vector<std::string> played;
};

// The samples of a 16-bit PCM WAVE file; false for anything else.
struct WaveData {
    unsigned channels = 1;
    unsigned rate = 0;
    std::vector<short> samples; // interleaved
};
bool ParseWave(const std::vector<unsigned char>& bytes, WaveData& out);

} // namespace qv::sound
