// The Microwire device group: its binding and release, and the read, verify, blank check
// and program workers, each a step of the shared range walk moving whole words by their
// byte address.
#include "engine/groups/beep_group.h"

#include "engine/groups/range_steps.h"

#include "core/messages.h"
#include "core/system_state.h"
#include "devlib/fam_code.h"
#include "devlib/kernel.h"
#include "devlib/name_records.h"
#include "engine/kernel_tables.h"
#include "hardware/cspi25xx.h"

#include <algorithm>

using namespace qv::rangewalk;

void SetProgrammerChipType(uint32_t type)
{
    if (theProgrammer != nullptr)
        theProgrammer->SetI2cChipType(type);
}

TBEEPGroup::TBEEPGroup(DeviceSelection& sel, TResourceFile* file) : TMemGroup(sel, file)
{
    // An incomplete device may have no kernel, and the lookups below go through the kernel's
    // tables.
    if (!complete)
        return;
    if (static_cast<int16_t>(sel.kernelKind) == 110) {
        // BindDefineNames sets the chip type itself, so this path returns early.
        BindDefineNames();
        return;
    }
    // Kind 100: the memory group's binding ran; the four variables are looked up alone.
    if (!OpenDefineNames())
        return;
    BindMicrowireVariables();
    // The record is needed only for the lookup; the variables found live in the kernel's tables
    // and stay valid after it is gone.
    DisposeObject(defineNames);
    defineNames = nullptr;
    SetProgrammerChipType(2);
}

void TBEEPGroup::BindDefineNames()
{
    if (!OpenDefineNames())
        return;
    BindSteps steps;
    steps.skipReadAndBulkErase = true;
    // Both bindings search the open name record, so they have to run between OpenDefineNames and
    // CloseDefineNames.
    BindMemoryNames(steps);
    BindMicrowireVariables();
    CloseDefineNames();
    SetProgrammerChipType(2);
}

void TBEEPGroup::BindMicrowireVariables()
{
    KernelTables& t = kernel->tables;
    auto raw = [&](const char* name) -> int32_t* {
        TFamVar* v = KernelFamVar(t, LookupDefineName(name));
        return v != nullptr ? &v->raw : nullptr;
    };
    writeTime = BindWriteTime("_VAR_tWP");
    addressCount = raw("_VAR_addCnt");
    commandBits = raw("_VAR_cmdCnt");
    dataBits = raw("_VAR_dataCnt");
}

void TBEEPGroup::ReleaseDevice()
{
    SetProgrammerChipType(0);
    // Cleared before the base release, which disposes of the kernel these pointers lead into.
    writeTime = addressCount = commandBits = dataBits = nullptr;
    TMemGroup::ReleaseDevice();
}

