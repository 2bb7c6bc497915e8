/*
 * Picks the limit of a parameter from its kind and its range mode or unit, and turns a value
 * outside that limit into a message. RangeRefusal and Editable share the two maximum functions,
 * where -1 stands for an unknown mode or unit and so marks a parameter that cannot be edited. Raw
 * values are compared as whole numbers; only the messages scale them to volts or tenths.
 */
#include "ui/para_values.h"

#include "devlib/fam_code.h"

#include <cstdio>

namespace qv::para {

int32_t VoltageMaximum(int rangeMode)
{
    switch (rangeMode) {
    case 0:
    case 1: return 6000;
    case 2: return 19760;
    case 3: return 18000;
    default: return -1;
    }
}

int32_t TimingMaximum(int unit)
{
    if (unit == 0)
        return 999;
    return unit == 1 || unit == 2 ? 9999 : -1;
}

namespace {

std::string IntRange(int maximum)
{
    char text[80];
    std::snprintf(text, sizeof text, "Value must be in the range %d to %d.", 0, maximum);
    return text;
}

} // namespace

std::string VoltageRangeMessage(int32_t maximum)
{
    char text[80];
    std::snprintf(text, sizeof text, "Value must be in the range %2.2f to %2.2f.", 0.0, maximum / 1000.0);
    return text;
}

std::string TimingRangeMessage(int unit)
{
    if (unit == 0)
        return IntRange(999);
    char text[80];
    std::snprintf(text, sizeof text, "Value must be in the range %4.1f to %4.1f.", 0.0, TimingMaximum(unit) / 10.0);
    return text;
}

std::string ConstantRangeMessage() { return IntRange(static_cast<int>(kConstantMaximum)); }

// An empty result means accepted. With a maximum of -1 every value is refused, since raw is either
// negative or above -1. The comparison runs on the 64-bit raw value, before any narrowing.
std::string RangeRefusal(const TFamVar& var, int64_t raw)
{
    switch (var.kind) {
    case Voltage: {
        const int32_t maximum = VoltageMaximum(var.rangeMode);
        return raw < 0 || raw > maximum ? VoltageRangeMessage(maximum) : std::string();
    }
    case Timing: return raw < 0 || raw > TimingMaximum(var.unit) ? TimingRangeMessage(var.unit) : std::string();
    case Constant: return raw < 0 || raw > kConstantMaximum ? ConstantRangeMessage() : std::string();
    default: return {};
    }
}

bool Editable(const TFamVar& var)
{
    switch (var.kind) {
    case Voltage: return VoltageMaximum(var.rangeMode) >= 0;
    case Timing: return TimingMaximum(var.unit) >= 0;
    case Constant: return true;
    default: return false;
    }
}

// n = 8 gives '9', n = 9 gives 'a' and n = 10 gives 'b'.
char Mnemonic(int n) { return static_cast<char>(n < 9 ? '1' + n : 'a' + (n - 9)); }

} // namespace qv::para
