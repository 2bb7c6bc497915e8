// The range workers of the address-table groups: the segment walk (the segment's kernel
// function, then its bytes in the shared range walk's pieces) with a read, blank check,
// verify or program step, and the SPI variant's bus.
#include "engine/groups/addtab_group.h"

#include "engine/groups/range_steps.h"

#include "core/messages.h"
#include "engine/rcode_interpreter.h"
#include "hardware/cspi25xx.h"
#include "platform/spi25_opcodes.h"

using namespace qv::rangewalk;

namespace {

// An upper bound on status reads for one page; running out of them is reported as a failed page.
constexpr int kStatusPolls = 101;
// Bytes fetched by each status read; only the last one is tested.
constexpr uint32_t kStatusPollBytes = 72;

// A null variable gives code 0. This matters for SpiRD, which ReadDevice passes on although
// PrepareWalk does not require it.
uint8_t Code(const BufferVariable* v) { return v != nullptr ? v->bytes[0] : 0; }

} // namespace

int TAddTabMemGroup::WalkSegments(RangeWalk walk, uint64_t first, uint64_t last, int16_t function, bool pages,
                                  const SegmentStep& step)
{
    const uint64_t w = static_cast<uint64_t>(bytesPerWord);
    SegmentPlace place;
    uint64_t n = table->First(first, last, place);
    walk.count = table->remaining;
    BeginWalk(walk, socketPins);
    int ok = 1;
    StepResult r = StepDone;
    uint64_t reached = place.bufferAddress;
    while (n != 0 && !walk.context.Stopped()) {
        // The layout's page wins; "_VAR_Page" pages a layout without page sizes.
        if (table->pageSizes == nullptr && BoundKernel.page != nullptr && *BoundKernel.page > 0)
            place.pageWords = static_cast<uint32_t>(*BoundKernel.page);
        Place(place);
        if (!RunKernelFunction(function)) {
            ok = 0;
            break;
        }
        const uint64_t deviceStart = place.deviceAddress * w, bufferStart = place.bufferAddress;
        RangeWalk piece = walk;
        piece.piece = pages ? uint64_t{place.pageWords} * w : BytePiece(n);
        piece.align = pages ? piece.piece : 0;
        uint64_t reachedDevice = deviceStart;
        r = WalkPieces(
            piece, deviceStart, n,
            [&](uint64_t device, uint64_t k) { return step(device, bufferStart + (device - deviceStart), k); },
            [&](uint64_t device) {
                place.deviceAddress = device / w;
                place.bufferAddress = bufferStart + (device - deviceStart);
                Place(place);
            },
            reachedDevice);
        reached = bufferStart + (reachedDevice - deviceStart);
        if (r != StepDone)
            break;
        n = table->Next(place);
    }
    EndWalk(walk, reached);
    return ok && r != StepFailed ? 1 : 0;
}

int TAddTabMemGroup::PrepareWalk(const WalkContext& context, const char* name, int programming)
{
    if (context.link == nullptr || buffers[OpCode] == nullptr || buffers[SpiAddrCnt] == nullptr)
        return MissingName(name, "opcode or address length");
    if (programming && (buffers[SpiWREN] == nullptr || buffers[SpiPP] == nullptr || buffers[SpiRDSR] == nullptr))
        return MissingName(name, "write enable, program or status opcode");
    return 1;
}

int TAddTabMemGroup::ReadDevice(CSPI25XX& link, uint64_t device, uint8_t* out, uint64_t n)
{
    // The segment's kernel function has just set the opcodes.
    return SpiFlashReadAlt(link, Code(buffers[OpCode]), device, Code(buffers[SpiAddrCnt]), out, n,
                           Code(buffers[SpiRD]));
}

