#include "engine/groups/mem_group.h"

#include "core/messages.h"
#include "core/system_state.h"
#include "buffer/file_io_param.h"
#include "devlib/dev_records.h"
#include "devlib/engsect/sector_items.h"
#include "devlib/fam_code.h"
#include "devlib/name_records.h"
#include "devlib/wave_pin.h"
#include "engine/groups/group_sheets.h"
#include "engine/kernel_tables.h"
#include "engine/rcode_interpreter.h"
#include "streams/resource_file.h"

#include <cstring>

BoundKernelData BoundKernel;

namespace {

using Names = const char* const[kConfigSlots];
Names kGeneralItems = {"Insertion Test", "Device ID Check"};
Names kProgramItems = {"Auto Erase/OvrWr.",   "Blank Check", "Program",        "Verify Pass",   "MemProt/ProgConf.",
                       "Erase after Program", "Extra Loop",  "BlkChk Config.", "Verify Config."};
Names kEraseItems = {"Device ID Check", "UnProtect", "Blank Check", "No Disp"};
Names kVerifyChoices = {"Twice VCC +/- 5%", "Twice VCC +/- 10%", "Once"};
Names kEncryptChoices = {"Disable", "Enable", "Programmed"};
Names kMassChoices = {"Standard Mode", "Concurrent Mode"};
Names kDisableEnable = {"Disable", "Enable"};

const OptionGroup kOptionGroups[] = {
    {"General Option", 2, kGeneralItems},
    {"Program Option", 9, kProgramItems},
    {"Erase Option", 4, kEraseItems},
};
const OptionGroup kChoiceGroups[] = {
    {"Verify Option", 3, kVerifyChoices},  {"Encrypt Option", 3, kEncryptChoices},
    {"Mass Production", 2, kMassChoices},  {"Insertion Timer", 2, kDisableEnable},
    {"Encrypt Option", 2, kDisableEnable},
};

// clang-format off
const char* const kBufferSlotNames[TMemGroup::BufferSlotCount] = {
    "_BUF_ManCode", "_BUF_DevCode", "_BUF_ManDev", "_BUF_DevDev", "_BUF_System", "_BUF_SpiAddrCnt",
    "_BUF_OpCode", "_BUF_SpiRD", "_BUF_SpiFRD", "_BUF_SpiRDID", "_BUF_SpiWREN", "_BUF_SpiWRDI",
    "_BUF_SpiSE", "_BUF_SpiBE", "_BUF_SpiPP", "_BUF_SpiRDSR", "_BUF_SpiWRR", "_BUF_SpiRCR",
    "_BUF_SpiOTPP", "_BUF_SpiOTPR", "_BUF_SpiCESel",
};
// clang-format on

void PutLittleEndian(BufferVariable* v, uint64_t value, int bytes)
{
    if (v == nullptr)
        return;
    for (int i = 0; i < bytes; ++i)
        v->bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The erase range lies on sector boundaries: both ends among the table's boundaries, or
// multiples of a uniform sector size (a size of 0 sets no boundaries).
int OnSectorBoundaries(const SectorLayout& table, uint64_t sectorSize, uint64_t start, uint64_t endPlusOne,
                       int bytesPerWord)
{
    if (!table.empty()) {
        const uint64_t w = static_cast<uint64_t>(bytesPerWord), ends = table.Sectors() + 1;
        return table.SectorAt(start * w, ends) != 0 && table.SectorAt(endPlusOne * w, ends) != 0 ? 1 : 0;
    }
    if (sectorSize == 0)
        return 1;
    return start % sectorSize == 0 && endPlusOne % sectorSize == 0 ? 1 : 0;
}

} // namespace

// clang-format off
NumericEntry OperationNumericEntries[8] = {
    {"Start Address", 11, 16, 0, 0, 0}, {"End Address", 11, 16, 0, 0, 0},
    {"Start Erase", 11, 16, 0, 0, 0},   {"End Erase", 11, 16, 0, 0, 0},
    {"Buffer Size", 11, 16, 0x4000000, 0, 0}, {"Fun. Loop", 11, 10, 0x4000000, 0, 0},
    {"Insertion Timer", 11, 10, 999, 1, 0},  {"Extra Loop", 11, 10, 999, 1, 0},
};
// clang-format on
ConfigDescriptor OperationOptionDescriptor = {kOptionGroups, kChoiceGroups, OperationNumericEntries};

TMemGroup::TMemGroup(DeviceSelection& sel, TResourceFile* file) : TProgramableDevGroup(sel, file)
{
    ConfigState* options = OperationOptions();
    if (options != nullptr)
        for (int i = 0; i < 5; ++i)
            RangeNumbers[i] = &options->numbers[i];
    BoundKernel = BoundKernelData{};
    optionDescriptor = &OperationOptionDescriptor;

    memDev = dynamic_cast<const TMemDev*>(definition);
    if (definition != nullptr && memDev == nullptr)
        ShowError("The device definition is not a memory device !");
    if (memDev == nullptr || options == nullptr) {
        complete = 0;
        return;
    }

    if (static_cast<int16_t>(sel.kernelKind) <= 110)
        BindDefineNames();

    const TPinCode* pins = memDev->pinCode;
    socketPins = pins != nullptr ? pins->pinCount : 0;
    blankValue = memDev->blank;
    bytesPerWord = memDev->BytesPerWord();
    wordCount = memDev->size;
    editorOffset = 0;

    insertionTimer = &options->numbers[6];
    *insertionTimer = 5;

    const uint64_t lastWord = wordCount != 0 ? wordCount - 1 : 0;
    *RangeNumbers[0] = 0;
    *RangeNumbers[1] = lastWord;
    *RangeNumbers[2] = 0;
    *RangeNumbers[3] = lastWord;
    *RangeNumbers[4] = memDev->bufferSize;

    sectorNormal = memDev->sectorNormal;
    sectorConfig = memDev->sectorConfig;
    LookupSectorRuns(sectorNormal, bytesPerWord, normalTable);
    LookupSectorRuns(sectorConfig, bytesPerWord, configTable);

    theSystemState.insertionTimerSwitch = options->choices[3];

    for (int row = 0; row < 4; ++row)
        OperationNumericEntries[row].maximum = lastWord;
    OperationNumericEntries[4].maximum = 0xF00000000000ull;
    OperationNumericEntries[4].minimum = memDev->bufferSize;

    SetUpBuffer(memDev->bufferSize);
    ShowChecksum(0); // the view shows the new buffer's own sum
}

// An unusable size or a failed resize is reported, but set-up goes on with the buffer at the size
// it has.
void TMemGroup::SetUpBuffer(uint64_t bufferSize)
{
    if (theMainBuffer == nullptr)
        return;
    if (bufferSize == 0 || bufferSize > TBuffer::kMaxSize) {
        ShowError("The device's buffer size %llXh cannot be used !", static_cast<unsigned long long>(bufferSize));
    } else if (bufferSize != theMainBuffer->size && !theMainBuffer->SetSize(bufferSize)) {
        ShowError("The buffer cannot be resized to %llXh bytes !", static_cast<unsigned long long>(bufferSize));
    }
    SetKernelDataBuffer(theMainBuffer, static_cast<uint32_t>(bytesPerWord));
    if (fileParam != nullptr) {
        fileParam->bufferSize = bufferSize;
        fileParam->clearMode = ClearBlank;
    }
    // Read back after the resize, so the checksum range fits the real buffer even when the
    // requested size was refused.
    const uint64_t size = theMainBuffer->size;
    checksumRange = ChecksumRange{};
    checksumRange.from = 0;
    checksumRange.to = size != 0 ? size - 1 : 0;
    checksumRange.options = 2;
    // The buffer only borrows this member's address, which is why the destructor has to take it
    // back.
    theMainBuffer->range = &checksumRange;
}

TMemGroup::~TMemGroup()
{
    // The comparison matters when a newer group has already installed its own range: that one must
    // stay.
    if (theMainBuffer != nullptr && theMainBuffer->range == &checksumRange)
        theMainBuffer->range = nullptr;
}

void TMemGroup::BindDefineNames()
{
    if (!OpenDefineNames())
        return;
    BindMemoryNames(BindSteps{});
    CloseDefineNames();
}

int TMemGroup::OpenDefineNames()
{
    if (deviceFile == nullptr || kernel == nullptr)
        return 0;
    // A record still held from an earlier binding is freed before the pointer is overwritten.
    DisposeObject(defineNames);
    defineNames = deviceFile->GetAs<TDNCol>("DefineName");
    if (defineNames == nullptr || defineNames->GetCount() == 0) {
        ShowError("The device data file holds no defined names !");
        DisposeObject(defineNames);
        // Left null so that a later open or close does not dispose of the same record twice.
        defineNames = nullptr;
        return 0;
    }
    return 1;
}

void TMemGroup::BindMemoryNames(const BindSteps& steps)
{
    KernelTables& t = kernel->tables;
    auto buffer = [&](const char* name) { return KernelVar(t, LookupDefineName(name)); };
    auto variable = [&](const char* name) { return KernelFamVar(t, LookupDefineName(name)); };
    auto run = [](const std::function<void()>& step) {
        if (step)
            step();
    };

    BoundKernel.address = buffer("_BUF_Address");
    BoundKernel.dataIn = buffer("_BUF_DataIn");
    BoundKernel.dataOut = buffer("_BUF_DataOut");
    BoundKernel.mode = buffer("_BUF_Mode");
    BoundKernel.chipSize = buffer("_BUF_ChipSize");
    run(steps.afterChipSize);

    if (TFamVar* v = variable("_VAR_VCC"))
        BoundKernel.vcc = &v->raw;
    for (const char* name : {"_VAR_VCCO", "_VAR_VREF", "_VAR_VCLAMP"})
        LookupDefineName(name);
    if (TFamVar* v = variable("_VAR_VPP"))
        BoundKernel.vpp = &v->raw;
    if (TFamVar* v = variable("_VAR_Page"))
        BoundKernel.page = &v->value;
    run(steps.afterPage);
    if (TFamVar* v = variable("_VAR_ClockRate"))
        BoundKernel.clockRate = &v->raw;
    run(steps.afterClockRate);

    // The ID codes and the system word first, or the transfer names first.
    const int split = SpiAddrCnt;
    for (int k = 0; k < BufferSlotCount; ++k) {
        const int i = steps.transferNamesFirst ? (k + split) % BufferSlotCount : k;
        if (steps.skipReadAndBulkErase && (i == SpiRD || i == SpiBE))
            continue;
        buffers[i] = buffer(kBufferSlotNames[i]);
    }

    KernelFunctionNumberSet& f = KernelFunctionNumbers;
    run(steps.beforeFunctions);
    f.POWERON = LookupDefineName("_FUN_POWERON");
    f.POWEROFF = LookupDefineName("_FUN_POWEROFF");
    f.DEVINIT = LookupDefineName("_FUN_DEVINIT");
    f.DEVRESET = LookupDefineName("_FUN_DEVRESET");
    LookupDefineName("_FUN_GETID");
    f.READ = LookupDefineName("_FUN_READ");
    f.READCFG = LookupDefineName("_FUN_READCFG");
    f.BLKCHK = LookupDefineName("_FUN_BLKCHK");
    f.BLKCHKCFG = LookupDefineName("_FUN_BLKCHKCFG");
    f.PROG = LookupDefineName("_FUN_PROG");
    f.VERIFY = LookupDefineName("_FUN_VERIFY");
    f.VERIFYCFG = LookupDefineName("_FUN_VERIFYCFG");
    f.ERASE = LookupDefineName("_FUN_ERASE");
    f.PROTECT = LookupDefineName("_FUN_PROTECT");
    f.PREUNPROTECT = LookupDefineName("_FUN_PREUNPROTECT");
    f.UNPROTECT = LookupDefineName("_FUN_UNPROTECT");
    f.UNLOCK = LookupDefineName("_FUN_UNLOCK");
    for (const char* name : {"_FUN_ENGINEER", "_FUN_DNLDGETID", "_FUN_DNLDREAD", "_FUN_DNLDREADCFG", "_FUN_DNLDBLKCHK",
                             "_FUN_DNLDBLKCHKCFG", "_FUN_DNLDPROG"})
        LookupDefineName(name);
    f.DNLDPROGVER = LookupDefineName("_FUN_DNLDPROGVER");
    for (const char* name : {"_FUN_DNLDVERIFY", "_FUN_DNLDVERIFYCFG"})
        LookupDefineName(name);
    f.DNLDPREERASE = LookupDefineName("_FUN_DNLDPREERASE");
    for (const char* name : {"_FUN_DNLDERASE", "_FUN_DNLDPROTECT", "_FUN_DNLDUNPROTECT", "_FUN_DNLDUNLOCK",
                             "_FUN_DNLDENGINEER", "_FUN_XC3S50Data"})
        LookupDefineName(name);
}

int32_t* TMemGroup::BindWriteTime(const char* name)
{
    TFamVar* v = KernelFamVar(kernel->tables, LookupDefineName(name));
    if (v == nullptr)
        return nullptr;
    if (v->raw < 0) {
        // A negative time would become a wait of weeks: the device is refused.
        LogMessage(LOG_Error, "The device cannot be loaded: %s is negative (%d) !", name, static_cast<int>(v->raw));
        complete = 0;
    }
    return &v->raw;
}

void TMemGroup::CloseDefineNames()
{
    // The record serves only the lookups; the bound pointers lead into the kernel's tables and
    // outlive it.
    DisposeObject(defineNames);
    defineNames = nullptr;
    const SystemState& ss = theSystemState;
    SetBufferName(ss.demoMode || ss.machineSerial[0] == '\0' ? "mainbuf" : ss.machineSerial);
}

void TMemGroup::ReleaseDevice()
{
    normalTable.clear();
    configTable.clear();
    // Everything bound points into the kernel's tables, which go now.
    BoundKernel = BoundKernelData{};
    for (BufferVariable*& b : buffers)
        b = nullptr;
    for (uint64_t*& n : RangeNumbers)
        n = nullptr;
    insertionTimer = nullptr;
    memDev = nullptr;
    TProgramableDevGroup::ReleaseDevice();
}

void TMemGroup::SelectOperation(int16_t code, int clear, uint64_t address)
{
    // Clearing has to come before the writes below, or it would take the new arguments with it.
    if (clear && kernel != nullptr)
        ClearBufferVariables(kernel->tables);
    PutLittleEndian(BoundKernel.chipSize, wordCount, 8);
    PutLittleEndian(BoundKernel.address, address, 8);
    // The code is sign-extended to 32 bits: 7 is stored as 07 00 00 00, and -1 would be FF FF FF
    // FF.
    PutLittleEndian(BoundKernel.mode, static_cast<uint32_t>(static_cast<int32_t>(code)), 4);
}

int TMemGroup::OperationRangeValid() const { return RangesInOrder() && EraseOnSectors() && RangeOnPages(); }

int TMemGroup::RangesInOrder() const
{
    // Testing one pointer is enough, because all five are set and cleared together.
    if (RangeNumbers[0] == nullptr)
        return 0;
    return *RangeNumbers[1] >= *RangeNumbers[0] && *RangeNumbers[3] >= *RangeNumbers[2] ? 1 : 0;
}

int TMemGroup::EraseOnSectors() const
{
    // The stored end is inclusive and the check wants the word after it: an erase of 0 to 0xFFFF
    // is tested as 0 and 0x10000.
    return OnSectorBoundaries(normalTable, sectorNormal, RangeNumber(2), RangeNumber(3) + 1, bytesPerWord);
}

int TMemGroup::RangeOnPages() const
{
    // Without a bound page variable there is no page rule. With one, the range must also span more
    // than one word, which is stricter than RangesInOrder.
    if (BoundKernel.page == nullptr)
        return 1;
    const uint64_t start = RangeNumber(0), end = RangeNumber(1);
    if (end <= start)
        return 0;
    const int64_t page = *BoundKernel.page;
    // For a page of 256, 0x100 to 0x1FF passes, while 0x100 to 0x180 fails because 0x181 leaves a
    // remainder of 0x81. A page of 0 or less sets no limit.
    if (page > 0 && (start % static_cast<uint64_t>(page) != 0 || (end + 1) % static_cast<uint64_t>(page) != 0))
        return 0;
    return 1;
}

int TMemGroup::EditOperationOptions(QWidget* parent)
{
    const GroupSheets& sheets = CurrentGroupSheets();
    ConfigState* options = OperationOptions();
    if (!sheets.editOptionsPage || options == nullptr)
        return 1; // no sheet to show: nothing was cancelled
    int accepted = 0;
    // The sheet works on the live options, so the ranges are checked after each showing whatever
    // the answer was, and it reopens until they are valid. The answer returned is that of the last
    // showing.
    for (;;) {
        accepted = sheets.editOptionsPage(parent, optionDescriptor, options, "Device Operation Option");
        if (OperationRangeValid())
            break;
        ShowWarning("Illegal range of address setting ! Retry again !");
    }
    theSystemState.insertionTimerSwitch = options->choices[3];
    // Turns the start word into a byte offset and rounds it down to a multiple of 16: word 0x105
    // at 2 bytes per word is 0x20A, giving 0x200.
    editorOffset = (*RangeNumbers[0] * static_cast<uint64_t>(bytesPerWord)) & ~uint64_t{15};
    OnOperationOptionsChanged(editorOffset);
    return accepted;
}

// Gives the option value, which can differ from the real size of theMainBuffer, and 0 once the
// device is released.
uint64_t TMemGroup::GetBufferSize() { return RangeNumber(4); }
