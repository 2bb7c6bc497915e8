// The range workers of the memory group over the SPI transfers: read, blank check, verify
// and program, each a step of the shared range walk (range_walk.h, range_steps.h); the
// configuration read is with the configuration pass (mem_group_sectors.cpp).
#include "engine/groups/mem_group.h"

#include "engine/groups/bound_access.h"
#include "engine/groups/range_steps.h"

#include "core/messages.h"
#include "core/system_state.h"
#include "devlib/le_bytes.h"
#include "engine/groups/operation_frame.h"
#include "hardware/cspi25xx.h"
#include "platform/clock.h"
#include "platform/spi25_opcodes.h"

#include <algorithm>

using namespace qv::rangewalk;

namespace {

constexpr uint64_t kWordChunkBytes = 0x20000;
constexpr int kStatusPolls = 101;
constexpr uint32_t kStatusPollBytes = 72;

// Learns how long the chip takes for a page, so that the first status poll after a write
// comes when the chip is about done: each poll costs a USB round trip. The wait creeps
// down while the first poll finds the chip ready and grows when it does not.
class PollPacer {
public:
    void BeforeFirstPoll()
    {
        if (waitNanos_ >= 1000)
            SleepMicros(waitNanos_ / 1000);
        start_ = GetMicroTicks();
    }
    void AfterPoll(int index, bool ready)
    {
        const uint64_t now = GetMicroTicks();
        if (index == 0)
            pollMicros_ = now - start_;
        if (!ready)
            return;
        // A poll that finds the chip busy costs a whole round trip, waiting longer than
        // needed costs the excess on every write: creep down by a fine step (kept in
        // nanoseconds) and step up by a coarser one, so that about one first poll in
        // thirty finds the chip still busy, whatever the timing noise.
        const uint64_t down = std::max<uint64_t>(pollMicros_ * 1000 / 1024, 1);
        const uint64_t up = std::max<uint64_t>(pollMicros_ * 1000 / 32, 1);
        if (index == 0)
            waitNanos_ = waitNanos_ > down ? waitNanos_ - down : 0;
        else
            waitNanos_ = std::min<uint64_t>(waitNanos_ + up * static_cast<uint64_t>(index), kMostWaitNanos);
    }

private:
    static constexpr uint64_t kMostWaitNanos = 50'000'000;
    uint64_t waitNanos_ = 0;
    uint64_t pollMicros_ = 0;
    uint64_t start_ = 0;
};

// The transfer parameters the device's kernel functions left in the bound variables.
struct SpiParams {
    uint8_t opcode = 0;
    uint32_t addressBytes = 3;
    uint8_t writeEnable = SPI25_WREN;
};

} // namespace

uint64_t TMemGroup::ChunkUnits(uint64_t count) const
{
    const int32_t mode = BoundKernel.mode != nullptr ? static_cast<int32_t>(GetLe32(BoundKernel.mode->bytes)) : 0;
    const bool bytes = mode == 0 || mode == 1 || mode == 2 || mode == 4 || mode == 7;
    const uint64_t width = static_cast<uint64_t>(bytesPerWord > 0 ? bytesPerWord : 1);
    const uint64_t most = bytes ? kByteChunk : kWordChunkBytes / width;
    return std::max<uint64_t>(1, std::min(count, most));
}

namespace {

// The SPI workers move bytes: device word address and buffer byte offset are one number.
int SpiParamsFor(const TMemGroup& group, const char* name, const WalkContext& context, SpiParams& out)
{
    if (group.bytesPerWord != 1) {
        LogMessage(LOG_Error, "%s: a word width of %d bytes is not supported on the SPI bus !", name,
                   group.bytesPerWord);
        MarkOperationFailed();
        return 0;
    }
    const BufferVariable* opcode = group.buffers[TMemGroup::OpCode];
    const BufferVariable* addressCount = group.buffers[TMemGroup::SpiAddrCnt];
    if (opcode == nullptr || addressCount == nullptr || context.link == nullptr) {
        LogMessage(LOG_Error, "%s: the device defines no SPI opcode or address length !", name);
        MarkOperationFailed();
        return 0;
    }
    out.opcode = opcode->bytes[0];
    out.addressBytes = addressCount->bytes[0];
    if (const BufferVariable* wren = group.buffers[TMemGroup::SpiWREN])
        out.writeEnable = wren->bytes[0];
    return 1;
}

auto SpiReader(const SpiParams& spi)
{
    return [spi](CSPI25XX& link, uint64_t address, uint8_t* out, uint64_t n) {
        return SpiFlashRead(link, spi.opcode, address, spi.addressBytes, out, n);
    };
}

} // namespace

