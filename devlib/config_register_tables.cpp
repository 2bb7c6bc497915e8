// The compiled-in configuration-register sets, in list order.
#include "devlib/config_sets.h"

#include <iterator>

// Defined beside the records so that every user of the list links them in.
StaticRecordList<ConfigRegisterSet, uint16_t>* theConfigRegisterSets = nullptr;

namespace {

using Names = const char* const[kConfigSlots];
// Takes the element count from the array type, so a record's count follows its table when entries
// are added. It does not suit a Names list, whose type always has kConfigSlots elements; those
// lengths are written by hand in the OptionGroup. A record without a table passes nullptr and a
// literal 0.
template <typename T, size_t N>
constexpr uint8_t Count(const T (&)[N])
{
    // The result is 8 bits wide, so a table may have at most 255 entries.
    return static_cast<uint8_t>(N);
}

// Unused slots after the last label are null. The group that uses the list must give the number of
// real labels, here 2.
Names kEnableDisable = {"Enable", "Disable"};
// The same two words in the opposite order: position 0 is Disable here and Enable in the list
// above. Swapping one list for the other reverses the meaning of a stored position.
Names kDisableEnable = {"Disable", "Enable"};

// 10001: software protection only.
const OptionGroup kChoices10001[] = {{"Sofeware Protection", 2, kEnableDisable}};
// clang-format off
ConfigRegisterSet kSet10001 = {
    .id = 10001, .next = nullptr, .pageLayout = nullptr, .numericEntries = nullptr,
    .numberMask = 0, .numberDefaults = nullptr, .optionGroups = nullptr, .optionItems = nullptr,
    .optionDefaults = nullptr, .choiceGroups = kChoices10001, .choiceMask = 0x1,
    .choiceDefaults = nullptr, .numericEntryCount = 0, .numberDefaultCount = 0,
    .optionGroupCount = 0, .choiceGroupCount = Count(kChoices10001)};
// clang-format on
const bool kLinked10001 = LinkConfigRegisterSet(&kSet10001);

// 10002: boot block lockout and software protection.
Names kBootBlocks = {"Lower Boot Block", "Upper Boot Block"};
// The 2 must match the number of labels in kBootBlocks.
const OptionGroup kGroups10002[] = {{"Boot Block Lockout", 2, kBootBlocks}};
// One word for the one option group. 0x3 has two bits set, one for each of its two labels.
const CountedWordList kItems10002 = {1, {0x3}};
const OptionGroup kChoices10002[] = {{"Sofeware Protection", 2, kEnableDisable}};
// clang-format off
ConfigRegisterSet kSet10002 = {
    .id = 10002, .next = nullptr, .pageLayout = nullptr, .numericEntries = nullptr,
    .numberMask = 0, .numberDefaults = nullptr, .optionGroups = kGroups10002,
    .optionItems = &kItems10002, .optionDefaults = nullptr, .choiceGroups = kChoices10002,
    .choiceMask = 0x1, .choiceDefaults = nullptr, .numericEntryCount = 0,
    .numberDefaultCount = 0, .optionGroupCount = Count(kGroups10002),
    .choiceGroupCount = Count(kChoices10002)};
// clang-format on
const bool kLinked10002 = LinkConfigRegisterSet(&kSet10002);

// 10015: microcontroller ID words, watchdog, oscillator and code protection.
const NumericEntry kNumbers10015[] = {
    {"ID0", 4, 16, 4095, 0, 0}, {"ID1", 4, 16, 4095, 0, 0}, {"ID2", 4, 16, 4095, 0, 0}, {"ID3", 4, 16, 4095, 0, 0}};
// One default for each numeric entry, in the same order; each repeats the 4095 found in its entry.
const int32_t kNumberDefaults10015[] = {4095, 4095, 4095, 4095};
Names kWdt = {"WDT Enable"};
const OptionGroup kGroups10015[] = {{"Option", 1, kWdt}};
// The single label of the group gives a word with a single bit, 0x1.
const CountedWordList kItems10015 = {1, {0x1}};
// Four labels at positions 0 to 3, matching the 4 in the choice group below.
Names kOscillators10015 = {"LP Oscillator", "XT Oscillator", "HS Oscillator", "RC Oscillator"};
Names kProtection10015 = {"Protection On", "Protection Off"};
// Two choice groups, so the record's choiceMask is 0x3, with one bit for each group. A further
// group needs a further bit.
const OptionGroup kChoices10015[] = {{"Oscillator Type", 4, kOscillators10015},
                                     {"Code Protection", 2, kProtection10015}};
// clang-format off
ConfigRegisterSet kSet10015 = {
    .id = 10015, .next = nullptr, .pageLayout = nullptr, .numericEntries = kNumbers10015,
    .numberMask = 0xf, .numberDefaults = kNumberDefaults10015, .optionGroups = kGroups10015,
    .optionItems = &kItems10015, .optionDefaults = nullptr, .choiceGroups = kChoices10015,
    .choiceMask = 0x3, .choiceDefaults = nullptr, .numericEntryCount = Count(kNumbers10015),
    .numberDefaultCount = Count(kNumberDefaults10015), .optionGroupCount = Count(kGroups10015),
    .choiceGroupCount = Count(kChoices10015)};
// clang-format on
const bool kLinked10015 = LinkConfigRegisterSet(&kSet10015);

// 10091: microcontroller ID bytes, configuration fuses and three choices over three pages.
const NumericEntry kNumbers10091[] = {{"ID0", 3, 16, 255, 0, 0}, {"ID1", 3, 16, 255, 0, 0}, {"ID2", 3, 16, 255, 0, 0},
                                      {"ID3", 3, 16, 255, 0, 0}, {"ID4", 3, 16, 255, 0, 0}, {"ID5", 3, 16, 255, 0, 0},
                                      {"ID6", 3, 16, 255, 0, 0}, {"ID7", 3, 16, 255, 0, 0}};
// Eight defaults for the eight entries ID0 to ID7, which also agree with the eight bits of
// numberMask 0xff.
const int32_t kNumberDefaults10091[] = {255, 255, 255, 255, 255, 255, 255, 255};
Names kFuses10091 = {"Oscillator Disable", "PWR Timer Disable", "Brown Out Enable", "WDT Enable",
                     "CCP2 MUX with RC1",  "STVR Enable",       "LVP Enable",       "Debuger Disable"};
// The labels name the unprotected state, so a selected entry reads as "not Protected".
Names kCodeProt10091 = {"CP0 not Protected", "CP1 not Protected", "CP2 not Protected",
                        "CP3 not Protected", "CPB not Protected", "CPD not Protected"};
Names kWriteProt10091 = {"WRT0 not Protected", "WRT1 not Protected", "WRT2 not Protected", "WRT3 not Protected",
                         "WRTC not Protected", "WRTB not Protected", "WRTD not Protected"};
Names kReadProt10091 = {"EBTR0 not Protected", "EBTR1 not Protected", "EBTR2 not Protected", "EBTR3 not Protected",
                        "EBTRB not Protected"};
// The four groups share one title and are told apart only by position. That position also pairs
// each group with its word in kItems10091, so both tables must keep the same order.
const OptionGroup kGroups10091[] = {{"Config Options", 8, kFuses10091},
                                    {"Config Options", 6, kCodeProt10091},
                                    {"Config Options", 7, kWriteProt10091},
                                    {"Config Options", 5, kReadProt10091}};
// The leading 4 is the number of words, one for each group. The words have 8, 6, 7 and 5 bits set,
// matching the label counts; a fuse added to a group needs its bit here as well.
const CountedWordList kItems10091 = {4, {0xff, 0x3f, 0x7f, 0x1f}};
Names kOscillators10091 = {"LP Oscillator", "XT Oscillator",  "HS Oscillator", "RC Oscillator",
                           "EC Oscillator", "EC OSC2 as RA6", "HS with PLL",   "RC OSC2 as RA6"};
Names kBrownOut10091 = {"VBOR set to 4.5V", "VBOR set to 4.2V", "VBOR set to 2.7V", "VBOR set to 2.0V"};
// Position n holds the ratio 1 to 2^n: position 3 is 1:8 and position 7 is 1:128.
Names kPostscaler10091 = {"1:1", "1:2", "1:4", "1:8", "1:16", "1:32", "1:64", "1:128"};
// Three groups, matching the three bits of choiceMask 0x7.
const OptionGroup kChoices10091[] = {{"Oscillator Selection", 8, kOscillators10091},
                                     {"Brown-out Reset Volt", 4, kBrownOut10091},
                                     {"Watchdog Timer Postscaler Select", 8, kPostscaler10091}};
// Three pages need four boundaries. The last one, 15, is the sum of 8 numeric entries, 4 option
// groups and 3 choice groups, and the cuts at 8 and 12 fall where one kind ends and the next
// begins. Adding an entry or group moves the boundaries after it.
const PageLayout kPages10091 = {3, {0, 8, 12, 15}};
// clang-format off
ConfigRegisterSet kSet10091 = {
    .id = 10091, .next = nullptr, .pageLayout = &kPages10091, .numericEntries = kNumbers10091,
    .numberMask = 0xff, .numberDefaults = kNumberDefaults10091, .optionGroups = kGroups10091,
    .optionItems = &kItems10091, .optionDefaults = nullptr, .choiceGroups = kChoices10091,
    .choiceMask = 0x7, .choiceDefaults = nullptr, .numericEntryCount = Count(kNumbers10091),
    .numberDefaultCount = Count(kNumberDefaults10091), .optionGroupCount = Count(kGroups10091),
    .choiceGroupCount = Count(kChoices10091)};
// clang-format on
const bool kLinked10091 = LinkConfigRegisterSet(&kSet10091);

// 10238: block protection bits and the non-volatile configuration register fields.
Names kOptions10238 = {"BP0", "BP1", "BP2", "TB", "SRWD", "OTP Lock"};
const OptionGroup kGroups10238[] = {{"Options", 6, kOptions10238}};
// Six labels, so six bits: 0x3f.
const CountedWordList kItems10238 = {1, {0x3f}};
// Each label begins with its own position in binary, for example "101: 20" at position 5. Reserved
// codes keep their place so that the later labels do not shift.
Names kDriver10238 = {"000: Reserved", "001: 90", "010: 60", "011: 45",
                      "100: Reserved", "101: 20", "110: 15", "111: 30"};
// Ordered by the binary prefix as well; "111: XIP Disabled" is at position 7.
Names kXip10238 = {"000: SIO Read", "001: DOFR",     "010: DIOFR",    "011: QOFR",
                   "100: QIOFR",    "101: Reserved", "110: Reserved", "111: XIP Disabled"};
// All sixteen 4-bit patterns in counting order, so "1010" is at position 10.
Names kDummy10238 = {"0000", "0001", "0010", "0011", "0100", "0101", "0110", "0111",
                     "1000", "1001", "1010", "1011", "1100", "1101", "1110", "1111"};
// The number of labels follows from the bit range in the title: one bit gives 2, the three bits of
// <8..6> give 8, and the four bits of <15..12> give 16. NVCR<4> takes the reversed list, so there
// position 0 reads Disable.
const OptionGroup kChoices10238[] = {
    {"NVCR<2>: Dual Input Cmd", 2, kEnableDisable},      {"NVCR<3>: Quad Input Cmd", 2, kEnableDisable},
    {"NVCR<4>: Reset/Hold Function", 2, kDisableEnable}, {"NVCR<8..6>: Output Driver", 8, kDriver10238},
    {"NVCR<11..9>: XIP at POR", 8, kXip10238},           {"NVCR<15..12>: Dummy clock cycle", 16, kDummy10238}};
// Six values, one for each choice group in order. Counted from zero, 1, 7 and 15 are the last
// positions in lists of 2, 8 and 16 labels. The first two groups thus start at Disable, the third
// at Enable, and the driver at "111: 30".
const CountedShortList kChoiceDefaults10238 = {6, {1, 1, 1, 7, 7, 15}};
// Two pages with boundaries 0, 5 and 7. The total of 7 is one option group plus six choice groups,
// so the first page takes five of them and the second the remaining two.
const PageLayout kPages10238 = {2, {0, 5, 7}};
// clang-format off
ConfigRegisterSet kSet10238 = {
    .id = 10238, .next = nullptr, .pageLayout = &kPages10238, .numericEntries = nullptr,
    .numberMask = 0, .numberDefaults = nullptr, .optionGroups = kGroups10238,
    .optionItems = &kItems10238, .optionDefaults = nullptr, .choiceGroups = kChoices10238,
    .choiceMask = 0x3f, .choiceDefaults = &kChoiceDefaults10238, .numericEntryCount = 0,
    .numberDefaultCount = 0, .optionGroupCount = Count(kGroups10238),
    .choiceGroupCount = Count(kChoices10238)};
// clang-format on
const bool kLinked10238 = LinkConfigRegisterSet(&kSet10238);

// 10276: one status register with the quad-enable bit set by default.
Names kStatus10276 = {"BP0", "BP1", "BP2", "BP3", "BP4", "QE", "CMP"};
const OptionGroup kGroups10276[] = {{"Status Register", 7, kStatus10276}};
// Seven labels, so seven bits: 0x7f. This word covers the whole group, while the next one picks
// out what is set at the start.
const CountedWordList kItems10276 = {1, {0x7f}};
// 0x20 is bit 5, and counting from BP0 as 0, position 5 is QE. Inserting a label before QE would
// move the default to another bit.
const CountedWordList kChecked10276 = {1, {0x20}};
// clang-format off
ConfigRegisterSet kSet10276 = {
    .id = 10276, .next = nullptr, .pageLayout = nullptr, .numericEntries = nullptr,
    .numberMask = 0, .numberDefaults = nullptr, .optionGroups = kGroups10276,
    .optionItems = &kItems10276, .optionDefaults = &kChecked10276, .choiceGroups = nullptr,
    .choiceMask = 0, .choiceDefaults = nullptr, .numericEntryCount = 0,
    .numberDefaultCount = 0, .optionGroupCount = Count(kGroups10276), .choiceGroupCount = 0};
// clang-format on
const bool kLinked10276 = LinkConfigRegisterSet(&kSet10276);

} // namespace
