// The I2C variant of the address-table group: its bus for the segment walk, and the
// memory group's configuration passes.
#include "engine/groups/addtab_group.h"

#include "engine/groups/beep_group.h"
#include "engine/groups/bound_access.h"
#include "engine/groups/range_steps.h"

#include "core/messages.h"
#include "hardware/cspi25xx.h"

TAddTabMCUGroup::TAddTabMCUGroup(DeviceSelection& sel, TResourceFile* file) : TAddTabMemGroup(sel, file, 1) {}

void TAddTabMCUGroup::ReleaseDevice()
{
    // The chip type goes back to 0 before the base release. SetProgrammerChipType does nothing
    // without a link, so this also works with no programmer attached.
    SetProgrammerChipType(0);
    TAddTabMemGroup::ReleaseDevice();
}

// The configuration is the memory group's: consecutive words, "_BUF_BufAddress" unmoved.
std::unique_ptr<qv::rangewalk::PieceSource> TAddTabMCUGroup::ConfigSource() { return TMemGroup::ConfigSource(); }

int TAddTabMCUGroup::PrepareWalk(const qv::rangewalk::WalkContext& context, const char* name, int programming)
{
    if (context.link == nullptr || buffers[OpCode] == nullptr || buffers[SpiAddrCnt] == nullptr)
        return qv::rangewalk::MissingName(name, "I2C control byte or address length");
    if (programming && writeTime == nullptr)
        return qv::rangewalk::MissingName(name, "_VAR_tW");
    context.link->SetI2cMode(1);
    return 1;
}

int TAddTabMCUGroup::ReadDevice(CSPI25XX& link, uint64_t device, uint8_t* out, uint64_t n)
{
    return I2cRead(link, buffers[OpCode]->bytes[0], device, buffers[SpiAddrCnt]->bytes[0], out, n);
}

int TAddTabMCUGroup::WritePage(CSPI25XX& link, const char* name, uint64_t device, uint64_t buffer, const uint8_t* data,
                               uint64_t n, uint64_t pageBytes)
{
    if (I2cPageWrite(link, buffers[OpCode]->bytes[0], device, buffers[SpiAddrCnt]->bytes[0], n, data,
                     static_cast<uint32_t>(pageBytes), static_cast<uint32_t>(*writeTime / 10)))
        return 1;
    // Not acknowledged (still busy from the last page, or locked): this page is not written.
    LogMessage(LOG_Error, "%s error on Device Address %sh, Buffer Address %sh", name, HexText(device).c_str(),
               HexText(buffer).c_str());
    return 0;
}