int TMemGroup::ReadRange()
{
    RangeWalk walk;
    SpiParams spi;
    if (!SpiParamsFor(*this, "Reading", walk.context, spi))
        return 0;
    const uint64_t first = RangeNumber(0), count = RangeCount(first, RangeNumber(1));
    walk.caption = "Reading";
    walk.first = first;
    walk.count = count;
    walk.piece = walk.progressStep = ChunkUnits(count);
    PieceBuffers b(walk, walk.piece);
    auto read = SpiReader(spi);
    const int ok = WalkRange(walk, socketPins, [&](uint64_t a, uint64_t n) { return ReadPiece(read, b, a, a, n); });
    if (b.buffer != nullptr)
        b.buffer->Flush();
    return ok;
}

int TMemGroup::BlankCheckRange(uint64_t first, uint64_t last)
{
    RangeWalk walk;
    SpiParams spi;
    if (!SpiParamsFor(*this, "Blank Checking", walk.context, spi))
        return 0;
    const uint64_t count = RangeCount(first, last);
    walk.caption = "Blank Checking";
    walk.breakText = "User Break On Address ";
    walk.first = first;
    walk.count = count;
    walk.piece = walk.progressStep = ChunkUnits(count);
    PieceBuffers b(walk, walk.piece, BlankByte(blankValue));
    auto read = SpiReader(spi);
    return WalkRange(walk, socketPins, [&](uint64_t a, uint64_t n) { return BlankPiece(*this, read, b, a, a, n); });
}

int TMemGroup::VerifyRange(const char* name, int, int, uint8_t, uint64_t first, uint64_t last)
{
    RangeWalk walk;
    SpiParams spi;
    if (!SpiParamsFor(*this, name, walk.context, spi))
        return 0;
    const uint64_t count = RangeCount(first, last);
    walk.caption = name;
    walk.first = first;
    walk.count = count;
    walk.piece = walk.progressStep = ChunkUnits(count);
    PieceBuffers b(walk, walk.piece);
    auto read = SpiReader(spi);
    return WalkRange(walk, socketPins,
                     [&](uint64_t a, uint64_t n) { return VerifyPiece(*this, name, read, b, a, a, n); });
}

int TMemGroup::ProgramRange(const char* name, int reportAddress, int, uint8_t, uint64_t first, uint64_t last)
{
    RangeWalk walk;
    SpiParams spi;
    if (!SpiParamsFor(*this, name, walk.context, spi))
        return 0;
    CSPI25XX& link = *walk.context.link;
    const int64_t pageValue = BoundKernel.page != nullptr ? *BoundKernel.page : 1;
    const uint64_t width = static_cast<uint64_t>(bytesPerWord);
    const uint64_t pageBytes = (width % 2 ? width : width / 2) * static_cast<uint64_t>(pageValue > 0 ? pageValue : 1);
    const bool skipBlank = OptionBit(OPT_ProgBlankCheck);
    walk.caption = name;
    walk.first = first;
    walk.count = RangeCount(first, last);
    walk.piece = pageBytes;
    walk.align = pageBytes; // a write never wraps inside a page
    walk.progressStep = pageBytes;
    BufferChunk chunk(walk.context.buffer, first + walk.count);
    uint8_t status[kStatusPollBytes];
    PollPacer pacer;
    int ok = WalkRange(walk, socketPins, [&](uint64_t address, uint64_t n) {
        const uint8_t* data = chunk.At(address, n);
        if (skipBlank && AllErased(data, n))
            return StepDone;
        if (!SpiPrefixedWrite(link, spi.writeEnable, spi.opcode, address, spi.addressBytes, static_cast<uint32_t>(n),
                              data))
            return StepFailed;
        // Every write is followed by busy polling, whatever the page size.
        pacer.BeforeFirstPoll();
        for (int poll = 0; poll < kStatusPolls; ++poll) {
            if (!SpiSendCommandRead(link, SPI25_RDSR, kStatusPollBytes, status))
                return StepFailed;
            const bool ready = (status[kStatusPollBytes - 1] & SPI25_SR_WIP) == 0;
            pacer.AfterPoll(poll, ready);
            if (ready)
                return StepDone;
        }
        const int reported =
            reportAddress ? ReportAddressError(name, 0, static_cast<uint32_t>(address)) : ReportModuleError(name, 0, 0);
        return reported ? StepStop : StepFailed;
    });
    if (ok)
        ok = SpiSendCommand(link, SPI25_WRDI);
    return ok;
}

int TMemGroup::PreEraseRange(const char*, int, int, uint8_t, uint64_t, uint64_t) { return 1; }
