/*
 * Computes two short sounds as sums of fading sine waves and stores each as a WAVE file. The Make
 * functions hand their partials to Synthesise, which returns header and samples in one byte
 * vector, and WriteResultSounds passes that vector to WriteAtomically.
 */
#include "tools/result_sounds.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

constexpr uint32_t kRate = 22050;

// WAVE fields are little-endian whatever the host: 22050 is 0x5622 and goes out as 22 56.
void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, static_cast<uint16_t>(v));
    Put16(out, static_cast<uint16_t>(v >> 16));
}

// Partials (frequency, amplitude), each fading with `decay` per second, over `seconds`.
std::vector<uint8_t> Synthesise(const std::vector<std::pair<double, double>>& partials, double seconds, double decay)
{
    const uint32_t frames = static_cast<uint32_t>(seconds * kRate);
    std::vector<uint8_t> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36. A sound of 0.6 s has 13230 frames, so 26460 data bytes and a
    // size of 26496.
    Put32(out, 36 + frames * 2);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(out, 16);
    Put16(out, 1); // PCM
    Put16(out, 1); // mono
    Put32(out, kRate);
    Put32(out, kRate * 2);
    Put16(out, 2);
    Put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(out, frames * 2);
    const double pi = 3.14159265358979323846;
    for (uint32_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Rises from 0 to 1 over the first 5 ms, about 110 samples, so the sound does not start
        // with a click.
        const double attack = std::min(1.0, t / 0.005);
        double v = 0;
        for (const auto& [f, a] : partials)
            v += a * std::sin(2 * pi * f * t);
        // The amplitudes of one sound must add up to less than about 1.66 to fit 16 bits; the
        // chord's 1.15 peaks at no more than 22609.
        v *= attack * std::exp(-decay * t) * 0.6 * 32767;
        Put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v))));
    }
    return out;
}

bool WriteAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    // Written beside the target, so the rename stays within one folder and a reader never meets a
    // half-written sound.
    const std::filesystem::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Flushed before the test so that errors held back by buffering show up; the block's end
        // then closes the file ahead of the rename.
        out.flush();
        if (!out)
            return false;
    }
    std::error_code e;
    std::filesystem::rename(temporary, path, e);
    return !e;
}

} // namespace

std::vector<uint8_t> MakeDingWave() { return Synthesise({{1318.5, 0.6}, {2637.0, 0.25}, {3955.5, 0.1}}, 0.6, 7.0); }

std::vector<uint8_t> MakeChordWave()
{
    // A minor: A, C and E, with the A an octave lower beneath them.
    return Synthesise({{440.0, 0.35}, {523.25, 0.3}, {659.25, 0.3}, {220.0, 0.2}}, 0.7, 4.0);
}

bool WriteResultSounds(const std::string& folder)
{
    const std::filesystem::path dir(folder);
    return WriteAtomically(dir / "Ding.wav", MakeDingWave()) && WriteAtomically(dir / "Chord.wav", MakeChordWave());
}
