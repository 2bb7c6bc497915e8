#include "tools/sample_library.h"

#include "devlib/catalogue.h"
#include "devlib/record_util.h"
#include "tools/family_algorithms.h"
#include "tools/family_writer.h"
#include "tools/library_writer.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// A sample device: catalogue entry and definition, named as the simulated programmer names
// its chips.
struct SampleDevice {
    const char* vendor;
    const char* name;
    int16_t kernelKind;
    uint16_t definitionId;
    int32_t type; // 0 EPROM, 1 Flash
    uint16_t manCode, devCode;
    uint64_t words;
    int16_t dataWidth;
    uint64_t sectorWords; // uniform sector size
    uint16_t configSetId;
    int32_t page;              // "_VAR_Page": page size in words
    int32_t clockHz;           // "_VAR_ClockRate": 30 MHz divided by a whole number
    uint16_t addressTable = 0; // layout number of an address-table device (0: a plain memory)
    int32_t commandBits = 9;   // "_VAR_cmdCnt": Microwire address bits + 1
    int32_t writeTime = 50;    // "_VAR_tWP" and "_VAR_tW" in 100 us
};

constexpr uint64_t KiB = 1024;
constexpr uint64_t MiB = 1024 * KiB;
constexpr int32_t kSpiClockHz = 30'000'000;   // SPI divisor 0
constexpr int32_t kEepromClockHz = 1'000'000; // divisor 29
constexpr int32_t kI2cWriteTime = 100;        // 10 ms: twice the parts' 5 ms write cycle

// 25-series SPI NOR flash: the codes are the JEDEC ID (9F) as the ID check compares it, the
// first two bytes as a 16-bit value with the first byte low (5A 40 gives 0x405A) and the
// capacity byte as the device byte. SIM25F020 (JEDEC 5A 40 12) is the simulated
// programmer's default chip and definition 0 of its family file; SIM25F256 is the one
// part beyond 16 MiB (four address bytes). Then 93-series Microwire EEPROMs (x16) and
// 24-series I2C EEPROMs, which answer no ID.
// clang-format off
const SampleDevice kSamples[] = {
    {"Sample Flash Co", "SIM25F010", 0, 1, 1, 0x405A, 0x11, 128 * KiB, 8, 4 * KiB, 10276, 256, kSpiClockHz},
    {"Sample Flash Co", "SIM25F020", 0, 0, 1, 0x405A, 0x12, 256 * KiB, 8, 4 * KiB, 10276, 256, kSpiClockHz},
    {"Sample Flash Co", "SIM25F040", 0, 2, 1, 0x405A, 0x13, 512 * KiB, 8, 4 * KiB, 10276, 256, kSpiClockHz},
    {"Sample Flash Co", "SIM25F080", 0, 3, 1, 0x405A, 0x14, 1 * MiB, 8, 4 * KiB, 10276, 256, kSpiClockHz},
    {"Sample Flash Co", "SIM25F160", 0, 4, 1, 0x405A, 0x15, 2 * MiB, 8, 4 * KiB, 10276, 256, kSpiClockHz},
    {"Sample Flash Co", "SIM25F128", 0, 5, 1, 0x405A, 0x18, 16 * MiB, 8, 4 * KiB, 10276, 256, kSpiClockHz},
    {"Sample Flash Co", "SIM25F256", 0, 6, 1, 0x405A, 0x19, 32 * MiB, 8, 4 * KiB, 10276, 256, kSpiClockHz},
    // SIM25F128 with the two-page configuration set 10238 (answers as SIM25F128).
    {"Sample Flash Co", "SIM25N128", 0, 7, 1, 0x405A, 0x18, 16 * MiB, 8, 4 * KiB, 10238, 256, kSpiClockHz},
    {"Sample EEPROM Co", "SIM93C46", 100, 0, 0, 0, 0, 64, 16, 64, 0, 1, kEepromClockHz, 0, 7},
    {"Sample EEPROM Co", "SIM93C66", 100, 1, 0, 0, 0, 256, 16, 256, 0, 1, kEepromClockHz, 0, 9},
    {"Sample EEPROM Co", "SIM24C02", 200, 0, 0, 0, 0, 256, 8, 256, 0, 8, kEepromClockHz, 0, 9, kI2cWriteTime},
    {"Sample EEPROM Co", "SIM24C16", 200, 1, 0, 0, 0, 2 * KiB, 8, 2 * KiB, 0, 16, kEepromClockHz, 0, 9, kI2cWriteTime},
    {"Sample EEPROM Co", "SIM24C256", 200, 2, 0, 0, 0, 32 * KiB, 8, 32 * KiB, 0, 64, kEepromClockHz, 0, 9,
     kI2cWriteTime},
    // On address tables: SIM25F160S with its 64-byte security area after the 2 MiB array
    // (layout 53, the configuration's "OTP Lock" locks the area), and SIM24C64D with its
    // 32-byte identification page after the 8 KiB array (layout 200).
    {"Sample Flash Co", "SIM25F160S", 300, 0, 1, 0x405A, 0x15, 2 * MiB + 0x40, 8, 4 * KiB, 10238, 256, kSpiClockHz,
     53},
    {"Sample EEPROM Co", "SIM24C64D", 400, 0, 0, 0, 0, 8 * KiB + 0x20, 8, 8 * KiB + 0x20, 0, 32, kEepromClockHz, 200,
     9, kI2cWriteTime},
    // Stand-ins for microcontrollers: their configuration sets (10015 on one page, 10091
    // on three), memory and algorithm of SIM25F020, as which they answer.
    {"Sample MCU Co", "SIMMCU15", 0, 8, 2, 0x405A, 0x12, 256 * KiB, 8, 4 * KiB, 10015, 256, kSpiClockHz},
    {"Sample MCU Co", "SIMMCU91", 0, 9, 2, 0x405A, 0x12, 256 * KiB, 8, 4 * KiB, 10091, 256, kSpiClockHz},
};
// clang-format on

