// Bus traffic of the simulated programmer: SPI and Microwire frames of the serial engine
// and the I2C calls, routed to the seated chip.
#include <cstdio>
#include <cstring>

#include "platform/bridge/protocol.h"
#include "platform/clock.h"
#include "platform/sim/sim_programmer.h"

namespace qv::sim {

namespace bridge = qv::bridge;
using bridge::kStatusOk;

// Appends count bits, most significant first, directly behind the bits already in the frame. False
// when the source is null or shorter than count, or when count exceeds the frame limit; the limit
// applies to each call, not to the sum of several. A count of zero succeeds even with a null
// source.
bool SimProgrammer::CollectBits(FrameBits& bits, uint32_t count, const uint8_t* bytes, uint32_t byteCount) {
    if (count == 0) return true;
    // The product is taken in 64 bits, so a large byteCount cannot wrap and make a valid count
    // look too long.
    if (!bytes || count > uint64_t(byteCount) * 8 || count > kMaxFrameBytes * 8) return false;
    if (bits.count % 8 == 0) {
        // On a byte boundary: whole bytes as they are, the last one cut to its bits.
        const uint32_t whole = count / 8, rest = count % 8;
        bits.bytes.insert(bits.bytes.end(), bytes, bytes + whole);
        // For rest = 3 the mask is 0xFF00 >> 3 = 0x1FE0, whose low byte 0xE0 keeps the top three
        // bits. The cleared tail matters: a later call ORs its bits into this byte and relies on
        // finding zeros there.
        if (rest) bits.bytes.push_back(static_cast<uint8_t>(bytes[whole] & (0xFF00u >> rest)));
        bits.count += count;
        return true;
    }
    // Off a byte boundary the bits go in one at a time. After 11 bits the next one lands in the
    // second byte under 0x80 >> 3 = 0x10, and a new zero byte is added whenever the count reaches
    // a multiple of 8.
    for (uint32_t i = 0; i < count; ++i, ++bits.count) {
        if (bits.count % 8 == 0) bits.bytes.push_back(0);
        if ((bytes[i / 8] >> (7 - i % 8)) & 1)
            bits.bytes.back() |= static_cast<uint8_t>(0x80u >> (bits.count % 8));
    }
    return true;
}

// Runs one complete frame on the seated chip, from select to deselect: first the collected bits,
// then readBits more clocks whose answer goes to out. The buffer is filled with 0xFF first, so a
// frame that finds no chip reads as all ones.
void SimProgrammer::RunFrame(const SpiStart& start, const FrameBits& bits, uint32_t readBits, uint8_t* out) {
    const uint32_t readBytes = (readBits + 7) / 8;
    if (out) std::memset(out, 0xFF, readBytes);
    // The frame's shape picks the bus: a select that idles low, or a bit count that is not whole
    // bytes, means Microwire. A frame of 11 bits is therefore Microwire whatever its idle level,
    // while 32 bits out and 16 in with select idling high is SPI.
    const bool microwire = !start.chipSelectIdleHigh || bits.count % 8 != 0 || readBits % 8 != 0;
    // The seated chip's select is on P02, chip-select line 0.
    BusChip* chip = start.chipSelectLine == 0 ? socket_.ChipOn(microwire ? ChipBus::Microwire : ChipBus::Spi)
                                              : nullptr;
    if (!chip) return;
    if (microwire) {
        chip->MicrowireSelect(true);
        // What the chip puts out during the command bits is dropped; only the clocks after them
        // fill the buffer.
        for (uint64_t i = 0; i < bits.count; ++i) chip->MicrowireClock(bits.Bit(i));
        for (uint32_t i = 0; i < readBits; ++i) {
            // While reading, the chip's data input stays at the idle level that the start record
            // asks for.
            bool level = chip->MicrowireClock(start.dataOutHigh != 0);
            uint8_t mask = static_cast<uint8_t>(0x80u >> (i % 8));
            // Only the bits read are changed. With readBits = 12 the low four bits of the second
            // byte keep the ones set at the start.
            if (out) out[i / 8] = level ? (out[i / 8] | mask) : (out[i / 8] & ~mask);
        }
        chip->MicrowireSelect(false);
        return;
    }
    chip->SpiSelect();
    chip->SpiExchangeIn(bits.bytes.data(), static_cast<uint32_t>(bits.bytes.size()));
    const uint8_t fill = start.dataOutHigh ? 0xFF : 0x00;
    if (out) {
        chip->SpiExchangeRepeated(fill, out, readBytes);
    } else {
        // Without a buffer the chip is still clocked, so its state moves on as it would for a read
        // that is kept.
        for (uint32_t i = 0; i < readBytes; ++i) chip->SpiExchange(fill);
    }
    // Comes after the last byte because SPI flash chips start a program or erase when their select
    // rises.
    chip->SpiDeselect();
}

bridge::BridgeStatus SimProgrammer::WriteFrame(BridgeHandle handle, const SpiStart& start,
                                               uint32_t controlBits, const uint8_t* controlBytes,
                                               uint32_t controlCount, uint32_t writeData, uint32_t dataBits,
                                               const uint8_t* dataBytes, uint32_t dataCount) {
    if (auto s = Check(handle)) return s;
    FrameBits& bits = frameBits_;
    bits.Clear();
    if (!CollectBits(bits, controlBits, controlBytes, controlCount)) return bridge::kStatusInvalidParameter;
    if (writeData && !CollectBits(bits, dataBits, dataBytes, dataCount)) return bridge::kStatusInvalidParameter;
    SpendBits(bits.count, clockHz_); // the chip acts when the last bit is in
    RunFrame(start, bits, 0, nullptr);
    return kStatusOk;
}

bridge::BridgeStatus SimProgrammer::SPI_WriteHiSpeedDevice(BridgeHandle handle, const SpiStart& start, uint32_t,
                                                           uint32_t, uint32_t controlBits,
                                                           const uint8_t* controlBytes, uint32_t controlCount,
                                                           uint32_t writeData, uint32_t dataBits,
                                                           const uint8_t* dataBytes, uint32_t dataCount,
                                                           const SpiWaitRecord&, const SpiHighPinRecord&) {
    return WriteFrame(handle, start, controlBits, controlBytes, controlCount, writeData,
                      dataBits, dataBytes, dataCount);
}

bridge::BridgeStatus SimProgrammer::SPI_Write(BridgeHandle handle, const SpiStart& start, uint32_t, uint32_t,
                                              uint32_t controlBits, const uint8_t* controlBytes,
                                              uint32_t controlCount, uint32_t writeData, uint32_t dataBits,
                                              const uint8_t* dataBytes, uint32_t dataCount, const SpiWaitRecord&,
                                              const SpiHighPinRecord&) {
    return WriteFrame(handle, start, controlBits, controlBytes, controlCount, writeData, dataBits,
                      dataBytes, dataCount);
}

bridge::BridgeStatus SimProgrammer::SPI_ReadHiSpeedDevice(BridgeHandle handle, const SpiStart& start, uint32_t,
                                                          uint32_t, uint32_t controlBits,
                                                          const uint8_t* controlBytes, uint32_t controlCount,
                                                          uint32_t, uint32_t, uint32_t readBits,
                                                          uint8_t* readBuffer, uint32_t* readCount,
                                                          const SpiHighPinRecord&) {
    if (auto s = Check(handle)) return s;
    if (!readBuffer || !readCount || readBits > kMaxFrameBytes * 8) return bridge::kStatusInvalidParameter;
    FrameBits& bits = frameBits_;
    bits.Clear();
    if (!CollectBits(bits, controlBits, controlBytes, controlCount)) return bridge::kStatusInvalidParameter;
    SpendBits(bits.count + uint64_t(readBits), clockHz_);
    RunFrame(start, bits, readBits, readBuffer);
    *readCount = (readBits + 7) / 8;
    return kStatusOk;
}

bridge::BridgeStatus SimProgrammer::SPI_AddHiSpeedDeviceWriteCmd(BridgeHandle handle, const SpiStart& start,
                                                                 uint32_t, uint32_t, uint32_t controlBits,
                                                                 const uint8_t* controlBytes, uint32_t controlCount,
                                                                 uint32_t writeData, uint32_t dataBits,
                                                                 const uint8_t* dataBytes, uint32_t dataCount,
                                                                 const SpiHighPinRecord&) {
    if (auto s = Check(handle, 0)) return s; // queued in the library
    if (queued_ >= 64) return bridge::kStatusBufferTooSmall;
    if (queued_ == queue_.size()) queue_.emplace_back();
    QueuedFrame& frame = queue_[queued_];
    frame.start = start;
    frame.bits.Clear();
    if (!CollectBits(frame.bits, controlBits, controlBytes, controlCount)) return bridge::kStatusInvalidParameter;
    if (writeData && !CollectBits(frame.bits, dataBits, dataBytes, dataCount))
        return bridge::kStatusInvalidParameter;
    ++queued_;
    return kStatusOk;
}

bridge::BridgeStatus SimProgrammer::SPI_ExecuteDeviceCmdSequence(BridgeHandle handle, uint8_t*,
                                                                 uint32_t* readCount) {
    if (auto s = Check(handle)) {
        queued_ = 0;
        return s;
    }
    for (size_t i = 0; i < queued_; ++i) {
        SpendBits(queue_[i].bits.count, clockHz_);
        RunFrame(queue_[i].start, queue_[i].bits, 0, nullptr);
    }
    queued_ = 0;
    if (readCount) *readCount = 0;
    return kStatusOk;
}

// ---- I2C -------------------------------------------------------------------------------

bridge::BridgeStatus SimProgrammer::I2C_SetMode(BridgeHandle handle, uint32_t mode) {
    return StoreSetting(handle, i2cMode_, mode);
}

bridge::BridgeStatus SimProgrammer::I2C_SetChipType(BridgeHandle handle, uint32_t type) {
    return StoreSetting(handle, i2cChipType_, type);
}

// Sends START and the control byte, trying again while the chip does not acknowledge, as an EEPROM
// does not during its internal write. With retries = 2 there are up to three attempts with two
// waits of 1000 microseconds between them. On true the transaction is open and the caller must end
// it; on false STOP has already been sent.
bool SimProgrammer::I2cControl(BusChip* chip, uint8_t control, uint32_t retries) {
    chip->I2cStart();
    for (uint32_t attempt = 0;; ++attempt) {
        if (chip->I2cWrite(control)) return true;
        chip->I2cStop();
        if (attempt >= retries) return false;
        ::SleepMicros(1000);
        chip->I2cStart();
    }
}

bridge::BridgeStatus SimProgrammer::I2C_GHKFF(BridgeHandle handle, const uint8_t* writeBytes, uint32_t writeCount,
                                              uint32_t, uint32_t ackRetries, uint32_t, uint8_t* readBuffer,
                                              uint32_t readCount) {
    if (auto s = Check(handle)) return s;
    if (!writeBytes || writeCount == 0 || writeCount > kMaxFrameBytes || readCount > kMaxFrameBytes ||
        (readCount && !readBuffer))
        return bridge::kStatusInvalidParameter;
    // Each byte is 8 bits and an acknowledge; a repeated start adds the control byte again.
    const uint64_t bytes = uint64_t(writeCount) + readCount + (writeCount > 1 && readCount > 0 ? 1 : 0);
    SpendBits(bytes * 9 + 2, kI2cHz);
    BusChip* chip = socket_.ChipOn(ChipBus::I2c);
    if (!chip) return bridge::kStatusNack;
    const uint32_t retries = ackRetries > 100 ? 100 : ackRetries;
    // The bytes after the control byte; one not acknowledged ends the transaction.
    auto writeRest = [&] {
        for (uint32_t i = 1; i < writeCount; ++i) {
            if (!chip->I2cWrite(writeBytes[i])) {
                chip->I2cStop();
                return false;
            }
        }
        return true;
    };
    if (readCount == 0) {
        if (!I2cControl(chip, writeBytes[0], retries) || !writeRest()) return bridge::kStatusNack;
        chip->I2cStop();
        return kStatusOk;
    }
    if (writeCount > 1) {
        if (!I2cControl(chip, static_cast<uint8_t>(writeBytes[0] & 0xFE), retries) || !writeRest())
            return bridge::kStatusNack;
        chip->I2cStart();
        if (!chip->I2cWrite(static_cast<uint8_t>(writeBytes[0] | 1))) {
            chip->I2cStop();
            return bridge::kStatusNack;
        }
    } else if (!I2cControl(chip, static_cast<uint8_t>(writeBytes[0] | 1), retries)) {
        return bridge::kStatusNack;
    }
    for (uint32_t i = 0; i < readCount; ++i) readBuffer[i] = chip->I2cRead(i + 1 < readCount);
    chip->I2cStop();
    return kStatusOk;
}

bridge::BridgeStatus SimProgrammer::I2C_JGHGH(BridgeHandle handle, const uint8_t* controlBytes,
                                              uint32_t controlCount, uint32_t, uint32_t ackRetries, uint32_t,
                                              uint32_t, const uint8_t* data, uint32_t dataCount, uint32_t,
                                              uint32_t waitMs, I2cPageRecord* pages) {
    if (auto s = Check(handle)) return s;
    if (!controlBytes || controlCount == 0 || controlCount > 8 || !pages || !data) return bridge::kStatusInvalidParameter;
    if (uint64_t(pages->count) * pages->size > dataCount) return bridge::kStatusInvalidParameter;
    BusChip* chip = socket_.ChipOn(ChipBus::I2c);
    const uint32_t retries = ackRetries > 100 ? 100 : ackRetries;
    const uint32_t total = pages->count;
    for (uint32_t p = 0; p < total; ++p) {
        uint64_t offset = uint64_t(p) * pages->size;
        uint8_t command[8];
        qv::bridge::protocol::I2cPageCommand(controlBytes, controlCount, offset, command);
        SpendBits((uint64_t(controlCount) + pages->size) * 9 + 2, kI2cHz);
        bool ok = chip && I2cControl(chip, command[0], retries);
        for (uint32_t i = 1; ok && i < controlCount; ++i) ok = chip->I2cWrite(command[i]);
        for (uint32_t i = 0; ok && i < pages->size; ++i) ok = chip->I2cWrite(data[offset + i]);
        if (chip) chip->I2cStop();
        if (!ok) {
            pages->count = p;
            return bridge::kStatusNack;
        }
        ::SleepMicros(uint64_t(waitMs) * 1000);
    }
    return kStatusOk;
}

} // namespace qv::sim
