#include "platform/sim/chips/spi_flash_chip.h"

#include <algorithm>

namespace qv::sim {

SpiFlashChip::SpiFlashChip(SpiFlashSettings settings, SimChipFaults faults)
    : settings_(std::move(settings)), faults_(faults) {
    if (settings_.sizeBytes == 0) settings_.sizeBytes = 1;
    if (settings_.pageBytes == 0) settings_.pageBytes = 1;
    if (settings_.sectorBytes == 0) settings_.sectorBytes = 1;
    if (settings_.blockBytes == 0) settings_.blockBytes = 1;
    if (settings_.addressBytes < 1 || settings_.addressBytes > 4) settings_.addressBytes = 3;
    memory_.assign(settings_.sizeBytes, 0xFF);
    security_.assign(std::max<uint32_t>(settings_.securityBytes, 1), 0xFF);
    pageLatch_.assign(settings_.pageBytes, 0xFF);
    pageLatchUsed_.assign(settings_.pageBytes, false);
}

bool SpiFlashChip::Busy() const { return busy_.Busy(); }

uint8_t SpiFlashChip::Status() const {
    const bool busy = Busy();
    uint8_t s = statusBits_;
    if (busy) s |= kStatusWip | kStatusWel; // WEL clears when the cycle ends
    else if (wel_) s |= kStatusWel;
    return s;
}

std::pair<uint32_t, uint32_t> SpiFlashChip::ProtectedRange() const {
    // BP = n protects the top 2^(n-1) blocks, all of them once that reaches the size.
    const uint32_t bp = (statusBits_ & kStatusBpMask) >> 2;
    const uint32_t size = settings_.sizeBytes;
    if (bp == 0) return {size, size};
    const uint64_t covered = uint64_t(settings_.blockBytes) << (bp - 1);
    if (covered >= size) return {0, size};
    return {static_cast<uint32_t>(size - covered), size};
}

bool SpiFlashChip::RangeProtected(uint32_t first, uint32_t length) const {
    const auto [lo, hi] = ProtectedRange();
    const uint64_t end = uint64_t(first) + length;
    return lo < hi && first < hi && end > lo;
}

void SpiFlashChip::StartBusy(uint32_t micros) {
    wel_ = false;
    busy_.Start(faults_, micros);
}

bool SpiFlashChip::IsReadOpcode(uint8_t opcode) const {
    switch (opcode) {
    case 0x03: case 0x13: case 0x0B: case 0x48: case 0x4B: case 0x68: case 0x88: case 0x77:
        return true;
    default:
        return false;
    }
}

uint32_t SpiFlashChip::ReadDummyBytes(uint8_t opcode) const {
    switch (opcode) {
    case 0x03: case 0x13: return 0;
    case 0x77: return 2;
    default: return 1;
    }
}

void SpiFlashChip::SpiSelect() {
    selected_ = true;
    ignoring_ = false;
    position_ = 0;
    opcode_ = 0;
    address_ = 0;
    dataBytes_ = 0;
}

uint8_t SpiFlashChip::ReadOut() {
    uint8_t v = 0xFF;
    switch (opcode_) {
    case 0x48: v = security_[address_ % security_.size()]; break;
    case 0x4B: v = settings_.uniqueId[address_ % settings_.uniqueId.size()]; break;
    default: v = memory_[address_ % memory_.size()]; break;
    }
    address_ = (address_ + 1) % settings_.sizeBytes;
    return readErrors_.Apply(faults_, v);
}

uint8_t SpiFlashChip::SpiExchange(uint8_t in) {
    if (!selected_) return 0xFF;
    const uint32_t pos = position_++;
    if (pos == 0) {
        opcode_ = in;
        // Only the status read is heard while a cycle runs.
        ignoring_ = Busy() && in != 0x05;
        return 0xFF;
    }
    if (ignoring_) return 0xFF;
    const uint8_t idMask = faults_.wrongId ? 0xFF : 0x00;
    const uint32_t ab = settings_.addressBytes;

    if (opcode_ == 0x05) return Status();
    if (opcode_ == 0x9F) return settings_.jedecId[(pos - 1) % 3] ^ idMask;
    if (opcode_ == 0x90 || opcode_ == 0xAB || opcode_ == 0x15) {
        // Three address (or dummy) bytes, then the ID bytes repeated.
        if (pos <= 3) {
            address_ = (address_ << 8) | in;
            return 0xFF;
        }
        const uint32_t k = pos - 4;
        if (opcode_ == 0xAB) return settings_.deviceId ^ idMask;
        const bool swap = opcode_ == 0x90 && (address_ & 1);
        const bool first = ((k % 2) == 0) != swap;
        return (first ? settings_.jedecId[0] : settings_.deviceId) ^ idMask;
    }
    if (opcode_ == 0x01) {
        if (pos == 1) statusIn_ = in;
        return 0xFF;
    }
    if (IsReadOpcode(opcode_) || opcode_ == 0x02 || opcode_ == 0x20 || opcode_ == 0xD8) {
        if (pos <= ab) {
            address_ = ((address_ << 8) | in);
            if (pos == ab) address_ %= settings_.sizeBytes;
            return 0xFF;
        }
        if (IsReadOpcode(opcode_)) {
            if (pos <= ab + ReadDummyBytes(opcode_)) return 0xFF;
            return ReadOut();
        }
        if (opcode_ == 0x02) {
            // The latch wraps inside the page; later bytes replace earlier ones.
            const uint32_t offset = (address_ % settings_.pageBytes + dataBytes_) % settings_.pageBytes;
            pageLatch_[offset] = in;
            pageLatchUsed_[offset] = true;
            ++dataBytes_;
        }
        return 0xFF;
    }
    return 0xFF;
}

void SpiFlashChip::ExecuteOnDeselect() {
    const uint32_t ab = settings_.addressBytes;
    switch (opcode_) {
    case 0x06: if (position_ == 1) wel_ = true; break;
    case 0x04: if (position_ == 1) wel_ = false; break;
    case 0x01:
        if (wel_ && position_ >= 2) {
            statusBits_ = statusIn_ & (kStatusBpMask | kStatusSrwd);
            StartBusy(settings_.statusWriteMicros);
        }
        break;
    case 0x02:
        if (wel_ && dataBytes_ > 0) {
            const uint32_t pageStart = address_ - address_ % settings_.pageBytes;
            if (RangeProtected(pageStart, settings_.pageBytes)) {
                wel_ = false;
                break;
            }
            for (uint32_t i = 0; i < settings_.pageBytes; ++i)
                if (pageLatchUsed_[i]) memory_[pageStart + i] &= pageLatch_[i];
            StartBusy(settings_.pageProgramMicros);
        }
        break;
    case 0x20:
    case 0xD8:
        if (wel_ && position_ == 1 + ab) {
            const uint32_t unit = opcode_ == 0x20 ? settings_.sectorBytes : settings_.blockBytes;
            const uint32_t first = address_ - address_ % unit;
            const uint32_t length = std::min(unit, settings_.sizeBytes - first);
            if (RangeProtected(first, length)) {
                wel_ = false;
                break;
            }
            std::fill_n(memory_.begin() + first, length, 0xFF);
            StartBusy(opcode_ == 0x20 ? settings_.sectorEraseMicros : settings_.blockEraseMicros);
        }
        break;
    case 0xC7:
    case 0x60:
        if (wel_ && position_ == 1) {
            // Refused while any block is protected.
            if (statusBits_ & kStatusBpMask) {
                wel_ = false;
                break;
            }
            std::fill(memory_.begin(), memory_.end(), 0xFF);
            StartBusy(settings_.chipEraseMicros);
        }
        break;
    default:
        break;
    }
}

void SpiFlashChip::SpiDeselect() {
    if (!selected_) return;
    selected_ = false;
    if (position_ > 0 && !ignoring_) ExecuteOnDeselect();
    std::fill(pageLatch_.begin(), pageLatch_.end(), 0xFF);
    std::fill(pageLatchUsed_.begin(), pageLatchUsed_.end(), false);
}

} // namespace qv::sim

namespace qv::sim {

void SpiFlashChip::PowerChanged(bool powered) {
    // Volatile state is lost; the array and the BP bits are not.
    selected_ = false;
    wel_ = false;
    if (!powered) {
        busy_.Clear();
    }
}

} // namespace qv::sim
