// The result sounds "Ding.wav" (a bell) and "Chord.wav" (a falling minor chord),
// synthesised as 16-bit mono PCM WAVE files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

std::vector<uint8_t> MakeDingWave();
std::vector<uint8_t> MakeChordWave();
// Writes both into `folder` (atomically); false when a file could not be written.
bool WriteResultSounds(const std::string& folder);
