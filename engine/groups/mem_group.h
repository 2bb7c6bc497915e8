// The memory device group (serial memories, kernel kinds 0 and 10), also the base of the
// Microwire, I2C and address-table groups: set-up of the main buffer, the sector tables and
// the operation options, and the binding of the data file's defined names.
#pragma once
#include "devlib/config_sets.h"
#include "devlib/config_state.h"
#include "devlib/engsect/sector_items.h"
#include "devlib/kernel.h"
#include "engine/groups/device_group.h"
#include "engine/groups/operation_options.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TMemDev;
namespace qv::rangewalk {
class PieceSource;
}

// The buffer and family variables every group binds (null until bound, and again after
// the group is released).
struct BoundKernelData {
    BufferVariable* address = nullptr;
    BufferVariable* dataIn = nullptr;
    BufferVariable* dataOut = nullptr;
    BufferVariable* mode = nullptr;
    BufferVariable* chipSize = nullptr;
    int32_t* vcc = nullptr; // raw values
    int32_t* vpp = nullptr;
    int32_t* clockRate = nullptr;
    int32_t* page = nullptr; // computed value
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
    int EditOperationOptions(QWidget* parent) override;
    uint64_t GetBufferSize() override;

    // Data files and the buffer (mem_group_files.cpp). `path` has room for 1024 characters.
    int LoadFile(int fromList, char* path) override;
    int LoadFileToBuffer(TBuffer* buffer, FileIOParam* param, char* path) override;
    void SaveFile() override;
    void SaveBufferToFile(TBuffer* buffer, FileIOParam* param) override;
    void EditBuffer() override;
    void SaveBufferSnapshot() override;
    void UpdateChecksumDisplay() override;
    int LoadBufferFromStream(std::FILE* stream) override;
    int SaveBufferToStream(std::FILE* stream) override;
    // The base's checks, and the numbers within the bounds of the operation option page.
    int LoadProjectState(const ConfigState& options, const ConfigState& config, const FileIOParam& param,
                         int recordCount, const VariableRecord* records, int* parametersMatch,
                         const NandPropertyBlock* nand) override;
    int IsBufferSnapshotCurrent() override { return 1; }
    virtual int LoadNamedFileToBuffer(TBuffer* buffer, FileIOParam* param, const char* path, int interactive);

    // Checksum of theMainBuffer into `checksum`, buffer shown as not edited; the device view
    // takes it (and repaints when asked).
    void ShowChecksum(int repaint);
    // The buffer's sum into the view, the edit mark kept (after a failed load).
    void RefreshChecksum();
    // The device size as the device view shows it: "%XhX%d" (size, data width), or
    // "%X%08XhX%d" for a size above 32 bits.
    std::string SizeText() const;
    int16_t DataWidth() const;

    // 1 when the address and erase ranges of the options are valid for the device: both in
    // order, the erase range on sector boundaries, the address range on whole pages.
    virtual int OperationRangeValid() const;
    int RangesInOrder() const;
    int EraseOnSectors() const;
    int RangeOnPages() const;

    // Device commands (mem_group_commands.cpp).
    int Read() override;
    int BlankCheck() override;
    int Program() override;
    int Verify() override;
    int Erase() override;
    int Protect() override;

    // Steps of the commands (mem_group_steps.cpp).
    virtual int CheckId(int16_t code);
    virtual int Unlock();
    virtual int GetVerifyLevels(int32_t levels[2]);
    virtual int BlankCheckStep(uint64_t first, uint64_t last);
    virtual int EraseStep();
    virtual int ProtectStep(int protect);
    virtual int VerifyStep();
    // A configuration pass framed as a step: "<name> ....." and the pass over every bit.
    int ConfigPass(const char* name, uint16_t code, int16_t function);

    // Range workers over the SPI transfers (spi_range_workers.cpp); addresses are device
    // word addresses, inclusive.
    virtual int VerifyRange(const char* name, int unused1, int unused2, uint8_t blank, uint64_t first, uint64_t last);
    virtual int ReadRange();
    virtual int ReadConfiguration(); // with the configuration pass (mem_group_sectors.cpp)
    virtual int BlankCheckRange(uint64_t first, uint64_t last);
    virtual int PreEraseRange(const char* name, int flag1, int flag2, uint8_t fill, uint64_t first, uint64_t last);
    virtual int ProgramRange(const char* name, int reportAddress, int unused, uint8_t blank, uint64_t first,
                             uint64_t last);

    // Sector and configuration passes with their retry and polling runs (mem_group_sectors.cpp).
    virtual int SectorNormalOperation(const char* name, int16_t function, uint64_t last, int systemWord, int flag1,
                                      int flag2, int flag3, int flag4);
    virtual int SectorConfigOperation(const char* name, int16_t function, int systemWord, int flag1, int flag2,
                                      int flag3, int flag4);
    virtual int RetryFailedModules(const char* name, int16_t function, int16_t& counter, uint8_t status,
                                   uint32_t bufferAddress);
    virtual int RunWithRetry(const char* name, int16_t function, int retries, int reload, uint32_t bufferAddress);
    virtual int RunWithPolling(const char* name, int16_t function, int retries, int reload, int restart,
                               uint64_t length, uint32_t bufferAddress);

