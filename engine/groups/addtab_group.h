// The address-table device groups: memories that the buffer shows as one range while the
// chip holds it in segments (a main array and security, OTP or identification areas),
// over SPI (kernel kinds 300 and 310) or I2C (400 and 410). The workers and the sector
// and configuration passes walk the segments of the device's AddressTable and keep the
// device address "_BUF_Address" and the buffer address "_BUF_BufAddress" in step.
#pragma once
#include "engine/groups/address_table.h"
#include "engine/groups/mem_group.h"
#include "engine/groups/range_walk.h"

#include <cstdint>
#include <functional>
#include <memory>

class TAddTabMemGroup : public TMemGroup {
public:
    // Binds the names and builds the table; a device without a usable table (no address
    // table in its definition, a number without a layout, a size or end address beyond
    // it, words wider than a byte) is refused with a box and does not load.
    TAddTabMemGroup(DeviceSelection& selection, TResourceFile* deviceFile);

    void ReleaseDevice() override;
    // The memory group's, then the current kernel function by the operation code.
    void SelectOperation(int16_t code, int clear, uint64_t address) override;
    // Both ranges within the layout, the erase range on sector boundaries of its segments,
    // and, with page sizes, the address range on whole pages of its segments.
    int OperationRangeValid() const override;

    int VerifyRange(const char* name, int unused1, int unused2, uint8_t blank, uint64_t first, uint64_t last) override;
    int ReadRange() override;
    int BlankCheckRange(uint64_t first, uint64_t last) override;
    int ProgramRange(const char* name, int reportAddress, int unused, uint8_t blank, uint64_t first,
                     uint64_t last) override;

    // Moves the bound "_BUF_Address", "_BUF_BufAddress" and "_BUF_SysPage" to a place.
    void Place(const SegmentPlace& place);

    std::unique_ptr<AddressTable> table;
    BufferVariable* bufAddress = nullptr; // "_BUF_BufAddress"
    BufferVariable* sysPage = nullptr;    // "_BUF_SysPage"
    int32_t* writeTime = nullptr;         // raw "_VAR_tW" (the I2C variant)

protected:
    TAddTabMemGroup(DeviceSelection& selection, TResourceFile* deviceFile, int i2c);

    // The sector and configuration passes walk the segments (addtab_sectors.cpp): a
    // sector pass starts in its segment, a layout from its first sector when the start
    // is none of its boundaries.
    uint64_t FirstSector(const char* name, uint64_t address, uint64_t last) override;
    std::unique_ptr<qv::rangewalk::PieceSource> SectorSource(uint64_t first, uint64_t last) override;
    std::unique_ptr<qv::rangewalk::PieceSource> ConfigSource() override;

    // The bus of the variant over a link: a read of n bytes at a device byte address, and
    // one page write (the page of its segment, clipped to the segment); 1 on success.
    virtual int ReadDevice(CSPI25XX& link, uint64_t device, uint8_t* out, uint64_t n);
    virtual int WritePage(CSPI25XX& link, const char* name, uint64_t device, uint64_t buffer, const uint8_t* data,
                          uint64_t n, uint64_t pageBytes);
    // What a worker needs before its walk (the I2C variant sets the bus mode); 0 refuses.
    virtual int PrepareWalk(const qv::rangewalk::WalkContext& context, const char* name, int programming);

    // One step over n bytes at a device and a buffer byte address.
    using SegmentStep = std::function<qv::rangewalk::StepResult(uint64_t device, uint64_t buffer, uint64_t n)>;
    // Walks the words first..last segment by segment: the segment's kernel function, then
    // its bytes in chunks (or in the segment's pages when `pages`). 1 unless a kernel run
    // or a step failed.
    int WalkSegments(qv::rangewalk::RangeWalk walk, uint64_t first, uint64_t last, int16_t function, bool pages,
                     const SegmentStep& step);

private:
    void BindAddressTableNames(int i2c);
    void BuildAddressTable();
};

// The I2C variant: its workers move the data with the I2C transfers; its configuration
// passes are the memory group's.
class TAddTabMCUGroup : public TAddTabMemGroup {
public:
    TAddTabMCUGroup(DeviceSelection& selection, TResourceFile* deviceFile);
    // Chip type 0, then the address-table group's release.
    void ReleaseDevice() override;

protected:
    std::unique_ptr<qv::rangewalk::PieceSource> ConfigSource() override;
    int ReadDevice(CSPI25XX& link, uint64_t device, uint8_t* out, uint64_t n) override;
    int WritePage(CSPI25XX& link, const char* name, uint64_t device, uint64_t buffer, const uint8_t* data, uint64_t n,
                  uint64_t pageBytes) override;
    int PrepareWalk(const qv::rangewalk::WalkContext& context, const char* name, int programming) override;
};