// clang-format off
const char* const kBufferNames[] = {
    "_BUF_Address", "_BUF_BufAddress", "_BUF_ChipSize", "_BUF_DataIn", "_BUF_DataOut", "_BUF_DevCode",
    "_BUF_DevDev", "_BUF_ManCode", "_BUF_ManDev", "_BUF_Mode", "_BUF_OpCode", "_BUF_SpiAddrCnt",
    "_BUF_SpiBE", "_BUF_SpiCESel", "_BUF_SpiFRD", "_BUF_SpiOTPP", "_BUF_SpiOTPR", "_BUF_SpiPP",
    "_BUF_SpiRCR", "_BUF_SpiRD", "_BUF_SpiRDID", "_BUF_SpiRDSR", "_BUF_SpiSE", "_BUF_SpiWRDI",
    "_BUF_SpiWREN", "_BUF_SpiWRR", "_BUF_SysPage", "_BUF_System",
};
// clang-format on

// clang-format off
const char* const kFunctionNames[] = {
    "_FUN_POWERON", "_FUN_POWEROFF", "_FUN_DEVINIT", "_FUN_DEVRESET", "_FUN_GETID", "_FUN_READ",
    "_FUN_READCFG", "_FUN_BLKCHK", "_FUN_BLKCHKCFG", "_FUN_PROG", "_FUN_VERIFY", "_FUN_VERIFYCFG",
    "_FUN_ERASE", "_FUN_PROTECT", "_FUN_PREUNPROTECT", "_FUN_UNPROTECT", "_FUN_UNLOCK",
};
// clang-format on

struct SampleVariable {
    const char* defined;
    const char* label;
    FamVarRecord record;
};

