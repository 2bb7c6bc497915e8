// The limits of the programming parameters and their range messages, as plain functions:
// voltages in millivolts by range mode, timings by unit, constants.
#pragma once
#include <cstdint>
#include <string>

class TFamVar;

namespace qv::para {

enum Kind { Voltage = 0, Timing = 1, Constant = 2 };

// Largest voltage (mV) of a range mode: 0 and 1 6000, 2 19760, 3 18000; -1 for another.
int32_t VoltageMaximum(int rangeMode);
// Largest timing value of a unit: 0 (us) 999, 1 and 2 (tenths of ms, s) 9999; -1 for another.
int32_t TimingMaximum(int unit);
constexpr uint32_t kConstantMaximum = 30000000;

// "Value must be in the range %2.2f to %2.2f." with 0 and the maximum in volts.
std::string VoltageRangeMessage(int32_t maximum);
// "Value must be in the range %d to %d." (0, 999) for unit 0, else "Value must be in the
// range %4.1f to %4.1f." with 0 and the maximum in tenths.
std::string TimingRangeMessage(int unit);
// "Value must be in the range %d to %d." with 0 and 30000000.
std::string ConstantRangeMessage();

// The refusal text for a typed raw value, or empty when it is in range.
std::string RangeRefusal(const TFamVar& var, int64_t raw);
// A voltage with a known range mode, a timing with a known unit, or a constant.
bool Editable(const TFamVar& var);

// The label mnemonic of the n-th variable of a box (from 0): "1" to "9", then "a", "b" ...
char Mnemonic(int n);

} // namespace qv::para
