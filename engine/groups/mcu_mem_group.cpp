// The I2C memory device group: its binding and release, and the read, verify, blank check
// and program workers, each a step of the shared range walk.
#include "engine/groups/mcu_mem_group.h"

#include "engine/groups/beep_group.h"
#include "engine/groups/range_steps.h"

#include "core/messages.h"
#include "devlib/fam_code.h"
#include "devlib/kernel.h"
#include "engine/kernel_tables.h"
#include "hardware/cspi25xx.h"

using namespace qv::rangewalk;

TMCUMemGroup::TMCUMemGroup(DeviceSelection& sel, TResourceFile* file) : TMemGroup(sel, file)
{
    // Binding waits for the constructor body because writeTime's null initializer runs after the
    // base constructor and would wipe a pointer set there.
    if (complete)
        BindDefineNames();
}

void TMCUMemGroup::BindDefineNames()
{
    if (!OpenDefineNames())
        return;
    BindSteps steps;
    steps.afterClockRate = [this] { writeTime = BindWriteTime("_VAR_tW"); };
    BindMemoryNames(steps);
    CloseDefineNames();
    SetProgrammerChipType(1);
}

void TMCUMemGroup::ReleaseDevice()
{
    SetProgrammerChipType(0);
    // Dropped before the base release, since it points into the tables of the kernel that this
    // group owns.
    writeTime = nullptr;
    TMemGroup::ReleaseDevice();
}

namespace {

struct I2cParams {
    uint8_t control = 0;
    uint32_t addressBytes = 0;
};

int ParamsFor(const TMemGroup& g, const char* name, const WalkContext& context, I2cParams& out)
{
    const BufferVariable* control = g.buffers[TMemGroup::OpCode];
    const BufferVariable* addressBytes = g.buffers[TMemGroup::SpiAddrCnt];
    if (control == nullptr || addressBytes == nullptr || context.link == nullptr)
        return MissingName(name, "I2C control byte or address length");
    out.control = control->bytes[0];
    out.addressBytes = addressBytes->bytes[0];
    return 1;
}

auto I2cReader(const I2cParams& i2c)
{
    return [i2c](CSPI25XX& link, uint64_t address, uint8_t* out, uint64_t n) {
        return I2cRead(link, i2c.control, address, i2c.addressBytes, out, n);
    };
}

} // namespace

int TMCUMemGroup::ReadRange()
{
    const WalkContext context = OperationContext();
    I2cParams p;
    if (!ParamsFor(*this, "Reading", context, p))
        return 0;
    context.link->SetI2cMode(1);
    return ReadWordRange(*this, context, I2cReader(p));
}

int TMCUMemGroup::BlankCheckRange(uint64_t first, uint64_t last)
{
    const WalkContext context = OperationContext();
    I2cParams p;
    if (!ParamsFor(*this, "Blank Checking", context, p))
        return 0;
    return BlankCheckWordRange(*this, context, I2cReader(p), first, last);
}

int TMCUMemGroup::VerifyRange(const char* name, int, int, uint8_t, uint64_t first, uint64_t last)
{
    const WalkContext context = OperationContext();
    I2cParams p;
    if (!ParamsFor(*this, name, context, p))
        return 0;
    return VerifyWordRange(*this, name, context, I2cReader(p), first, last);
}

int TMCUMemGroup::ProgramRange(const char* name, int reportAddress, int, uint8_t, uint64_t first, uint64_t last)
{
    RangeWalk walk = ByteWalk(name, first, last, bytesPerWord);
    I2cParams i2c;
    if (!ParamsFor(*this, name, walk.context, i2c))
        return 0;
    CSPI25XX& link = *walk.context.link;
    if (BoundKernel.page == nullptr || *BoundKernel.page <= 0)
        return MissingName(name, "_VAR_Page");
    if (writeTime == nullptr)
        return MissingName(name, "_VAR_tW");
    const uint64_t w = static_cast<uint64_t>(bytesPerWord);
    const uint64_t pageBytes = (w % 2 ? w : w / 2) * static_cast<uint64_t>(*BoundKernel.page);
    const uint32_t waitMs = static_cast<uint32_t>(*writeTime / 10);
    walk.piece = walk.align = walk.progressStep = pageBytes; // a write never wraps inside a page
    const bool skipBlank = OptionBit(OPT_ProgBlankCheck);
    BufferChunk chunk(walk.context.buffer, walk.first + walk.count);
    return WalkRange(
        walk, socketPins,
        [&](uint64_t address, uint64_t n) {
            const uint8_t* data = chunk.At(address, n);
            if (skipBlank && AllErased(data, n))
                return StepDone;
            if (I2cPageWrite(link, i2c.control, address, i2c.addressBytes, n, data, static_cast<uint32_t>(pageBytes),
                             waitMs))
                return StepDone;
            const int reported = reportAddress ? ReportAddressError(name, 0, static_cast<uint32_t>(address))
                                               : ReportModuleError(name, 0, 0);
            return reported ? StepStop : StepFailed;
        },
        w);
}
