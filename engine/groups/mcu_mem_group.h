// The I2C memory device group (kernel kinds 200 and 210): the memory group with its four
// range workers over the I2C transfers of the hardware link.
#pragma once
#include "engine/groups/mem_group.h"

#include <cstdint>

class TMCUMemGroup : public TMemGroup {
public:
    // Runs BindDefineNames, which takes the place of the memory group's binding.
    TMCUMemGroup(DeviceSelection& selection, TResourceFile* deviceFile);

    // The memory group's binding with "_VAR_tW" after "_VAR_ClockRate"; chip type 1
    // once the buffer is named.
    void BindDefineNames();

    // Chip type 0, then the memory group's release.
    void ReleaseDevice() override;
    int VerifyRange(const char* name, int unused1, int unused2, uint8_t blank, uint64_t first, uint64_t last) override;
    int ReadRange() override;
    int BlankCheckRange(uint64_t first, uint64_t last) override;
    int ProgramRange(const char* name, int reportAddress, int unused, uint8_t blank, uint64_t first,
                     uint64_t last) override;

    // Raw value of "_VAR_tW" (write cycle time), null when the device defines none.
    int32_t* writeTime = nullptr;
};
