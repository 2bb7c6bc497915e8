/*
 * Parses 16-bit PCM WAVE data and plays it through ALSA. PlayFile loads the whole file, has
 * ParseWave turn it into interleaved samples, then blocks while writing them to the default
 * device. CurrentWavePlayer falls back to the system player while none is installed; an installed
 * one must outlive its use.
 */
#include "platform/sound/wave_player.h"

#include <alsa/asoundlib.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace qv::sound {
namespace {

uint32_t Le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

class AlsaPlayer final : public WavePlayer {
public:
    bool HasOutputDevice() override
    {
        int card = -1;
        // Starting from -1 asks for the first card; a successful call that leaves -1 means there
        // is none.
        return snd_card_next(&card) == 0 && card >= 0;
    }
    bool PlayFile(const std::string& path) override
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return false;
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        WaveData wave;
        if (!ParseWave(bytes, wave))
            return false;
        snd_pcm_t* pcm = nullptr;
        if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0)
            return false;
        bool ok = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, wave.channels,
                                     wave.rate, 1, 100000)
                  == 0;
        // A frame holds one sample per channel: 1000 stereo samples make 500 frames. An incomplete
        // last frame is dropped.
        const snd_pcm_uframes_t frames = wave.samples.size() / wave.channels;
        snd_pcm_uframes_t done = 0;
        while (ok && done < frames) {
            snd_pcm_sframes_t n = snd_pcm_writei(pcm, wave.samples.data() + done * wave.channels, frames - done);
            // Successful recovery returns 0, so done stays put and the same frames are written
            // again.
            if (n < 0)
                n = snd_pcm_recover(pcm, static_cast<int>(n), 1);
            if (n < 0)
                ok = false;
            else
                done += static_cast<snd_pcm_uframes_t>(n);
        }
        // Waits for the queued frames to sound; closing at once would cut off the end.
        if (ok)
            snd_pcm_drain(pcm);
        snd_pcm_close(pcm);
        return ok;
    }
};

AlsaPlayer systemPlayer;
WavePlayer* current = nullptr;

} // namespace

WavePlayer& CurrentWavePlayer() { return current ? *current : systemPlayer; }
void SetWavePlayer(WavePlayer* player) { current = player; }

bool ParseWave(const std::vector<unsigned char>& b, WaveData& out)
{
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return false;
    bool format = false;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        const uint32_t length = Le32(b.data() + at + 4);
        const size_t body = at + 8;
        // The loop condition keeps this subtraction from going below zero, and a chunk that claims
        // more than is left ends the parse.
        if (length > b.size() - body)
            return false;
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && length >= 16) {
            if (Le16(b.data() + body) != 1 || Le16(b.data() + body + 14) != 16)
                return false; // 16-bit PCM only
            out.channels = Le16(b.data() + body + 2);
            out.rate = Le32(b.data() + body + 4);
            // While this is false a data chunk is passed over like an unknown one, so the format
            // has to come first.
            format = out.channels >= 1 && out.channels <= 2 && out.rate >= 8000 && out.rate <= 192000;
        } else if (std::memcmp(b.data() + at, "data", 4) == 0 && format) {
            out.samples.resize(length / 2);
            for (size_t i = 0; i < out.samples.size(); ++i)
                out.samples[i] = static_cast<short>(Le16(b.data() + body + 2 * i));
            return !out.samples.empty();
        }
        // Chunks are padded to even length: a 5-byte body advances by 6.
        at = body + length + (length & 1);
    }
    return false;
}

} // namespace qv::sound
