// The option state of the mapped configuration set (ConfigState, also the layout of the
// operation options in a family's set-up block and in projects) and the descriptor that
// points at the set's group and entry definitions.
#pragma once
#include "devlib/config_sets.h"

#include <cstddef>
#include <cstdint>

struct ConfigState {
    uint32_t choiceMask;
    uint32_t numberMask;
    uint32_t optionItems[kConfigSlots];
    uint32_t optionChecked[kConfigSlots];
    uint64_t numbers[kConfigSlots];
    uint16_t choices[kConfigSlots];
};
// The stored form is exactly the in-memory one on a little-endian machine; the codec
// below still goes field by field.
constexpr size_t kConfigStateBytes = 584;
static_assert(offsetof(ConfigState, optionItems) == 8);
static_assert(offsetof(ConfigState, optionChecked) == 136);
static_assert(offsetof(ConfigState, numbers) == 264);
static_assert(offsetof(ConfigState, choices) == 520);
static_assert(sizeof(ConfigState) == kConfigStateBytes);

void DecodeConfigState(const uint8_t* bytes, ConfigState& state);
void EncodeConfigState(const ConfigState& state, uint8_t* bytes);

// 1 when both masks use only their lowest bits, as every set does; a state read from a
// file that does not is refused by its reader.
int ConfigStateMasksValid(const ConfigState& state);

struct ConfigDescriptor {
    const OptionGroup* optionGroups;
    const OptionGroup* choiceGroups;    // null for a protection-option set
    const NumericEntry* numericEntries; // null for a protection-option set
};

// The current device's configuration; null while it has none.
extern ConfigState* theConfigState;
extern ConfigDescriptor* theConfigDescriptor;

// Maps theSystemState.configSetId (configIsOptionSet tells the list) to its set and builds
// theConfigState and theConfigDescriptor, replacing any earlier pair. A missing set shows
// "The mapped set of configulation not found !" and leaves both null.
void SelectMappedConfiguration();

// The device group's release frees the descriptor, the kernel's destructor the state.
void ReleaseConfigDescriptor();
void ReleaseConfigState();
// Before a device's records are loaded: frees both and clears configSetMapped.
void ClearMappedConfiguration();
