#include "ui/exchange_parse.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace qv::exchange {

const char* const kInvalidCharacters = "Invalid characters found: ";

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Letters count from 10 upward in either case, so 'F' and 'f' are both 15. The 99 for other
// characters is above the largest digit value, 35, so the test against the radix in LeadingNumber
// ends the number there.
int DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return 99;
}

// Leading number in the manner of strtoull: `end` is where the number stops (0 when
// nothing was converted); `negative` tells about a minus sign; `overflow` about a value
// beyond 64 bits.
uint64_t LeadingNumber(const std::string& s, int radix, size_t& end, bool& negative, bool& overflow)
{
    size_t i = 0;
    negative = false;
    overflow = false;
    end = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    if (radix == 16 && i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X') && i + 2 < s.size()
        && DigitValue(s[i + 2]) < 16) {
        i += 2;
    }
    uint64_t value = 0;
    size_t digits = 0;
    for (; i < s.size() && DigitValue(s[i]) < radix; ++i, ++digits) {
        uint64_t d = static_cast<uint64_t>(DigitValue(s[i]));
        if (value > (std::numeric_limits<uint64_t>::max() - d) / static_cast<uint64_t>(radix))
            overflow = true;
        else
            value = value * static_cast<uint64_t>(radix) + d;
    }
    if (digits == 0)
        return 0;
    end = i;
    return value;
}

// Strict decimal number at the start (after blanks): [+-]digits[.digits][e[+-]digits] with
// at least one mantissa digit. Returns the end, 0 when there is no number.
size_t DecimalEnd(const std::string& s)
{
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        size_t j = i + 1, frac = 0;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j])))
            ++j, ++frac;
        // A point needs a digit on at least one side: "5." and ".5" are numbers, "." is not.
        if (digits + frac == 0)
            return 0;
        i = j;
        digits += frac;
    }
    if (digits == 0)
        return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        size_t expDigits = 0;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j])))
            ++j, ++expDigits;
        // The exponent belongs to the number only when it has digits; otherwise the end stays
        // before the E, and the letter is left for the caller's unit check.
        if (expDigits > 0)
            i = j;
    }
    return i;
}

// Scaled and rounded as value * scale + 0.5 truncated toward zero, if it fits 32 bits.
Refusal Scale(const std::string& number, double scale, int32_t& out)
{
    // DecimalEnd has already limited the syntax, so strtod never sees INF, NAN or hex floats here.
    // An empty number, from a field holding just the unit, counts as 0.
    double v = number.empty() ? 0.0 : std::strtod(number.c_str(), nullptr);
    double scaled = v * scale + 0.5;
    // This must precede the cast, because converting a double outside the target range is
    // undefined. The bounds lie one beyond the 32-bit limits since truncation follows:
    // 2147483647.5 still gives 2147483647. An exponent too large for a double arrives as infinity
    // and is refused too.
    if (!std::isfinite(scaled) || scaled <= -2147483649.0 || scaled >= 2147483648.0)
        return Refusal::Range;
    out = static_cast<int32_t>(scaled);
    return Refusal::None;
}

// Shows about seven significant digits without trailing zeros but always with a point: 3.3 becomes
// "3.300000" and then "3.3", 5 becomes "5.".
std::string Fixed7(double v)
{
    double a = std::fabs(v);
    int intDigits = 1;
    for (double p = 10.0; a >= p && intDigits < 16; p *= 10.0)
        ++intDigits;
    int decimals = intDigits >= 7 ? 0 : 7 - intDigits;
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    std::string s = text;
    // With no decimals snprintf writes no point. Adding one stops the loop below from eating zeros
    // of the integer part: 1200000 becomes "1200000.", not "12".
    if (s.find('.') == std::string::npos)
        s += '.';
    while (s.back() == '0')
        s.pop_back();
    return s;
}

} // namespace

bool ParseNumber(const std::string& text, int radix, uint64_t& value)
{
    std::string s = text.substr(0, 64);
    if (s.empty()) {
        value = 0;
        return true;
    }
    size_t end;
    bool negative, overflow;
    uint64_t v = LeadingNumber(s, radix, end, negative, overflow);
    // Trailing blanks fail here, as does text of blanks alone, for which `end` is 0.
    if (end != s.size())
        return false;
    // Overflow wins over the sign. Without it, "-1" gives 0xFFFFFFFFFFFFFFFF.
    value = overflow ? std::numeric_limits<uint64_t>::max() : negative ? 0 - v : v;
    return true;
}

