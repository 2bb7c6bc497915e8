// The memory device group (serial memories, kernel kinds 0 and 10), also the base of the
// Microwire, I2C and address-table groups: set-up of the main buffer, the sector tables and
// the operation options, and the binding of the data file's defined names.
#pragma once
#include "devlib/config_sets.h"
#include "devlib/config_state.h"
#include "devlib/kernel.h"
#include "engine/groups/device_group.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class TMemDev;

// The buffer and family variables every group binds (null until bound, and again after
// the group is released).
struct BoundKernelData {
    BufferVariable* address = nullptr;
    BufferVariable* dataIn = nullptr;
    BufferVariable* dataOut = nullptr;
    BufferVariable* mode = nullptr;
    BufferVariable* chipSize = nullptr;
    int32_t* vcc = nullptr;       // raw values
    int32_t* vpp = nullptr;
    int32_t* clockRate = nullptr;
    int32_t* page = nullptr;      // computed value
};
extern BoundKernelData BoundKernel;

// The "Device Operation Option" page; rows 0 to 4 of its numbers take the bounds of the
// device a memory group is built for.
extern ConfigDescriptor OperationOptionDescriptor;
extern NumericEntry OperationNumericEntries[8];

class TMemGroup : public TProgramableDevGroup {
public:
    TMemGroup(DeviceSelection& selection, TResourceFile* deviceFile);
    ~TMemGroup() override;

    void BindDefineNames();

    void ReleaseDevice() override;
    void SelectOperation(int16_t code, int clear, uint64_t address) override;
    void EditOperationOptions(QWidget* parent) override;
    uint64_t GetBufferSize() override;

    // Data files and the buffer (mem_group_files.cpp). `path` has room for 1024 characters.
    int LoadFile(int fromList, char* path) override;
    int LoadFileToBuffer(TBuffer* buffer, FileIOParam* param, char* path) override;
    void SaveFile() override;
    void SaveBufferToFile(TBuffer* buffer, FileIOParam* param) override;
    void EditBuffer() override;
    void SaveBufferSnapshot() override;
    void UpdateChecksumDisplay() override;
    void LoadBufferFromStream(std::FILE* stream) override;
    void SaveBufferToStream(std::FILE* stream) override;
    int IsBufferSnapshotCurrent() override { return 1; }
    virtual int LoadNamedFileToBuffer(TBuffer* buffer, FileIOParam* param, const char* path, int interactive);

    // Checksum of theMainBuffer into `checksum`, buffer shown as not edited; the device view
    // takes it (and repaints when asked).
    void ShowChecksum(int repaint);
    // The device size as the device view shows it: "%XhX%d" (size, data width), or
    // "%X%08XhX%d" for a size above 32 bits.
    std::string SizeText() const;
    int16_t DataWidth() const;

    // 1 when the address and erase ranges of the options are valid for the device.
    int OperationRangeValid() const;

    // Option values (Start Address, End Address, Start Erase, End Erase, Buffer Size).
    uint64_t RangeNumber(int i) const { return RangeNumbers[i] != nullptr ? *RangeNumbers[i] : 0; }

    uint64_t sectorNormal = 0;
    uint64_t sectorConfig = 0;
    std::vector<uint64_t> normalTable;   // empty: no layout table
    std::vector<uint64_t> configTable;
    uint64_t* RangeNumbers[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};

    // The 21 bound buffer variables, in binding order.
    enum BufferSlot {
        ManCode, DevCode, ManDev, DevDev, System, SpiAddrCnt, OpCode, SpiRD, SpiFRD, SpiRDID,
        SpiWREN, SpiWRDI, SpiSE, SpiBE, SpiPP, SpiRDSR, SpiWRR, SpiRCR, SpiOTPP, SpiOTPR,
        SpiCESel, BufferSlotCount
    };
    BufferVariable* buffers[BufferSlotCount] = {};

    // What the device view shows of the buffer.
    uint32_t checksum = 0;
    int bufferEdited = 0;
    char fileName[1024] = {};

private:
    const TMemDev* memDev = nullptr;
    void SetUpBuffer(uint64_t bufferSize);
    void LogChecksum() const;
};