namespace {

// The transfer parameters the device's kernel functions and variables give.
struct MicrowireParams {
    uint8_t opcode = 0;
    // Taken unchanged from the SpiAddrCnt buffer, which already holds the length less one.
    uint32_t commandBytesLessOne = 0;
    uint32_t addressBits = 0;
    uint32_t width = 0;
    uint8_t enable = 0;
    uint8_t disable = 0;
    uint32_t polls = 0;
};

int ParamsFor(const TBEEPGroup& g, const char* name, const WalkContext& context, bool programming, MicrowireParams& out)
{
    const BufferVariable* opcode = g.buffers[TMemGroup::OpCode];
    const BufferVariable* commandLength = g.buffers[TMemGroup::SpiAddrCnt];
    if (opcode == nullptr || commandLength == nullptr || context.link == nullptr)
        return MissingName(name, "Microwire opcode or command length");
    if (g.commandBits == nullptr || g.dataBits == nullptr)
        return MissingName(name, "_VAR_cmdCnt or _VAR_dataCnt");
    out.opcode = opcode->bytes[0];
    out.commandBytesLessOne = commandLength->bytes[0];
    out.addressBits = static_cast<uint32_t>(*g.commandBits);
    out.width = static_cast<uint32_t>(*g.dataBits);
    if (out.width != 8u * static_cast<uint32_t>(g.bytesPerWord)) {
        LogMessage(LOG_Error, "%s: %u-bit Microwire words do not fit a device of %d bytes a word !", name,
                   static_cast<unsigned>(out.width), g.bytesPerWord);
        MarkOperationFailed();
        return 0;
    }
    if (!programming)
        return 1;
    const BufferVariable* enable = g.buffers[TMemGroup::SpiWREN];
    const BufferVariable* disable = g.buffers[TMemGroup::SpiWRDI];
    if (enable == nullptr || disable == nullptr)
        return MissingName(name, "Microwire write enable or disable code");
    if (g.writeTime == nullptr)
        return MissingName(name, "_VAR_tWP");
    out.enable = enable->bytes[0];
    out.disable = disable->bytes[0];
    out.polls = static_cast<uint32_t>(*g.writeTime / 10);
    return 1;
}

// The Microwire read of whole words at a byte address.
auto MicrowireReader(const MicrowireParams& mw)
{
    return [mw](CSPI25XX& link, uint64_t address, uint8_t* out, uint64_t n) {
        return MicrowireRead(link, mw.opcode, address, mw.commandBytesLessOne, out, static_cast<uint32_t>(n),
                             mw.addressBits, mw.width);
    };
}

} // namespace

int TBEEPGroup::ReadRange()
{
    const WalkContext context = OperationContext();
    MicrowireParams p;
    if (!ParamsFor(*this, "Reading", context, false, p))
        return 0;
    return ReadWordRange(*this, context, MicrowireReader(p));
}

int TBEEPGroup::BlankCheckRange(uint64_t first, uint64_t last)
{
    const WalkContext context = OperationContext();
    MicrowireParams p;
    if (!ParamsFor(*this, "Blank Checking", context, false, p))
        return 0;
    return BlankCheckWordRange(*this, context, MicrowireReader(p), first, last);
}

int TBEEPGroup::VerifyRange(const char* name, int, int, uint8_t, uint64_t first, uint64_t last)
{
    const WalkContext context = OperationContext();
    MicrowireParams p;
    if (!ParamsFor(*this, name, context, false, p))
        return 0;
    return VerifyWordRange(*this, name, context, MicrowireReader(p), first, last);
}

int TBEEPGroup::ProgramRange(const char* name, int reportAddress, int, uint8_t, uint64_t first, uint64_t last)
{
    RangeWalk walk = ByteWalk(name, first, last, bytesPerWord);
    MicrowireParams mw;
    if (!ParamsFor(*this, name, walk.context, true, mw))
        return 0;
    CSPI25XX& link = *walk.context.link;
    const uint64_t w = static_cast<uint64_t>(bytesPerWord);
    walk.piece = walk.align = walk.progressStep = w; // one word a step
    const bool skipBlank = OptionBit(OPT_ProgBlankCheck);
    BufferChunk chunk(walk.context.buffer, walk.first + walk.count);
    const int ok = WalkRange(
        walk, socketPins,
        [&](uint64_t address, uint64_t n) {
            const uint8_t* data = chunk.At(address, n);
            if (skipBlank && AllErased(data, n))
                return StepDone;
            if (MicrowireProgram(link, mw.enable, mw.opcode, static_cast<uint32_t>(n), data, mw.polls, mw.addressBits,
                                 mw.width, address))
                return StepDone;
            const int reported = reportAddress ? ReportAddressError(name, 0, static_cast<uint32_t>(address))
                                               : ReportModuleError(name, 0, 0);
            return reported ? StepStop : StepFailed;
        },
        w);
    // Writes are disabled again whatever happened; the answer is not used.
    const uint32_t c = mw.addressBits;
    const uint8_t disable[8] = {mw.disable}; // the code, then zero bits; c is at most 32
    link.MicrowireWriteBits(std::min<uint32_t>((c + 7) / 8, sizeof disable), disable, c + 2);
    return ok;
}
