// Command packing of the Microwire transfers.
#pragma once
#include <cstdint>
#include <vector>

namespace qv::transfer {

// The first `bits` bits of the result are the frame: the opcode byte ORed into the top
// byte, and the value (address, or address and data) in the last bits - 2 bits, its lowest
// bit last. Any bit count from 1 to 64 + 2.
std::vector<uint8_t> PackMicrowireCommand(uint8_t opcode, uint64_t value, uint32_t bits);

} // namespace qv::transfer