int TAddTabMemGroup::WritePage(CSPI25XX& link, const char* name, uint64_t device, uint64_t buffer, const uint8_t* data,
                               uint64_t n, uint64_t)
{
    if (!SpiPrefixedWrite(link, Code(buffers[SpiWREN]), Code(buffers[SpiPP]), device, Code(buffers[SpiAddrCnt]),
                          static_cast<uint32_t>(n), data))
        return 0;
    // 05 polls while busy (bit 0 set), 70 while not ready (bit 7 clear); any other code is
    // read once without waiting.
    const uint8_t rdsr = Code(buffers[SpiRDSR]);
    uint8_t status[kStatusPollBytes];
    for (int poll = 0; poll < kStatusPolls; ++poll) {
        if (!SpiSendCommandRead(link, rdsr, kStatusPollBytes, status))
            return 0;
        const uint8_t s = status[kStatusPollBytes - 1];
        if ((rdsr == SPI25_RDSR && (s & SPI25_SR_WIP) == 0) || (rdsr == SPI25_RDFSR && (s & SPI25_FSR_READY) != 0)
            || (rdsr != SPI25_RDSR && rdsr != SPI25_RDFSR))
            return 1;
    }
    // Still busy after the last poll: this page is not programmed.
    LogMessage(LOG_Error, "%s error on Device Address %sh, Buffer Address %sh", name, HexText(device).c_str(),
               HexText(buffer).c_str());
    return 0;
}

int TAddTabMemGroup::ReadRange()
{
    RangeWalk walk;
    if (!PrepareWalk(walk.context, "Reading", 0))
        return 0;
    walk.caption = "Reading";
    walk.breakText = "User Break On Buffer Address ";
    PieceBuffers b(walk, kByteChunk);
    auto read = [this](CSPI25XX& link, uint64_t device, uint8_t* out, uint64_t n) {
        return ReadDevice(link, device, out, n);
    };
    const int ok = WalkSegments(walk, RangeNumber(0), RangeNumber(1), KernelFunctionNumbers.READ, false,
                                [&](uint64_t d, uint64_t buf, uint64_t n) { return ReadPiece(read, b, d, buf, n); });
    if (b.buffer != nullptr)
        b.buffer->Flush();
    return ok;
}

int TAddTabMemGroup::BlankCheckRange(uint64_t first, uint64_t last)
{
    RangeWalk walk;
    if (!PrepareWalk(walk.context, "Blank Checking", 0))
        return 0;
    walk.caption = "Blank Checking";
    walk.breakText = "User Break On Buffer Address ";
    PieceBuffers b(walk, kByteChunk, BlankByte(blankValue));
    auto read = [this](CSPI25XX& link, uint64_t device, uint8_t* out, uint64_t n) {
        return ReadDevice(link, device, out, n);
    };
    return WalkSegments(walk, first, last, KernelFunctionNumbers.BLKCHK, false,
                        [&](uint64_t d, uint64_t buf, uint64_t n) { return BlankPiece(*this, read, b, d, buf, n); });
}

int TAddTabMemGroup::VerifyRange(const char* name, int, int, uint8_t, uint64_t first, uint64_t last)
{
    RangeWalk walk;
    if (!PrepareWalk(walk.context, name, 0))
        return 0;
    walk.caption = name;
    walk.breakText = "User Break Buffer Address ";
    PieceBuffers b(walk, kByteChunk);
    auto read = [this](CSPI25XX& link, uint64_t device, uint8_t* out, uint64_t n) {
        return ReadDevice(link, device, out, n);
    };
    return WalkSegments(
        walk, first, last, KernelFunctionNumbers.current, false,
        [&](uint64_t d, uint64_t buf, uint64_t n) { return VerifyPiece(*this, name, read, b, d, buf, n); });
}

int TAddTabMemGroup::ProgramRange(const char* name, int, int, uint8_t, uint64_t first, uint64_t last)
{
    RangeWalk walk;
    if (!PrepareWalk(walk.context, name, 1))
        return 0;
    walk.caption = name;
    walk.breakText = "User Break Buffer Address ";
    const uint64_t w = static_cast<uint64_t>(bytesPerWord);
    BufferChunk chunk(walk.context.buffer, (last + 1) * w);
    const bool skipBlank = OptionBit(OPT_ProgBlankCheck);
    return WalkSegments(
        walk, first, last, KernelFunctionNumbers.current, true, [&](uint64_t device, uint64_t buffer, uint64_t n) {
            const uint8_t* data = chunk.At(buffer, n);
            if (skipBlank && AllErased(data, n))
                return StepDone;
            return WritePage(*walk.context.link, name, device, buffer, data, n, n) ? StepDone : StepFailed;
        });
}
