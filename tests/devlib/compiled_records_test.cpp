// The compiled-in records whose contents are fixed in full, compared text for text: sector
// layouts, protection-option and configuration-register sets, and the catalogue tables.
#include "devlib/catalogue_tables.h"
#include "devlib/config_sets.h"
#include "devlib/engsect/sector_items.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Turns each compiled-in set into one line of text and compares it with a literal, so a failed
// test prints the whole set beside the expected one. Both Describe overloads build that line from
// CheckGroups and Layout, walking the set's masks, counts and parallel arrays. Sector layouts and
// ID-code rows are plain number lists and are compared as vectors instead. The tests only read the
// tables, so they share no state and can run in any order.
constexpr uint64_t K = 1024;

// Gives lower-case digits without prefix or padding: 0x7f becomes "7f" and 0 becomes "0". A 64-bit
// value needs at most 16 digits and the terminator, so 24 bytes are enough.
std::string Hex(uint64_t v)
{
    char text[24];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(v));
    return text;
}

// "caption presence: name|name..." for the present items of each check-box group.
std::string CheckGroups(const OptionGroup* groups, const CountedWordList* items, const CountedWordList* checked)
{
    std::string out;
    // A null item list means the set has no check boxes and gives an empty string. The length
    // comes from the item list alone, so groups must hold at least that many entries.
    for (int g = 0; items && g < items->count; ++g) {
        // The presence word is printed as well as the names, so a bit that moved is visible even
        // where two names look alike. An empty caption still leaves its space, which is why set 3
        // has two spaces before its second "ff".
        out += std::string(g ? "; " : "") + groups[g].caption + " " + Hex(items->words[g]) + ":";
        // Bit b of the word stands for itemNames[b], and a clear bit prints nothing. A colon at
        // the end of the text means no name has been added yet, which picks a space for the first
        // name and a bar for later ones.
        for (int b = 0; b < kConfigSlots; ++b)
            if (items->words[g] >> b & 1u)
                out += std::string(out.back() == ':' ? " " : "|") + groups[g].itemNames[b];
        // Default check marks are printed only for groups the list covers. For 10276 the word is
        // 20 hex, bit 5, which is QE in a list that starts with BP0 at bit 0.
        if (checked && g < checked->count)
            out += " checked " + Hex(checked->words[g]);
    }
    return out;
}

std::string Layout(const PageLayout* layout)
{
    // A set without a layout is a normal case and must not be dereferenced below.
    if (!layout)
        return "one page";
    std::string out = std::to_string(layout->pageCount) + " pages";
    // There is one bound more than there are pages, hence the <=. In set 10091 the last bound, 15,
    // equals its 8 numbers, 4 check-box groups and 3 choices together.
    for (int k = 0; k <= layout->pageCount; ++k)
        out += (k ? "," : " ") + std::to_string(layout->bounds[k]);
    return out;
}

std::string Describe(const ProtOptionSet& s)
{
    // Protection sets are printed without check defaults, so their text has no "checked" part.
    return CheckGroups(s.optionGroups, s.optionItems, nullptr) + " / " + Layout(s.pageLayout);
}

std::string Describe(const ConfigRegisterSet& s)
{
    std::string out = "numbers";
    // The walk ends at the first clear bit, so only entries packed from bit 0 are seen: a mask of
    // 0xf prints entries 0 to 3.
    for (int i = 0; s.numberMask >> i & 1u; ++i) {
        const NumericEntry& e = s.numericEntries[i];
        // Limits and radix come from the entry, but the default comes from a separate array with
        // the same index, so the two must stay in step.
        out += " " + std::string(e.name) + "(r" + std::to_string(e.radix) + " " + std::to_string(e.minimum) + ".."
               + std::to_string(e.maximum) + "=" + std::to_string(s.numberDefaults[i]) + (e.readOnly ? " ro)" : ")");
    }
    out += " / " + CheckGroups(s.optionGroups, s.optionItems, s.optionDefaults) + " / choices";
    // The choice mask is read in the same way, one low bit for each group in use.
    for (int r = 0; s.choiceMask >> r & 1u; ++r) {
        const OptionGroup& g = s.choiceGroups[r];
        out += std::string(r ? "; " : " ") + g.caption + ":";
        for (int i = 0; i < g.itemCount; ++i)
            out += std::string(i ? "|" : " ") + g.itemNames[i];
        // A set with no default list, or a list shorter than its groups, shows 0. The number is an
        // index into the names just printed: 1 for NVCR<2> selects "Disable", the second of the
        // two.
        out += " =" + std::to_string(s.choiceDefaults && r < s.choiceDefaults->count ? s.choiceDefaults->values[r] : 0);
    }
    return out + " / " + Layout(s.pageLayout);
}

