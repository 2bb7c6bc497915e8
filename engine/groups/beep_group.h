// The Microwire device group (kernel kinds 100 and 110): the memory group with its four
// range workers over the Microwire transfers of the hardware link.
#pragma once
#include "engine/groups/mem_group.h"

#include <cstdint>

// The programmer's I2C chip type (0 none, 1 I2C, 2 Microwire); nothing without a link.
void SetProgrammerChipType(uint32_t type);

class TBEEPGroup : public TMemGroup {
public:
    // Binds the four Microwire variables after the memory group's binding: kind 110 runs
    // BindDefineNames, kind 100 looks the four up in the "DefineName" record.
    TBEEPGroup(DeviceSelection& selection, TResourceFile* deviceFile);

    // The memory group's names once more (but "_BUF_SpiRD" and "_BUF_SpiBE"), the four
    // Microwire variables, the buffer named and the chip type 2.
    void BindDefineNames();

    // Chip type 0, the Microwire variables unbound, then the memory group's release.
    void ReleaseDevice() override;
    int VerifyRange(const char* name, int unused1, int unused2, uint8_t blank, uint64_t first, uint64_t last) override;
    int ReadRange() override;
    int BlankCheckRange(uint64_t first, uint64_t last) override;
    int ProgramRange(const char* name, int reportAddress, int unused, uint8_t blank, uint64_t first,
                     uint64_t last) override;

    // Raw values of "_VAR_tWP", "_VAR_addCnt" (read by nothing), "_VAR_cmdCnt" (address
    // bits of the transfers) and "_VAR_dataCnt" (word bits); null while unbound.
    int32_t* writeTime = nullptr;
    int32_t* addressCount = nullptr;
    int32_t* commandBits = nullptr;
    int32_t* dataBits = nullptr;

private:
    void BindMicrowireVariables();
};
