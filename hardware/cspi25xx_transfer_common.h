// Helpers shared by the transfer sources of the hardware link.
#pragma once
#include <cstdint>

#include "platform/bridge/bridge.h"

class CSPI25XX;

namespace qv::transfer {

constexpr uint32_t kChunk = 0x8000; // bytes per library call of a long read
constexpr uint32_t kMaxSpiRead = 0x10000;
constexpr uint32_t kMaxAddressBytes = 8; // the address is a 64-bit value

// Start state of a frame: clock and data low; chip select idle high (SPI) or low (Microwire).
bridge::SpiStart FrameStart(uint32_t chipSelect, bool microwire);
// count address bytes, most significant first.
void PutAddress(uint8_t* out, uint64_t address, uint32_t count);
// Logs a failed library call of a transfer; returns 0.
int Failed(const char* bus, bridge::BridgeStatus status);
// Logs a refused transfer (the literal text what); returns 0.
int Refused(const char* what);
// Sends what is staged (the stage is then empty); a failed send fails the caller.
int FlushStage(CSPI25XX& p);

} // namespace qv::transfer