TEST(CompiledRecords, ProtectionOptionSets)
{
    struct Case {
        uint16_t id;
        // Compared character for character, so spacing and spelling have to follow the stored
        // record exactly.
        const char* text;
    } cases[] = {
        {1, "Prot Options 7f: 000000H-> 003FFFH|004000H-> 005FFFH|006000H-> 007FFFH|008000H-> 00FFFFH|"
            "010000H-> 01FFFFH|020000H-> 02FFFFH|030000H-> 03FFFFH / one page"},
        {3, "Prot Options P0 ff: 000000H-> 001FFFH|002000H-> 005FFFH|006000H-> 006FFFH|007000H-> 007FFFH|"
            "008000H-> 008FFFH|009000H-> 009FFFH|00A000H-> 00DFFFH|00E000H-> 00FFFFH; "
            " ff: 010000H-> 017FFFH|018000H-> 01FFFFH|020000H-> 027FFFH|028000H-> 02FFFFH|030000H-> 037FFFH|"
            "038000H-> 03FFFFH|040000H-> 047FFFH|048000H-> 04FFFFH; "
            "Prot Options P1 3f: 050000H-> 057FFFH|058000H-> 05FFFFH|060000H-> 067FFFH|068000H-> 06FFFFH|"
            "070000H-> 077FFFH|078000H-> 07FFFFH / 2 pages 0,2,3"},
        {111, "Prot Options 3: SecSi Sector Pt|SecSi Factory Pt / one page"},
    };
    for (const Case& c : cases) {
        // The pointer is dereferenced next, so a missing set has to end the test here.
        const ProtOptionSet* s = FindProtOptionSet(c.id);
        ASSERT_NE(s, nullptr) << c.id;
        EXPECT_EQ(Describe(*s), c.text) << c.id;
    }
    // The list begins with 111, then 1.
    ASSERT_NE(theProtOptionSets, nullptr);
    // Order matters as well as content: lookups by id would still pass if the list were linked
    // differently.
    EXPECT_EQ(theProtOptionSets->head->id, 111);
    EXPECT_EQ(theProtOptionSets->head->next->id, 1);
}

TEST(CompiledRecords, ConfigurationRegisterSets)
{
    struct Case {
        uint16_t id;
        // A section with nothing in it keeps its separators, so a set with neither numbers nor
        // check boxes reads "numbers /  / choices".
        const char* text;
    } cases[] = {
        {10001, "numbers /  / choices Sofeware Protection: Enable|Disable =0 / one page"},
        {10002, "numbers / Boot Block Lockout 3: Lower Boot Block|Upper Boot Block / choices Sofeware Protection: "
                "Enable|Disable =0 / one page"},
        {10015, "numbers ID0(r16 0..4095=4095) ID1(r16 0..4095=4095) ID2(r16 0..4095=4095) ID3(r16 0..4095=4095) / "
                "Option 1: WDT Enable / choices Oscillator Type: LP Oscillator|XT Oscillator|HS Oscillator|RC "
                "Oscillator =0; Code Protection: Protection On|Protection Off =0 / one page"},
        {10091, "numbers ID0(r16 0..255=255) ID1(r16 0..255=255) ID2(r16 0..255=255) ID3(r16 0..255=255) "
                "ID4(r16 0..255=255) ID5(r16 0..255=255) ID6(r16 0..255=255) ID7(r16 0..255=255) / "
                "Config Options ff: Oscillator Disable|PWR Timer Disable|Brown Out Enable|WDT Enable|CCP2 MUX with "
                "RC1|STVR Enable|LVP Enable|Debuger Disable; Config Options 3f: CP0 not Protected|CP1 not "
                "Protected|CP2 not Protected|CP3 not Protected|CPB not Protected|CPD not Protected; Config Options "
                "7f: WRT0 not Protected|WRT1 not Protected|WRT2 not Protected|WRT3 not Protected|WRTC not "
                "Protected|WRTB not Protected|WRTD not Protected; Config Options 1f: EBTR0 not Protected|EBTR1 not "
                "Protected|EBTR2 not Protected|EBTR3 not Protected|EBTRB not Protected / choices Oscillator "
                "Selection: LP Oscillator|XT Oscillator|HS Oscillator|RC Oscillator|EC Oscillator|EC OSC2 as "
                "RA6|HS with PLL|RC OSC2 as RA6 =0; Brown-out Reset Volt: VBOR set to 4.5V|VBOR set to 4.2V|VBOR "
                "set to 2.7V|VBOR set to 2.0V =0; Watchdog Timer Postscaler Select: 1:1|1:2|1:4|1:8|1:16|1:32|"
                "1:64|1:128 =0 / 3 pages 0,8,12,15"},
        {10238, "numbers / Options 3f: BP0|BP1|BP2|TB|SRWD|OTP Lock / choices NVCR<2>: Dual Input Cmd: Enable|Disable "
                "=1; NVCR<3>: Quad Input Cmd: Enable|Disable =1; NVCR<4>: Reset/Hold Function: Disable|Enable =1; "
                "NVCR<8..6>: Output Driver: 000: Reserved|001: 90|010: 60|011: 45|100: Reserved|101: 20|110: 15|"
                "111: 30 =7; NVCR<11..9>: XIP at POR: 000: SIO Read|001: DOFR|010: DIOFR|011: QOFR|100: QIOFR|101: "
                "Reserved|110: Reserved|111: XIP Disabled =7; NVCR<15..12>: Dummy clock cycle: 0000|0001|0010|0011|"
                "0100|0101|0110|0111|1000|1001|1010|1011|1100|1101|1110|1111 =15 / 2 pages 0,5,7"},
        {10276, "numbers / Status Register 7f: BP0|BP1|BP2|BP3|BP4|QE|CMP checked 20 / choices / one page"},
    };
    for (const Case& c : cases) {
        const ConfigRegisterSet* s = FindConfigRegisterSet(c.id);
        ASSERT_NE(s, nullptr) << c.id;
        EXPECT_EQ(Describe(*s), c.text) << c.id;
    }
    ASSERT_NE(theConfigRegisterSets, nullptr);
    EXPECT_EQ(theConfigRegisterSets->head->id, 10001);
    EXPECT_EQ(theConfigRegisterSets->head->next->id, 10002);
}

