// The steps the memory group's commands are made of: ID check, unlock, blank check, erase,
// protect and unprotect, and verifying at one or two supply levels.
#include "engine/groups/mem_group.h"

#include "engine/groups/bound_access.h"

#include "core/messages.h"
#include "core/system_state.h"
#include "devlib/config_state.h"
#include "devlib/le_bytes.h"
#include "engine/groups/operation_frame.h"
#include "engine/rcode_interpreter.h"
#include "hardware/cspi25xx.h"
#include "platform/spi25_opcodes.h"

#include <cstring>
#include <string>

namespace {

constexpr uint32_t kBaseClockHz = 30'000'000;

// A pass that only prepares another (unlock, unprotect) on a device without its layout:
// the line, and the operation goes on.
bool NoLayout(uint64_t size, const char* line)
{
    if (size != 0)
        return false;
    LogText(LOG_Error, line);
    return true;
}

} // namespace

// A missing option set or an index out of range reads as 0, so callers see all options clear
// instead of having to test for null.
uint32_t TMemGroup::OptionWord(int i) const
{
    const ConfigState* options = OperationOptions();
    return options != nullptr && i >= 0 && i < kConfigSlots ? options->optionChecked[i] : 0;
}

void TMemGroup::SectorFlags(int k, int flags[4]) const
{
    for (int j = 0; j < 4; ++j)
        flags[j] = static_cast<int>((OptionWord(OPT_FirstSectorFlagWord + j) >> k) & 1);
}

// Reads entry w of sixteen little-endian 16-bit words, so w = 1 takes bytes 2 and 3. The steps
// pass these on as their number of tries.
int TMemGroup::SystemWord(int w) const
{
    const BufferVariable* system = buffers[System];
    return system != nullptr && w >= 0 && w < 16 ? GetLe16(system->bytes + 2 * w) : 0;
}

int TMemGroup::CheckClock()
{
    const int32_t* rate = BoundKernel.clockRate;
    const uint32_t hz = rate != nullptr ? static_cast<uint32_t>(*rate) : 0;
    // The bridge takes a 16-bit divisor of its 30 MHz base clock.
    if (hz == 0 || hz > kBaseClockHz || kBaseClockHz % hz != 0 || kBaseClockHz / hz - 1 > 0xFFFF) {
        LogText(LOG_Error, "Error clock rate!");
        return 0;
    }
    if (theProgrammer != nullptr)
        theProgrammer->m_nClockDivisor = kBaseClockHz / hz - 1;
    return 1;
}

int TMemGroup::CheckId(int16_t code)
{
    operationError = 0;
    operationAbort = 0;
    if (!OptionBit(OPT_IdCheck))
        return 1;
    if ((code == 7 || (code == 2 && OptionBit(OPT_ProgAutoErase))) && !OptionBit(OPT_EraseIdCheck))
        return 1;
    int b = BeginStep("ID Checking .....", 16, RangeNumber(0));
    if (b && selection != nullptr && selection->idCodeIndex == 0) {
        BufferVariable* man = buffers[ManCode];
        BufferVariable* dev = buffers[DevCode];
        BufferVariable* manDev = buffers[ManDev];
        BufferVariable* devDev = buffers[DevDev];
        const BufferVariable* opcode = buffers[OpCode];
        if (man == nullptr || dev == nullptr || manDev == nullptr || devDev == nullptr || opcode == nullptr
            || theProgrammer == nullptr) {
            LogText(LOG_Error, "ID Checking: the device defines no ID codes !");
            MarkOperationFailed();
            return 0;
        }
        PutLe32(man->bytes, selection->manufacturerCode);
        PutLe32(dev->bytes, selection->deviceCode);
        std::memset(manDev->bytes, 0, sizeof manDev->bytes);
        std::memset(devDev->bytes, 0, sizeof devDev->bytes);
        uint8_t address[3] = {};
        if (BoundKernel.address != nullptr)
            std::memcpy(address, BoundKernel.address->bytes, 3);
        int match1 = 0, match2 = 0;
        uint16_t readId = 0;
        uint8_t readByte = 0;
        b = theProgrammer->ReadChipId(opcode->bytes[0], address, GetLe16(man->bytes), dev->bytes[0], &match1, &match2,
                                      &readId, &readByte);
        PutLe16(manDev->bytes, readId);
        devDev->bytes[0] = readByte;
        if (b && !(match1 && match2)) {
            LogText(LOG_Status, "Device ID Code unmatched !");
            theSystemState.errorState = ERR_Failure;
            const int width = bytesPerWord > 0 && bytesPerWord <= 8 ? bytesPerWord : 1;
            if (opcode->bytes[0] == SPI25_RDID)
                LogMessage(LOG_Info, "ManCode %s DevCode %s", BytesHexLastFirst(manDev->bytes, 2).c_str(),
                           BytesHexLastFirst(devDev->bytes, width).c_str());
            else if (opcode->bytes[0] == SPI25_RDID15)
                LogMessage(LOG_Info, "ManCode %s", BytesHexLastFirst(manDev->bytes, 2).c_str());
            else
                LogMessage(LOG_Info, "ManCode %s DevCode %s", BytesHexLastFirst(manDev->bytes, width).c_str(),
                           BytesHexLastFirst(devDev->bytes, width).c_str());
            PublishOperationFlags();
        }
    }
    const int e = EndStep(nullptr, nullptr);
    return b && e;
}

