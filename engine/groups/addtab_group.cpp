// The address-table groups' set-up: the binder, the table built from the device's layout,
// the current kernel function of each operation, the option check and the release.
#include "engine/groups/addtab_group.h"

#include "engine/groups/beep_group.h"

#include "core/messages.h"
#include "devlib/dev_records.h"
#include "devlib/fam_code.h"
#include "devlib/kernel.h"
#include "devlib/le_bytes.h"
#include "engine/kernel_tables.h"

TAddTabMemGroup::TAddTabMemGroup(DeviceSelection& sel, TResourceFile* file) : TAddTabMemGroup(sel, file, 0) {}

// Names are bound before the table is built, because binding may change the end addresses that the
// table check compares with the layout. A base group that is not complete gets neither.
TAddTabMemGroup::TAddTabMemGroup(DeviceSelection& sel, TResourceFile* file, int i2c) : TMemGroup(sel, file)
{
    if (!complete)
        return;
    BindAddressTableNames(i2c);
    BuildAddressTable();
}

void TAddTabMemGroup::BindAddressTableNames(int i2c)
{
    if (!OpenDefineNames())
        return;
    KernelTables& t = kernel->tables;
    auto computed = [&](const char* name) -> const int32_t* {
        const TFamVar* v = KernelFamVar(t, LookupDefineName(name));
        return v != nullptr ? &v->value : nullptr;
    };
    bufAddress = KernelVar(t, LookupDefineName("_BUF_BufAddress"));
    BindSteps steps;
    steps.transferNamesFirst = true;
    steps.afterChipSize = [&] { sysPage = KernelVar(t, LookupDefineName("_BUF_SysPage")); };
    steps.afterPage = [&] {
        // A family variable may set the end of the address and erase ranges.
        if (const int32_t* end = computed("_VAR_EndAddr"); end != nullptr && RangeNumbers[1] != nullptr)
            *RangeNumbers[1] = static_cast<uint32_t>(*end);
        if (const int32_t* end = computed("_VAR_EndErase"); end != nullptr && RangeNumbers[3] != nullptr)
            *RangeNumbers[3] = static_cast<uint32_t>(*end);
    };
    if (i2c)
        steps.afterClockRate = [&] { writeTime = BindWriteTime("_VAR_tW"); };
    steps.beforeFunctions = [&] { KernelFunctionNumbers.current = LookupDefineName("_FUN_READ"); };
    BindMemoryNames(steps);
    if (i2c)
        SetProgrammerChipType(1);
    CloseDefineNames();
}

void TAddTabMemGroup::BuildAddressTable()
{
    const TAddTabMemDev* dev = dynamic_cast<const TAddTabMemDev*>(MemoryDevice());
    std::string why;
    if (dev == nullptr) {
        why = "the device definition has no address table";
    } else if (bytesPerWord != 1) {
        why = "an address-table device must be one byte a word";
    } else {
        table = AddressTable::Build(dev->addressTableNumber, bytesPerWord, why);
        const uint64_t words = table != nullptr ? table->TotalBytes() : 0;
        if (table != nullptr && (wordCount > words || RangeNumber(1) >= words || RangeNumber(3) >= words)) {
            table.reset();
            why =
                "the device's size or end address lies beyond address table " + std::to_string(dev->addressTableNumber);
        }
    }
    if (table == nullptr) {
        ShowError("The device cannot be loaded: %s !", why.c_str());
        complete = 0;
    }
}

void TAddTabMemGroup::ReleaseDevice()
{
    // The table is owned and freed here; the other pointers are only borrowed and are just
    // cleared.
    table.reset();
    bufAddress = sysPage = nullptr;
    writeTime = nullptr;
    TMemGroup::ReleaseDevice();
}

void TAddTabMemGroup::SelectOperation(int16_t code, int clear, uint64_t address)
{
    // The base runs first, so the function chosen below stands whatever the base has set. Codes
    // not listed fall back to the read function.
    TMemGroup::SelectOperation(code, clear, address);
    KernelFunctionNumberSet& f = KernelFunctionNumbers;
    switch (code) {
    case 0: f.current = f.BLKCHK; break;
    case 2: f.current = f.PROG; break;
    case 4: f.current = f.VERIFY; break;
    case 7: f.current = f.ERASE; break;
    case 14: f.current = f.UNLOCK; break;
    default: f.current = f.READ; break;
    }
}

void TAddTabMemGroup::Place(const SegmentPlace& place)
{
    SetBoundAddress(place.deviceAddress);
    // Either variable may be absent from a device's names; its part of the place is then skipped.
    if (bufAddress != nullptr)
        PutLe64(bufAddress->bytes, place.bufferAddress);
    if (sysPage != nullptr)
        PutLe32(sysPage->bytes, place.pageWords);
}

int TAddTabMemGroup::OperationRangeValid() const
{
    if (!RangesInOrder())
        return 0;
    if (table == nullptr)
        return TMemGroup::OperationRangeValid();
    const uint64_t w = static_cast<uint64_t>(bytesPerWord);
    const uint64_t total = table->TotalBytes();
    // The ends become exclusive byte offsets by adding one word: words 0 to 0x1FFF give an end of
    // 0x2000.
    const uint64_t start = RangeNumber(0) * w, end = (RangeNumber(1) + 1) * w;
    const uint64_t startErase = RangeNumber(2) * w, endErase = (RangeNumber(3) + 1) * w;
    if (end > total || endErase > total)
        return 0;
    // A boundary inside a segment counts from the segment's start; a segment's end is one.
    auto onUnit = [&](uint64_t offset, bool isEnd, uint64_t unit) {
        // An end is looked up by its last byte, since the offset itself may already be the start
        // of the next segment. The length test accepts a short last unit: in layout 7 with 64 KiB
        // sectors, the end 0x202000 lies 0x2000 into segment 3, which is its full length, so it
        // passes. A unit of 0 sets no restriction.
        const int16_t seg = table->SegmentOf(isEnd ? offset - 1 : offset);
        const uint64_t from = table->BufferStart(seg);
        return offset - from == table->Length(seg) || unit == 0 || (offset - from) % unit == 0;
    };
    // A filled sector table takes the place of the uniform sector size.
    if (!normalTable.empty()) {
        if (!EraseOnSectors())
            return 0;
    } else if (!onUnit(startErase, false, sectorNormal * w) || !onUnit(endErase, true, sectorNormal * w)) {
        return 0;
    }
    if (table->pageSizes == nullptr)
        return RangeOnPages();
    // Each end is tested with the page size of its own segment. In layout 53 a start of 0x200020
    // is refused, being 0x20 into a segment with 64-byte pages, while 0x1FFF00 passes on the
    // 256-byte pages.
    return onUnit(start, false, table->PageBytes(table->SegmentOf(start)))
                   && onUnit(end, true, table->PageBytes(table->SegmentOf(end - 1)))
               ? 1
               : 0;
}