    // Runs one kernel function for the sector and configuration passes and their retries.
    virtual int RunSectorFunction(int16_t function);

    // Error reports (mem_group_reports.cpp).
    virtual int ReportMismatch(const char* name, const uint8_t* device, const uint8_t* expected, uint64_t count,
                               uint64_t bufferAddress, uint64_t deviceAddress);
    virtual int ReportModuleError(const char* name, uint8_t result, uint64_t bufferAddress);
    virtual int ReportMismatchAddress(const char* name, const uint8_t* device, const uint8_t* expected, uint64_t count,
                                      uint64_t unused, uint64_t deviceAddress);
    virtual int ReportAddressError(const char* name, uint8_t result, uint64_t bufferAddress);
    // The end of a report: pass mask from the fail mask, the settle delay, the flags.
    int SettleAfterReport();
    // The device-address line of a compare error at one address; errorState 1.
    void ReportStopAddress(const char* name, uint64_t deviceAddress);

    // Option bits (operation_options.h): word 0 General, 1 Program, 2 Erase, 3 to 6 the
    // sector-operation flags.
    uint32_t OptionWord(int i) const;
    int OptionBit(OptionItem item) const { return (OptionWord(item.word) >> item.bit) & 1; }
    // The four sector-operation flags of flag bit k.
    void SectorFlags(int k, int flags[4]) const;
    // Word w of the bound "_BUF_System" variable.
    int SystemWord(int w) const;
    // Units a range worker moves per chunk for a count of units (bytes or words by the
    // operation code in "_BUF_Mode").
    uint64_t ChunkUnits(uint64_t count) const;
    // The checked clock setting: 1 and the divisor set, or 0 after "Error clock rate!".
    int CheckClock();

    int16_t retryCounter = 0;
    int16_t pollCounter = 0;

    // Option values (Start Address, End Address, Start Erase, End Erase, Buffer Size).
    uint64_t RangeNumber(int i) const { return RangeNumbers[i] != nullptr ? *RangeNumbers[i] : 0; }

    uint64_t sectorNormal = 0;
    uint64_t sectorConfig = 0;
    SectorLayout normalTable; // empty: no layout table
    SectorLayout configTable;
    uint64_t* RangeNumbers[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};

    // The 21 bound buffer variables, in binding order.
    enum BufferSlot {
        ManCode,
        DevCode,
        ManDev,
        DevDev,
        System,
        SpiAddrCnt,
        OpCode,
        SpiRD,
        SpiFRD,
        SpiRDID,
        SpiWREN,
        SpiWRDI,
        SpiSE,
        SpiBE,
        SpiPP,
        SpiRDSR,
        SpiWRR,
        SpiRCR,
        SpiOTPP,
        SpiOTPR,
        SpiCESel,
        BufferSlotCount
    };
    BufferVariable* buffers[BufferSlotCount] = {};

    // What the device view shows of the buffer.
    uint32_t checksum = 0;
    int bufferEdited = 0;
    char fileName[1024] = {};

protected:
    // The pieces of a binder built on the memory group's: the "DefineName" record held
    // (0, after its box, without one), the memory group's names looked up in its order
    // with the steps a subclass adds, and the record freed with the buffer named.
    struct BindSteps {
        bool skipReadAndBulkErase = false; // "_BUF_SpiRD" and "_BUF_SpiBE" are not looked up
        bool transferNamesFirst = false;   // "_BUF_SpiAddrCnt".. before "_BUF_ManCode"..
        std::function<void()> afterChipSize, afterPage, afterClockRate, beforeFunctions;
    };
    int OpenDefineNames();
    void BindMemoryNames(const BindSteps& steps);
    void CloseDefineNames();
    // The raw value of a write-time variable, null when the device defines none; a
    // negative one refuses the device with a level-4 line naming it.
    int32_t* BindWriteTime(const char* name);
    const TMemDev* MemoryDevice() const { return memDev; }
    // A device whose configuration is read and written whole, not item by item.
    bool ConfigIsWhole() const;
    // The start of every sector configuration pass: a zero sectorConfig fails, a device
    // configured whole runs the function once. True when that ended the pass (its result
    // in `result`); else the pass walks the configuration items.
    bool ConfigPassEnded(const char* name, int16_t function, int& result);
    // Where the sector pass from `address` to `last` starts: its sector (1 on), or 0 after
    // the level-4 line refusing an empty range or a start off a sector boundary.
    virtual uint64_t FirstSector(const char* name, uint64_t address, uint64_t last);
    int RefuseEmptyRange(const char* name, uint64_t address, uint64_t last);
    int RefuseOffBoundary(const char* name, uint64_t address);
    // Where the pieces of the sector pass over words first..last and of the configuration
    // passes lie: consecutive device words here.
    virtual std::unique_ptr<qv::rangewalk::PieceSource> SectorSource(uint64_t first, uint64_t last);
    virtual std::unique_ptr<qv::rangewalk::PieceSource> ConfigSource();

private:
    const TMemDev* memDev = nullptr;
    void SetUpBuffer(uint64_t bufferSize);
    void LogChecksum() const;
};