TEST(CompiledRecords, SectorLayouts)
{
    struct Case {
        uint64_t n;
        // N is the total of the run counts. Layout 0x00B has 8 + 15 = 23 sectors, and 0x0BB has 4
        // * 254 plus 8 + 3 * 16 + 8, which is 1080. Neighbouring runs of equal size may stay
        // separate, as the three 1 K runs of 0x152 do.
        std::vector<uint64_t> runs; // N, then count and size of each run
    } cases[] = {
        {0x001, {5, 1, 16 * K, 2, 8 * K, 1, 96 * K, 1, 128 * K}},
        {0x002, {5, 1, 128 * K, 1, 96 * K, 2, 8 * K, 1, 16 * K}},
        {0x00B, {23, 8, 8 * K, 15, 64 * K}},
        {0x017, {14, 1, 16 * K, 1, 32 * K, 4, 8 * K, 1, 32 * K, 1, 16 * K, 6, 64 * K}},
        {0x0A7, {259, 4, 64 * K, 255, 256 * K}},
        {0x0BB,
         {1080, 8, 8 * K, 254, 64 * K, 16, 8 * K, 254, 64 * K, 16, 8 * K, 254, 64 * K, 16, 8 * K, 254, 64 * K, 8,
          8 * K}},
        {0x130, {8192, 8192, 4 * K}},
        {0x152, {259, 256, 64 * K, 1, 1 * K, 1, 1 * K, 1, 1 * K}},
        {0x15D, {4097, 4096, 64 * K, 1, 1 * K}},
        {0x15E, {1, 1, 64 * K}},
        {0x16E, {2, 1, 128 * K, 1, 64}},
    };
    for (const Case& c : cases) {
        // Layouts are found by a full id, the base plus the small number in the table.
        const SectorItem* item = FindSectorItem(kSectorLayoutIdBase + c.n);
        ASSERT_NE(item, nullptr) << std::hex << c.n;
        // The stored length covers the leading N too, so a missing or extra run fails as surely as
        // a wrong size.
        EXPECT_EQ(std::vector<uint64_t>(item->runList, item->runList + item->runListWords), c.runs) << std::hex << c.n;
    }
}

TEST(CompiledRecords, CatalogueTables)
{
    EXPECT_STREQ(DeviceTypeText(0), "EPROM");
    EXPECT_STREQ(DeviceTypeText(1), "Flash");
    EXPECT_STREQ(DeviceTypeText(2), "MCU");
    const IdCodeRow* row1 = IdCodeRowAt(1);
    ASSERT_NE(row1, nullptr);
    // The row's own count sets the length compared, so a row with an extra code fails.
    EXPECT_EQ(std::vector<uint16_t>(row1->codes, row1->codes + row1->count),
              (std::vector<uint16_t>{0x0020, 0x8811, 0x8810}));
    const IdCodeRow* row10 = IdCodeRowAt(10);
    ASSERT_NE(row10, nullptr);
    EXPECT_EQ(std::vector<uint16_t>(row10->codes, row10->codes + row10->count),
              (std::vector<uint16_t>{0x0001, 0x227E, 0x2202, 0x2201}));
    // Row 162 exists and holds no codes, which is different from having no row at all.
    EXPECT_EQ(IdCodeRowAt(162)->count, 0);
    const char* const captions[] = {"Man. ID", "Dev ID1", "Dev ID2", "Dev ID3"};
    for (int k = 0; k < 4; ++k)
        EXPECT_STREQ(IdCodeCaption(k), captions[k]);
    // The captions end after four, and the next index gives null rather than an empty text.
    EXPECT_EQ(IdCodeCaption(4), nullptr);
    EXPECT_STREQ(ShortNote(0), "No Note");
    EXPECT_STREQ(ShortNote(1), "Flash 0-7fffff,OTP 800000-800107.");
    EXPECT_STREQ(ShortNote(5), "Flash 0-7fffff,SecSi 800000-8000ff.");
}

} // namespace
