// Parsing and formatting of typed numbers for the dialog fields: no widgets here, so the
// rules are tested as plain functions. The Qt binding is ui/exchange.h.
#pragma once
#include <cstdint>
#include <string>

namespace qv::exchange {

extern const char* const kInvalidCharacters; // "Invalid characters found: "

// A whole-text unsigned 64-bit number: leading blanks, optional sign (minus negates
// modulo 2^64), in radix 16 an optional 0x/0X, digits of the radix in either case; too
// large gives the largest value. Only the first 64 characters count. Empty text is 0.
// Returns false when any character is left after the number (stores nothing).
bool ParseNumber(const std::string& text, int radix, uint64_t& value);
// Upper-case digits, no prefix, no leading zeros.
std::string FormatNumber(uint64_t value, int radix);

// "Value must be in the range %llXh(%lld) to  %llXh(%lld)." for the limits.
std::string RangeMessage(uint64_t minimum, uint64_t maximum);

// Radix 10, 32 bits (too large: the largest 32-bit value), first 31 characters.
bool ParseDecimal(const std::string& text, uint32_t& value);
std::string FormatDecimal(uint32_t value); // as a signed 32-bit number

enum class Refusal { None, Characters, Range };

// "<number>V" or "<number>.V" (case-insensitive); `canonical` receives the upper-cased
// text. The number is [+-]digits[.digits][E[+-]digits]; nothing else (no INF, NAN or hex
// floats). Millivolts = number * 1000 + 0.5 truncated toward zero, refused with Range
// when that is outside the signed 32-bit range.
Refusal ParseVoltage(const std::string& text, int32_t& millivolts, std::string& canonical);
std::string FormatVoltage(int32_t millivolts); // 3300 -> "3.3V", 5000 -> "5.V"

// Unit 0 "us" (value = number + 0.5), 1 "ms" and 2 "s" (value = number * 10 + 0.5,
// tenths); `canonical` receives the lower-cased text.
Refusal ParseTime(const std::string& text, int unit, int32_t& value, std::string& canonical);
std::string FormatTime(int32_t value, int unit); // 20/0 -> "20.us", 15/1 -> "1.5ms"

// The range message of the 32-bit fields: "Value must be in the range %d to %d."
std::string Range32Message();

} // namespace qv::exchange
