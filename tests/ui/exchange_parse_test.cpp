#include "ui/exchange_parse.h"

#include <gtest/gtest.h>

using namespace qv::exchange;

TEST(ExchangeParse, NumberTable)
{
    struct Case {
        const char* text;
        int radix;
        bool ok;
        uint64_t value;
    };
    // clang-format off
    const Case cases[] = {
        {"1f", 16, true, 31},          {"0x1F", 16, true, 31},       {"0X1f", 16, true, 31},
        {"1G", 16, false, 0},          {"", 16, true, 0},            {"   ", 16, false, 0},
        {"  +10", 16, true, 16},       {"-1", 10, true, ~0ull},      {"10 ", 10, false, 0},
        {"0x", 16, false, 0},          {"x1", 16, false, 0},         {"99999999999999999999999", 10, true, ~0ull},
        {"FFFFFFFFFFFFFFFF", 16, true, ~0ull}, {"10000000000000000", 16, true, ~0ull},
        {"0x10", 10, false, 0},        {"777", 8, true, 511},        {"8", 8, false, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        uint64_t v = 12345;
        EXPECT_EQ(ParseNumber(c.text, c.radix, v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : 12345u) << c.text;
    }
    EXPECT_EQ(FormatNumber(255, 16), "FF");
    EXPECT_EQ(FormatNumber(0, 16), "0");
    EXPECT_EQ(FormatNumber(~0ull, 10), "18446744073709551615");
}

TEST(ExchangeParse, RangeMessages)
{
    // Each bound appears in hexadecimal and then in decimal; the two blanks before the upper bound
    // are part of the text.
    EXPECT_EQ(RangeMessage(0, 0xFF), "Value must be in the range 0h(0) to  FFh(255).");
    EXPECT_EQ(RangeMessage(0, 0xFFFFFFFF), "Value must be in the range 0h(0) to  FFFFFFFFh(4294967295).");
    EXPECT_EQ(Range32Message(), "Value must be in the range -2147483648 to 2147483647.");
}

TEST(ExchangeParse, DecimalTable)
{
    struct Case {
        const char* text;
        bool ok;
        uint32_t value;
    };
    const Case cases[] = {
        {"500000", true, 500000},          {"12a", false, 0}, {"-1", true, 0xFFFFFFFFu},
        {"4294967296", true, 0xFFFFFFFFu}, {"", true, 0},     {"0x10", false, 0},
    };
    for (const Case& c : cases) {
        uint32_t v = 7;
        EXPECT_EQ(ParseDecimal(c.text, v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : 7u) << c.text;
    }
    EXPECT_EQ(FormatDecimal(500000), "500000");
}

TEST(ExchangeParse, VoltageTable)
{
    struct Case {
        const char* text;
        Refusal result;
        int32_t mv;
        const char* canonical;
    };
    // clang-format off
    const Case cases[] = {
        {"3.3v", Refusal::None, 3300, "3.3V"},   {"5.V", Refusal::None, 5000, "5.V"},
        {".V", Refusal::None, 0, ".V"},          {"5", Refusal::Characters, 0, ""},
        {"5 V", Refusal::Characters, 0, ""},     {"1.8e0V", Refusal::None, 1800, "1.8E0V"},
        {"1e12V", Refusal::Range, 0, ""},        {"1e999V", Refusal::Range, 0, ""},
        {"INFV", Refusal::Characters, 0, ""},    {"NANV", Refusal::Characters, 0, ""},
        {"0x1p3V", Refusal::Characters, 0, ""},  {"5VV", Refusal::Characters, 0, ""},
        {"2147483.647V", Refusal::None, 2147483647, "2147483.647V"},
        {"2147483.648V", Refusal::Range, 0, ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        int32_t mv = -7;
        std::string canonical;
        EXPECT_EQ(ParseVoltage(c.text, mv, canonical), c.result) << c.text;
        EXPECT_EQ(mv, c.result == Refusal::None ? c.mv : -7) << c.text;
        // Stays empty after a refusal.
        EXPECT_EQ(canonical, c.canonical) << c.text;
    }
    EXPECT_EQ(FormatVoltage(3300), "3.3V");
    // Whole volts keep their decimal point, a form the parser accepts back as 5000.
    EXPECT_EQ(FormatVoltage(5000), "5.V");
    EXPECT_EQ(FormatVoltage(0), "0.V");
    EXPECT_EQ(FormatVoltage(1234), "1.234V");
}

TEST(ExchangeParse, TimeTable)
{
    struct Case {
        const char* text;
        int unit;
        Refusal result;
        int32_t value;
    };
    // clang-format off
    const Case cases[] = {
        {"2.5ms", 1, Refusal::None, 25},  {"2.5us", 1, Refusal::Characters, 0},
        {"1s", 2, Refusal::None, 10},     {"999us", 0, Refusal::None, 999},
        {"20", 0, Refusal::Characters, 0}, {"20.US", 0, Refusal::None, 20},
        {"1ms", 3, Refusal::Characters, 0}, {"1e10s", 2, Refusal::Range, 0},
        {"5 ms", 1, Refusal::Characters, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        int32_t v = -7;
        std::string canonical;
        EXPECT_EQ(ParseTime(c.text, c.unit, v, canonical), c.result) << c.text;
        EXPECT_EQ(v, c.result == Refusal::None ? c.value : -7) << c.text;
    }
    EXPECT_EQ(FormatTime(20, 0), "20.us");
    EXPECT_EQ(FormatTime(15, 1), "1.5ms");
    EXPECT_EQ(FormatTime(30, 2), "3.s");
    // An unknown unit is neither scaled nor given a suffix: 30 stays "30.", where unit 2 makes it
    // "3.s".
    EXPECT_EQ(FormatTime(30, 9), "30.");
}