int TMemGroup::Unlock()
{
    if (!KernelFunctionExists(KernelFunctionNumbers.UNLOCK))
        return 1;
    if (!BeginStep("UnLocking ...", 14, 0))
        return 0;
    SetBoundAddress(0);
    int f[4];
    SectorFlags(SECT_Unlock, f);
    const int ok = NoLayout(sectorNormal, "sectorNormal set zero !")
                   || SectorNormalOperation("UnLock", KernelFunctionNumbers.UNLOCK, wordCount - 1, SystemWord(4), f[0],
                                            f[1], f[2], f[3]);
    const int e = EndStep(nullptr, nullptr);
    return ok && e;
}

// Fills in the supply levels to verify at and returns how many there are. For a supply of 3300,
// choice 0 gives 3135 and 3465 (5 % either way), and choice 1 gives 2970 and 3630 (10 %). Any
// other choice, or no option set, gives the supply itself. With a return of 1, levels[1] is not
// written.
int TMemGroup::GetVerifyLevels(int32_t levels[2])
{
    const ConfigState* options = OperationOptions();
    const uint16_t choice = options != nullptr ? options->choices[0] : 2;
    const float vcc = BoundKernel.vcc != nullptr ? static_cast<float>(*BoundKernel.vcc) : 0.0f;
    auto level = [vcc](float factor) {
        const float product = vcc * factor;
        // Adding 0.5 before the truncating cast rounds a positive level to the nearest whole unit,
        // which absorbs the small float error of the factors.
        return static_cast<int32_t>(static_cast<double>(product) + 0.5);
    };
    int n = 1;
    if (BoundKernel.vcc == nullptr) {
        levels[0] = 0; // no supply variable: verify once as the device is
    } else if (choice == 0) {
        levels[0] = level(1.0f - 0.05f);
        levels[1] = level(1.0f + 0.05f);
        n = 2;
    } else if (choice == 1) {
        levels[0] = level(0.95f - 0.05f);
        levels[1] = level(1.05f + 0.05f);
        n = 2;
    } else {
        levels[0] = *BoundKernel.vcc;
    }
    verifyLevels[0] = levels[0];
    verifyLevels[1] = n == 2 ? levels[1] : 0;
    return n;
}

