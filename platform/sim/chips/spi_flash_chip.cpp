#include "platform/sim/chips/spi_flash_chip.h"

#include <algorithm>
#include <cstring>

namespace qv::sim {

namespace {

// The three-byte command a four-byte opcode stands for; 0 when it is none.
uint8_t FourByteBase(uint8_t opcode)
{
    switch (opcode) {
    case SPI25_RD4B: return SPI25_RD;
    case SPI25_FRD4B: return SPI25_FRD;
    case SPI25_PP4B: return SPI25_PP;
    case SPI25_SE4B: return SPI25_SE;
    case SPI25_BE64_4B: return SPI25_BE64;
    default: return 0;
    }
}

} // namespace

SpiFlashChip::SpiFlashChip(SpiFlashSettings settings, SimChipFaults faults)
    : settings_(std::move(settings)), faults_(faults)
{
    if (settings_.sizeBytes == 0)
        settings_.sizeBytes = 1;
    if (settings_.pageBytes == 0)
        settings_.pageBytes = 1;
    if (settings_.sectorBytes == 0)
        settings_.sectorBytes = 1;
    if (settings_.blockBytes == 0)
        settings_.blockBytes = 1;
    if (settings_.addressBytes < 1 || settings_.addressBytes > 4)
        settings_.addressBytes = 3;
    addressBytes_ = settings_.addressBytes;
    memory_.assign(settings_.sizeBytes, 0xFF);
    security_.assign(std::max<uint32_t>(settings_.securityBytes, 1), 0xFF);
    pageLatch_.assign(settings_.pageBytes, 0xFF);
    pageLatchUsed_.assign(settings_.pageBytes, 0);
}

bool SpiFlashChip::Busy() const { return busy_.Busy(); }

uint8_t SpiFlashChip::Status() const
{
    const bool busy = Busy();
    uint8_t s = statusBits_;
    if (busy)
        s |= kStatusWip | kStatusWel; // WEL clears when the cycle ends
    else if (wel_)
        s |= kStatusWel;
    return s;
}

std::pair<uint32_t, uint32_t> SpiFlashChip::ProtectedRange() const
{
    // BP = n protects the top 2^(n-1) blocks, all of them once that reaches the size.
    const uint32_t bp = (statusBits_ & kStatusBpMask) >> 2;
    const uint32_t size = settings_.sizeBytes;
    if (bp == 0)
        return {size, size};
    const uint64_t covered = uint64_t(settings_.blockBytes) << (bp - 1);
    if (covered >= size)
        return {0, size};
    return {static_cast<uint32_t>(size - covered), size};
}

bool SpiFlashChip::RangeProtected(uint32_t first, uint32_t length) const
{
    const auto [lo, hi] = ProtectedRange();
    const uint64_t end = uint64_t(first) + length;
    return lo < hi && first < hi && end > lo;
}

void SpiFlashChip::StartBusy(uint32_t micros)
{
    wel_ = false;
    busy_.Start(faults_, micros);
}

SpiFlashChip::Frame SpiFlashChip::FrameOf(uint8_t opcode)
{
    switch (opcode) {
    case SPI25_RDSR:
    case SPI25_RDSR2: return Frame::Status;
    case SPI25_RDID: return Frame::Jedec;
    case SPI25_REMS:
    case SPI25_RES:
    case SPI25_RDID15: return Frame::Ids;
    case SPI25_WRR:
    case SPI25_WRSR2: return Frame::WriteStatus;
    case SPI25_RD:
    case SPI25_RD4B:
    case SPI25_FRD:
    case SPI25_OTPR:
    case SPI25_RUID:
    case SPI25_RD68:
    case SPI25_RD88:
    case SPI25_RD77: return Frame::Read;
    case SPI25_PP:
    case SPI25_OTPP: return Frame::Program;
    case SPI25_SE:
    case SPI25_BE64:
    case SPI25_OTPE: return Frame::Erase;
    default: return Frame::Other;
    }
}

uint32_t SpiFlashChip::ReadDummyBytes(uint8_t opcode)
{
    switch (opcode) {
    case SPI25_RD:
    case SPI25_RD4B: return 0;
    case SPI25_RD77: return 2;
    default: return 1;
    }
}

uint32_t SpiFlashChip::FramePage() const
{
    return opcode_ == SPI25_OTPP ? std::min(settings_.pageBytes, static_cast<uint32_t>(security_.size()))
                                 : settings_.pageBytes;
}

bool SpiFlashChip::InMemoryReadData() const
{
    return selected_ && !ignoring_ && position_ > 0 && frame_ == Frame::Read && opcode_ != SPI25_OTPR
           && opcode_ != SPI25_RUID && position_ >= dataFrom_;
}

bool SpiFlashChip::InProgramData() const
{
    return selected_ && !ignoring_ && frame_ == Frame::Program && position_ >= dataFrom_;
}

void SpiFlashChip::ClearLatch()
{
    if (dataBytes_ == 0)
        return;
    std::fill(pageLatch_.begin(), pageLatch_.end(), 0xFF);
    std::fill(pageLatchUsed_.begin(), pageLatchUsed_.end(), 0);
    dataBytes_ = 0;
}

void SpiFlashChip::SpiSelect()
{
    ClearLatch();
    selected_ = true;
    ignoring_ = false;
    position_ = 0;
    opcode_ = 0;
    frameAddressBytes_ = addressBytes_;
    frame_ = Frame::Other;
    address_ = 0;
}

uint8_t SpiFlashChip::ReadOut()
{
    uint8_t v = 0xFF;
    switch (opcode_) {
    case SPI25_OTPR: {
        const uint32_t a = static_cast<uint32_t>(address_ % security_.size());
        v = CellValue(faults_, settings_.sizeBytes + a, security_[a], supplyMillivolts_);
        break;
    }
    case SPI25_RUID: v = settings_.uniqueId[address_ % settings_.uniqueId.size()]; break;
    default: v = CellValue(faults_, address_, memory_[address_], supplyMillivolts_); break;
    }
    if (++address_ >= settings_.sizeBytes)
        address_ = 0;
    return readErrors_.Apply(faults_, v);
}

uint8_t SpiFlashChip::SpiExchange(uint8_t in)
{
    if (!selected_)
        return 0xFF;
    const uint32_t pos = position_++;
    if (pos == 0) {
        opcode_ = in;
        if (settings_.fourByteCommands && FourByteBase(in)) {
            opcode_ = FourByteBase(in);
            frameAddressBytes_ = 4;
        }
        frame_ = FrameOf(opcode_);
        dataFrom_ = 1 + frameAddressBytes_ + (frame_ == Frame::Read ? ReadDummyBytes(opcode_) : 0);
        // Only the status reads are heard while a cycle runs.
        ignoring_ = Busy() && in != SPI25_RDSR && in != SPI25_RDSR2;
        return 0xFF;
    }
    if (ignoring_)
        return 0xFF;
    const uint8_t idMask = faults_.wrongId ? 0xFF : 0x00;

    switch (frame_) {
    case Frame::Status: return opcode_ == SPI25_RDSR2 ? status2_ : Status();
    case Frame::Jedec: return settings_.jedecId[(pos - 1) % 3] ^ idMask;
    case Frame::Ids: {
        // Three address (or dummy) bytes, then the ID bytes repeated.
        if (pos <= 3) {
            address_ = (address_ << 8) | in;
            return 0xFF;
        }
        const uint32_t k = pos - 4;
        if (opcode_ == SPI25_RES)
            return settings_.deviceId ^ idMask;
        const bool swap = opcode_ == SPI25_REMS && (address_ & 1);
        const bool first = ((k % 2) == 0) != swap;
        return (first ? settings_.jedecId[0] : settings_.deviceId) ^ idMask;
    }
    case Frame::WriteStatus:
        if (pos == 1)
            statusIn_ = in;
        return 0xFF;
    case Frame::Read:
    case Frame::Program:
    case Frame::Erase:
        if (pos < dataFrom_) {
            if (pos <= frameAddressBytes_) {
                address_ = (address_ << 8) | in;
                if (pos == frameAddressBytes_) {
                    address_ %= settings_.sizeBytes;
                    latchOffset_ = address_ % FramePage();
                }
            }
            return 0xFF;
        }
        if (frame_ == Frame::Read)
            return ReadOut();
        if (frame_ == Frame::Program) {
            // The latch wraps inside the page; later bytes replace earlier ones.
            pageLatch_[latchOffset_] = in;
            pageLatchUsed_[latchOffset_] = 1;
            if (++latchOffset_ == FramePage())
                latchOffset_ = 0;
            ++dataBytes_;
        }
        return 0xFF;
    case Frame::Other: break;
    }
    return 0xFF;
}

void SpiFlashChip::SpiExchangeRepeated(uint8_t in, uint8_t* out, uint32_t count)
{
    if (selected_ && position_ > 0 && frame_ == Frame::Status) {
        // The clock stands still during one call, so the status does too.
        std::memset(out, opcode_ == SPI25_RDSR2 ? status2_ : Status(), count);
        position_ += count;
        return;
    }
    uint32_t i = 0;
    for (; i < count && !InMemoryReadData(); ++i)
        out[i] = SpiExchange(in);
    // The rest of a memory read: the array in runs up to its end, the faults applied after.
    while (i < count) {
        const uint32_t first = address_;
        const uint32_t run = std::min(count - i, settings_.sizeBytes - first);
        std::memcpy(out + i, memory_.data() + first, run);
        for (uint32_t a : {faults_.stuckAddress, faults_.weakAddress}) {
            if (a >= first && a - first < run)
                out[i + (a - first)] = CellValue(faults_, a, memory_[a], supplyMillivolts_);
        }
        if (faults_.readBitErrorEvery)
            for (uint32_t k = 0; k < run; ++k)
                out[i + k] = readErrors_.Apply(faults_, out[i + k]);
        address_ = first + run == settings_.sizeBytes ? 0 : first + run;
        position_ += run;
        i += run;
    }
}

void SpiFlashChip::SpiExchangeIn(const uint8_t* in, uint32_t count)
{
    uint32_t i = 0;
    for (; i < count && !InProgramData(); ++i)
        SpiExchange(in[i]);
    // The data of a page program straight into the latch.
    const uint32_t n = count - i;
    const uint32_t page = FramePage();
    for (; i < count; ++i) {
        pageLatch_[latchOffset_] = in[i];
        pageLatchUsed_[latchOffset_] = 1;
        if (++latchOffset_ == page)
            latchOffset_ = 0;
    }
    dataBytes_ += n;
    position_ += n;
}

void SpiFlashChip::WriteStatus()
{
    // SRWD with WP# low: the status register is hardware protected.
    if ((statusBits_ & kStatusSrwd) && wpLow_) {
        wel_ = false;
        return;
    }
    statusBits_ = statusIn_ & (kStatusBpMask | kStatusSrwd);
    StartBusy(settings_.statusWriteMicros);
}

void SpiFlashChip::ProgramSecurity()
{
    if (status2_ & kStatus2Lock) {
        wel_ = false;
        return;
    }
    const uint32_t page = FramePage();
    const uint32_t first = static_cast<uint32_t>(address_ % security_.size());
    const uint32_t pageStart = first - first % page;
    for (uint32_t i = 0; i < page; ++i) {
        if (!pageLatchUsed_[i])
            continue;
        const uint32_t a = pageStart + i;
        security_[a] = StoredValue(faults_, settings_.sizeBytes + a, security_[a] & pageLatch_[i]);
    }
    StartBusy(settings_.pageProgramMicros);
}

void SpiFlashChip::EraseSecurity()
{
    if (status2_ & kStatus2Lock) {
        wel_ = false;
        return;
    }
    for (uint32_t a = 0; a < security_.size(); ++a)
        security_[a] = StoredValue(faults_, settings_.sizeBytes + a, 0xFF);
    StartBusy(settings_.sectorEraseMicros);
}

void SpiFlashChip::ExecuteOnDeselect()
{
    const uint32_t ab = frameAddressBytes_;
    switch (opcode_) {
    case SPI25_WREN:
        if (position_ == 1)
            wel_ = true;
        break;
    case SPI25_WRDI:
        if (position_ == 1)
            wel_ = false;
        break;
    case SPI25_EN4B:
        if (position_ == 1 && settings_.fourByteCommands)
            addressBytes_ = 4;
        break;
    case SPI25_EX4B:
        if (position_ == 1 && settings_.fourByteCommands)
            addressBytes_ = 3;
        break;
    case SPI25_WRR:
        if (wel_ && position_ >= 2)
            WriteStatus();
        break;
    case SPI25_WRSR2:
        // The lock bit is one-time programmable: it can be set, never cleared.
        if (wel_ && position_ >= 2) {
            status2_ |= statusIn_ & kStatus2Lock;
            StartBusy(settings_.statusWriteMicros);
        }
        break;
    case SPI25_OTPP:
        if (wel_ && dataBytes_ > 0)
            ProgramSecurity();
        break;
    case SPI25_OTPE:
        if (wel_ && position_ == 1 + ab)
            EraseSecurity();
        break;
    case SPI25_PP:
        if (wel_ && dataBytes_ > 0) {
            const uint32_t pageStart = address_ - address_ % settings_.pageBytes;
            if (RangeProtected(pageStart, settings_.pageBytes)) {
                wel_ = false;
                break;
            }
            for (uint32_t i = 0; i < settings_.pageBytes; ++i) {
                if (!pageLatchUsed_[i])
                    continue;
                const uint32_t a = pageStart + i;
                memory_[a] = StoredValue(faults_, a, memory_[a] & pageLatch_[i]);
            }
            StartBusy(settings_.pageProgramMicros);
        }
        break;
    case SPI25_SE:
    case SPI25_BE64:
        if (wel_ && position_ == 1 + ab) {
            const uint32_t unit = opcode_ == SPI25_SE ? settings_.sectorBytes : settings_.blockBytes;
            const uint32_t first = address_ - address_ % unit;
            const uint32_t length = std::min(unit, settings_.sizeBytes - first);
            if (RangeProtected(first, length)) {
                wel_ = false;
                break;
            }
            std::fill_n(memory_.begin() + first, length, 0xFF);
            KeepStuckCell(faults_, memory_, first, length);
            StartBusy(opcode_ == SPI25_SE ? settings_.sectorEraseMicros : settings_.blockEraseMicros);
        }
        break;
    case SPI25_BE:
    case SPI25_CE:
        if (wel_ && position_ == 1) {
            // Refused while any block is protected.
            if (statusBits_ & kStatusBpMask) {
                wel_ = false;
                break;
            }
            std::fill(memory_.begin(), memory_.end(), 0xFF);
            KeepStuckCell(faults_, memory_, 0, memory_.size());
            StartBusy(settings_.chipEraseMicros);
        }
        break;
    default: break;
    }
}

void SpiFlashChip::SpiDeselect()
{
    if (!selected_)
        return;
    selected_ = false;
    if (position_ > 0 && !ignoring_)
        ExecuteOnDeselect();
    ClearLatch();
}

void SpiFlashChip::PowerChanged(bool powered)
{
    // Volatile state is lost; the array and the BP bits are not. Back in three-byte mode.
    ClearLatch();
    selected_ = false;
    wel_ = false;
    addressBytes_ = settings_.addressBytes;
    if (!powered) {
        busy_.Clear();
    }
}

} // namespace qv::sim