// The variables every sample family shares; page size and clock rate are the device's.
std::vector<SampleVariable> Variables(int32_t page = 256, int32_t clockHz = kSpiClockHz, int32_t commandBits = 9,
                                      int32_t writeTime = 50)
{
    return {
        {"_VAR_VCC", "VCC", FamVarRecord::Voltage(0, 1, 3300, 0, 0)},
        {"_VAR_VPP", "VPP", FamVarRecord::Voltage(1, 0, 3300, 0, 0)},
        {"_VAR_Page", "Page", FamVarRecord::Constant(2, 0, page)},
        {"_VAR_ClockRate", "ClockRate", FamVarRecord::Constant(3, 1, clockHz)},
        {"_VAR_tWP", "tWP", FamVarRecord::Timing(4, 1, 1, static_cast<uint16_t>(writeTime))},
        {"_VAR_tW", "tW", FamVarRecord::Timing(5, 1, 1, static_cast<uint16_t>(writeTime))},
        {"_VAR_addCnt", "addCnt", FamVarRecord::Constant(6, 0, 8)},
        {"_VAR_cmdCnt", "cmdCnt", FamVarRecord::Constant(7, 0, commandBits)},
        {"_VAR_dataCnt", "dataCnt", FamVarRecord::Constant(8, 0, 16)},
    };
}

FamilySetupBlock SetupBlock(const SampleDevice& d)
{
    FamilySetupBlock b{};
    std::memset(&b, 0, sizeof b);
    // The EEPROM families have no erase (their kernel cannot reach the bus): no Erase
    // command, no Auto Erase, and Program writes and verifies.
    const bool erases = d.type != 0;
    b.capabilityFlags = 0x1 | 0x200 | 0x400 | 0x800 | 0x1000 | (erases ? 0x4000u : 0u) | (d.configSetId ? 0x2000u : 0u);
    ConfigState& o = b.operationOptions;
    o.optionItems[0] = 0x3;                    // general options
    o.optionItems[1] = erases ? 0x1ff : 0x1fe; // program options
    o.optionItems[2] = 0xf;                    // erase options
    o.optionChecked[1] = erases ? 0xf : 0xc;   // (erase, blank check,) program, verify
    o.numberMask = 0xff;
    o.numbers[1] = d.words - 1;
    o.numbers[3] = d.words - 1;
    o.numbers[4] = d.words * static_cast<uint64_t>((d.dataWidth + 7) / 8);
    o.numbers[6] = 5;
    o.numbers[7] = 1;
    o.choiceMask = 0x1f;
    return b;
}