// Verifies once per level by overwriting the kernel's supply variable. Every exit must go through
// restore, or later steps would run at a test voltage.
int TMemGroup::VerifyStep()
{
    int32_t* vcc = BoundKernel.vcc;
    const int32_t saved = vcc != nullptr ? *vcc : 0;
    auto restore = [&] {
        if (vcc != nullptr)
            *vcc = saved;
    };
    int32_t levels[2] = {0, 0};
    const int n = GetVerifyLevels(levels);
    for (int i = 0; i < n; ++i) {
        if (operationError || operationAbort) {
            restore();
            // A stop between levels returns 1, so callers have to check operationError and
            // operationAbort as well as the return value.
            return 1;
        }
        char message[40];
        if (vcc != nullptr) {
            // Levels are in millivolts, and 2970 is shown as 2.97V.
            std::snprintf(message, sizeof message, "Verifying at %.3gV", levels[i] / 1000.0);
            *vcc = levels[i];
        } else {
            std::snprintf(message, sizeof message, "Verifying .....");
        }
        // A failed BeginStep skips the verification, yet EndStep still runs. A failure at the
        // first level means that the second is not tried.
        const int ok = BeginStep(message, 4, RangeNumber(0))
                       && VerifyRange("Verifying", 0, 0, blankValue, RangeNumber(0), RangeNumber(1));
        const int e = EndStep(nullptr, nullptr);
        if (!ok || !e) {
            restore();
            return 0;
        }
    }
    restore();
    return 1;
}

int TMemGroup::BlankCheckStep(uint64_t first, uint64_t last)
{
    const int ok = BeginStep("Blank Checking .....", 0, first) && BlankCheckRange(first, last);
    const int e = EndStep(nullptr, nullptr);
    return ok && e;
}

int TMemGroup::EraseStep()
{
    if (!KernelFunctionExists(KernelFunctionNumbers.ERASE)) {
        LogText(LOG_Error, "Funtion Erase not initialed yet");
        MarkOperationFailed();
        return 0;
    }
    if (OptionBit(OPT_EraseUnprotect) && !ProtectStep(0))
        return 0;
    if (!operationError && !operationAbort && !Unlock())
        return 0;
    if (operationError || operationAbort)
        return 1;
    if (!BeginStep("Erasing .....", 7, RangeNumber(2)))
        return 0;
    int r = 1;
    if (KernelFunctionExists(KernelFunctionNumbers.DNLDPREERASE))
        r = PreEraseRange("PreErasing", 1, 1, static_cast<uint8_t>(~blankValue), 0, wordCount - 1);
    SetBoundAddress(RangeNumber(2));
    if (!r)
        return 0;
    int f[4];
    SectorFlags(SECT_Erase, f);
    const int ok = SectorNormalOperation("Erasing", KernelFunctionNumbers.ERASE, RangeNumber(3), SystemWord(0), f[0],
                                         f[1], f[2], f[3]);
    const int e = EndStep(nullptr, nullptr);
    return ok && e;
}

int TMemGroup::ProtectStep(int protect)
{
    int f[4];
    if (protect) {
        if (!KernelFunctionExists(KernelFunctionNumbers.PROTECT)) {
            LogText(LOG_Error, "Funtion MemProt not initialed yet or sectorConfig set zero !");
            MarkOperationFailed();
            return 0;
        }
        if (!BeginStep("Writing configured protection option ...", 8, RangeNumber(0)))
            return 0;
        SectorFlags(SECT_Protect, f);
        const int ok = SectorConfigOperation("Writing configured protection option", KernelFunctionNumbers.PROTECT,
                                             SystemWord(1), f[0], f[1], f[2], f[3]);
        const int e = EndStep(nullptr, nullptr);
        return ok && e;
    }
    if (!KernelFunctionExists(KernelFunctionNumbers.UNPROTECT))
        return 1;
    if (!BeginStep("UnProtecting ...", 11, RangeNumber(0)))
        return 0;
    if (KernelFunctionExists(KernelFunctionNumbers.PREUNPROTECT)) {
        SectorFlags(SECT_PreUnprotect, f);
        if (!NoLayout(sectorConfig, "sectorConfig set zero !")
            && !SectorConfigOperation("PreUnProtect", KernelFunctionNumbers.PREUNPROTECT, SystemWord(2), f[0], f[1],
                                      f[2], f[3]))
            return 0;
    }
    if (!operationError) {
        SectorFlags(SECT_Unprotect, f);
        if (!NoLayout(sectorConfig, "sectorConfig set zero !")
            && !SectorConfigOperation("UnProtect", KernelFunctionNumbers.UNPROTECT, SystemWord(3), f[0], f[1], f[2],
                                      f[3]))
            return 0;
    }
    return EndStep(nullptr, nullptr);
}
