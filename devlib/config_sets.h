// Compiled-in configuration sets: protection-option sets (ids 1..9999) and
// configuration-register sets (ids 10001 and up), each a static record linked into its
// list in declaration order. Constant data; only the `next` links are set at start-up.
#pragma once
#include "devlib/engsect/static_record_list.h"

#include <cstdint>

constexpr int kConfigSlots = 32; // option groups, items per group, numbers, choice groups

// Whether the set bits of a mask are its lowest ones (0, 0x1, 0x3, 0x7, ...), as every
// numberMask and choiceMask is.
constexpr bool MaskUsesLowestBits(uint32_t mask) { return (mask & (mask + 1u)) == 0; }

struct CountedWordList {
    int16_t count;
    uint32_t words[kConfigSlots];
};

struct CountedShortList {
    int16_t count;
    uint16_t values[kConfigSlots];
};

// One group box. Item names are indexed by item number; every name table has
// kConfigSlots entries (null where no item exists).
struct OptionGroup {
    const char* caption;
    uint16_t itemCount;
    const char* const* itemNames;
};

struct NumericEntry {
    const char* name;
    uint16_t width;
    int16_t radix;
    uint64_t maximum;
    uint64_t minimum;
    int32_t readOnly;
};

struct PageLayout {
    int16_t pageCount;  // 1 to 10
    int16_t bounds[11]; // pageCount + 1 rising item numbers, first 0, last = items
};

struct ProtOptionSet {
    uint16_t id;
    ProtOptionSet* next;
    const PageLayout* pageLayout;       // null: one page
    const OptionGroup* optionGroups;    // one per presence word
    const CountedWordList* optionItems; // presence word per group
    // Entries of optionGroups (checked against the presence list).
    uint8_t optionGroupCount;
};

struct ConfigRegisterSet {
    uint16_t id;
    ConfigRegisterSet* next;
    const PageLayout* pageLayout;
    const NumericEntry* numericEntries; // entry i belongs to bit i of numberMask
    uint32_t numberMask;
    const int32_t* numberDefaults; // one per set bit of numberMask
    const OptionGroup* optionGroups;
    const CountedWordList* optionItems;    // may be null
    const CountedWordList* optionDefaults; // may be null: all cleared
    const OptionGroup* choiceGroups;       // group r belongs to bit r of choiceMask
    uint32_t choiceMask;
    const CountedShortList* choiceDefaults; // may be null: 0 for every group
    // Entries of the arrays above, for checking the tables.
    uint8_t numericEntryCount;
    uint8_t numberDefaultCount;
    uint8_t optionGroupCount;
    uint8_t choiceGroupCount;
};

extern StaticRecordList<ProtOptionSet, uint16_t>* theProtOptionSets;
extern StaticRecordList<ConfigRegisterSet, uint16_t>* theConfigRegisterSets;

// Linear walks from the head; the first record with the id, or null.
const ProtOptionSet* FindProtOptionSet(uint16_t id);
const ConfigRegisterSet* FindConfigRegisterSet(uint16_t id);

// Links a record into its list (the table files call these from static initialisers).
bool LinkProtOptionSet(ProtOptionSet* set);
bool LinkConfigRegisterSet(ConfigRegisterSet* set);

// The invariants the mapping and the pages rely on. Each returns 1 when the record keeps
// them, else 0 with the first broken rule in *why (when why is given).
int ValidateProtOptionSet(const ProtOptionSet& set, const char** why = nullptr);
int ValidateConfigRegisterSet(const ConfigRegisterSet& set, const char** why = nullptr);
int ValidatePageLayout(const PageLayout& layout, int items, const char** why = nullptr);