int WriteFamily(const std::string& dir, int16_t kernelKind)
{
    FamilyFileWriter w;
    std::vector<SampleVariable> vars = Variables();
    KernelHeader& h = w.Header();
    h.familyVariableCount = static_cast<int16_t>(vars.size());
    h.bufferVariableCount = static_cast<int16_t>(std::size(kBufferNames));
    h.pinListCount = 3;
    h.pinMapSize = 16;
    h.kernelFunctionCount = static_cast<int16_t>(std::size(kFunctionNames));

    std::vector<std::string> labels, bufferLabels;
    for (const SampleVariable& v : vars)
        labels.push_back(v.label);
    for (size_t i = 0; i < std::size(kBufferNames); ++i) {
        bufferLabels.push_back(std::string(kBufferNames[i] + 5).substr(0, 14));
        if (!w.AddDefinedName(kBufferNames[i], static_cast<uint16_t>(i)))
            return 0;
    }
    w.SetVariableNames(labels);
    w.SetBufferVariableNames(bufferLabels);
    for (const SampleVariable& v : vars)
        if (!w.AddDefinedName(v.defined, v.record.slot))
            return 0;

    // An 8-pin chip: supply and ground in list 0 (left out of the contact check); the data
    // pins are in no list, so the contact check sees them.
    auto pins = std::make_unique<TPinCode>();
    pins->pinCount = 8;
    pins->socketPins = 8;
    pins->groups = {{0, {3, 7}}};
    for (int16_t p = 0; p < 8; ++p)
        pins->map.push_back({p, static_cast<uint8_t>(p), 0});
    if (!w.AddPinCode(0, std::move(pins)))
        return 0;

    std::vector<std::unique_ptr<TFamCode>> codes;
    std::vector<const SampleDevice*> devs;
    for (const SampleDevice& d : kSamples)
        if (d.kernelKind == kernelKind) {
            auto code = std::make_unique<TFamCode>();
            code->varRecords.clear();
            for (const SampleVariable& v : Variables(d.page, d.clockHz, d.commandBits, d.writeTime)) {
                code->varRecords.push_back(v.record);
                code->vars.push_back(std::make_unique<TFamVar>());
            }
            code->blockFlag = 1;
            code->block = SetupBlock(d);
            code->configSetId = d.configSetId;
            codes.push_back(std::move(code));
            devs.push_back(&d);
        }
    std::vector<TFamCode*> raw;
    for (auto& c : codes)
        raw.push_back(c.get());
    if (!FillFamilyAlgorithms(w, kernelKind, raw.data(), static_cast<int>(raw.size()))) {
        // Placeholder rows: every function returns at once.
        for (size_t f = 0; f < std::size(kFunctionNames); ++f) {
            if (!w.AddWave(static_cast<uint16_t>(f), 0, {13})
                || !w.AddDefinedName(kFunctionNames[f], static_cast<uint16_t>(f)))
                return 0;
            for (TFamCode* c : raw)
                c->waves.push_back({static_cast<uint16_t>(f), static_cast<uint16_t>(f), nullptr});
        }
    }
    for (size_t i = 0; i < devs.size(); ++i) {
        const SampleDevice& d = *devs[i];
        std::unique_ptr<TMemDev> dev;
        if (d.addressTable != 0) {
            auto table = std::make_unique<TAddTabMemDev>();
            table->addressTableNumber = d.addressTable;
            dev = std::move(table);
        } else {
            dev = std::make_unique<TMemDev>();
        }
        dev->familyCodeId = d.definitionId;
        dev->pinCodeId = 0;
        dev->blank = 1; // a flag: erased cells of every sample part read as ones
        dev->size = d.words;
        dev->sectorNormal = d.sectorWords;
        dev->sectorConfig = d.configSetId ? d.words : 0; // one configuration run
        dev->bufferSize = d.words * static_cast<uint64_t>((d.dataWidth + 7) / 8);
        dev->dataWidth = d.dataWidth;
        if (!w.AddFamilyCode(d.definitionId, std::move(codes[i])) || !w.AddDevice(d.definitionId, std::move(dev)))
            return 0;
    }
    return w.WriteFile(dir + "/" + FamilyFileName(kernelKind));
}

} // namespace

int WriteSampleLibrary(const std::string& dir)
{
    DeviceLibraryWriter lib;
    for (const SampleDevice& d : kSamples) {
        if (!lib.HasVendor(d.vendor) && !lib.AddVendor(d.vendor))
            return 0;
        TDevice dev;
        CopyRecordText(dev.name, sizeof dev.name, d.name);
        dev.kernelKind = static_cast<uint16_t>(d.kernelKind);
        dev.definitionId = d.definitionId;
        dev.deviceType = d.type;
        dev.manufacturerCode = d.manCode;
        dev.deviceCode = d.devCode;
        if (!lib.AddDevice(d.vendor, dev))
            return 0;
    }
    if (!lib.WriteFile(dir + "/devR720.rez"))
        return 0;
    for (int16_t kind : {int16_t(0), int16_t(100), int16_t(200), int16_t(300), int16_t(400)})
        if (!WriteFamily(dir, kind))
            return 0;
    return 1;
}

bool FindSampleDevice(const std::string& name, SampleDeviceEntry& out)
{
    for (const SampleDevice& d : kSamples)
        if (name == d.name) {
            out = {d.vendor, d.name, d.kernelKind, d.definitionId, d.manCode, d.devCode};
            return true;
        }
    return false;
}