std::string FormatNumber(uint64_t value, int radix)
{
    if (radix < 2 || radix > 36)
        radix = 10;
    const char* digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string s;
    // The body runs at least once, so that 0 gives "0" and not an empty string.
    do {
        s.insert(s.begin(), digits[value % static_cast<uint64_t>(radix)]);
        value /= static_cast<uint64_t>(radix);
    } while (value);
    return s;
}

std::string RangeMessage(uint64_t minimum, uint64_t maximum)
{
    char text[160];
    std::snprintf(text, sizeof text, "Value must be in the range %llXh(%lld) to  %llXh(%lld).",
                  static_cast<unsigned long long>(minimum), static_cast<long long>(minimum),
                  static_cast<unsigned long long>(maximum), static_cast<long long>(maximum));
    return text;
}

bool ParseDecimal(const std::string& text, uint32_t& value)
{
    std::string s = text.substr(0, 31);
    if (s.empty()) {
        value = 0;
        return true;
    }
    size_t end;
    bool negative, overflow;
    uint64_t v = LeadingNumber(s, 10, end, negative, overflow);
    if (end != s.size())
        return false;
    // The magnitude is tested before the sign is applied. "4294967296" is clamped to 0xFFFFFFFF,
    // and "-1" wraps to that same value, which FormatDecimal shows as -1.
    if (overflow || v > 0xFFFFFFFFull)
        value = 0xFFFFFFFFu;
    else
        value = negative ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    return true;
}

std::string FormatDecimal(uint32_t value) { return std::to_string(static_cast<int32_t>(value)); }

Refusal ParseVoltage(const std::string& text, int32_t& millivolts, std::string& canonical)
{
    std::string s = text.substr(0, 31);
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    size_t end = DecimalEnd(s);
    std::string rest = s.substr(end);
    // "3.3V" leaves "V", and so does "5.V", since DecimalEnd takes the point with the digits. ".V"
    // is left over after an exponent, as in "1E3.V", or when no digits were typed.
    if (rest != "V" && rest != ".V")
        return Refusal::Characters;
    int32_t mv = 0;
    Refusal r = Scale(s.substr(0, end), 1000.0, mv);
    if (r != Refusal::None)
        return r;
    millivolts = mv;
    canonical = s;
    return Refusal::None;
}

std::string FormatVoltage(int32_t millivolts) { return Fixed7(millivolts / 1000.0) + "V"; }

Refusal ParseTime(const std::string& text, int unit, int32_t& value, std::string& canonical)
{
    static const char* const kUnits[3] = {"us", "ms", "s"};
    // Checked before `unit` is used as an index into the table.
    if (unit < 0 || unit > 2)
        return Refusal::Characters;
    std::string s = text.substr(0, 31);
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t end = DecimalEnd(s);
    std::string rest = s.substr(end);
    std::string u = kUnits[unit];
    // The unit must be the field's own: "5s" is refused in a ms field, not converted. "1.5ms" with
    // unit 1 leaves "ms" and is stored as 15.
    if (rest.size() > 3 || (rest != u && rest != "." + u))
        return Refusal::Characters;
    int32_t v = 0;
    Refusal r = Scale(s.substr(0, end), unit == 0 ? 1.0 : 10.0, v);
    if (r != Refusal::None)
        return r;
    value = v;
    canonical = s;
    return Refusal::None;
}

std::string FormatTime(int32_t value, int unit)
{
    static const char* const kUnits[3] = {"us", "ms", "s"};
    double v = unit == 1 || unit == 2 ? value / 10.0 : static_cast<double>(value);
    return Fixed7(v) + (unit >= 0 && unit <= 2 ? kUnits[unit] : "");
}

std::string Range32Message()
{
    char text[80];
    std::snprintf(text, sizeof text, "Value must be in the range %d to %d.", std::numeric_limits<int32_t>::min(),
                  std::numeric_limits<int32_t>::max());
    return text;
}

} // namespace qv::exchange
