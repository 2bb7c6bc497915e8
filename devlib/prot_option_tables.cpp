// The compiled-in protection-option sets, in list order.
#include "devlib/config_sets.h"

// Defined beside the records so that every user of the list links them in.
StaticRecordList<ProtOptionSet, uint16_t>* theProtOptionSets = nullptr;

namespace {

using Names = const char* const[kConfigSlots];

// Set 111: security sector protection.
Names kNames111 = {"SecSi Sector Pt", "SecSi Factory Pt", "SecSi Sector Pt(Chip 1)", "SecSi Sector Pt(Chip 2)"};
const OptionGroup kGroups111[] = {{"Prot Options", 2, kNames111}};
const CountedWordList kItems111 = {1, {0x3}};
ProtOptionSet kSet111 = {111, nullptr, nullptr, kGroups111, &kItems111, 1};
const bool kLinked111 = LinkProtOptionSet(&kSet111);

// Set 1: bottom boot block ranges.
Names kNames1 = {"000000H-> 003FFFH", "004000H-> 005FFFH", "006000H-> 007FFFH", "008000H-> 00FFFFH",
                 "010000H-> 01FFFFH", "020000H-> 02FFFFH", "030000H-> 03FFFFH"};
const OptionGroup kGroups1[] = {{"Prot Options", 7, kNames1}};
// Seven names need seven bits: 0x7f is bits 0 to 6.
const CountedWordList kItems1 = {1, {0x7f}};
ProtOptionSet kSet1 = {1, nullptr, nullptr, kGroups1, &kItems1, 1};
const bool kLinked1 = LinkProtOptionSet(&kSet1);

// Set 3: parameter sectors, then 32 KiB ranges over two pages.
Names kNames3P0 = {"000000H-> 001FFFH", "002000H-> 005FFFH", "006000H-> 006FFFH", "007000H-> 007FFFH",
                   "008000H-> 008FFFH", "009000H-> 009FFFH", "00A000H-> 00DFFFH", "00E000H-> 00FFFFH"};
Names kNames3P0b = {"010000H-> 017FFFH", "018000H-> 01FFFFH", "020000H-> 027FFFH", "028000H-> 02FFFFH",
                    "030000H-> 037FFFH", "038000H-> 03FFFFH", "040000H-> 047FFFH", "048000H-> 04FFFFH"};
Names kNames3P1 = {"050000H-> 057FFFH", "058000H-> 05FFFFH", "060000H-> 067FFFH",
                   "068000H-> 06FFFFH", "070000H-> 077FFFH", "078000H-> 07FFFFH"};
const OptionGroup kGroups3[] = {
    {"Prot Options P0", 8, kNames3P0}, {"", 8, kNames3P0b}, {"Prot Options P1", 6, kNames3P1}};
// One mask per group, with 8, 8 and 6 bits set to match the name counts.
const CountedWordList kItems3 = {3, {0xff, 0xff, 0x3f}};
// Page 0 takes groups 0 and 1, page 1 takes group 2, and the final 3 closes the last page.
const PageLayout kPages3 = {2, {0, 2, 3}};
ProtOptionSet kSet3 = {3, nullptr, &kPages3, kGroups3, &kItems3, 3};
const bool kLinked3 = LinkProtOptionSet(&kSet3);

} // namespace
