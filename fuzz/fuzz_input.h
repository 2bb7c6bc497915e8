// Helpers of the harnesses: the input in a private temporary file, for readers that take
// a path or a FILE*.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace qv::fuzz {

// Replaces the contents of this process's scratch file with the bytes; returns its path
// (empty when it cannot be written).
std::string WriteScratch(const uint8_t* data, size_t size);

} // namespace qv::fuzz
