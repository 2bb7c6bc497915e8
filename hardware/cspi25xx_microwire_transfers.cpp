// Microwire (3-wire) transfers of the hardware link: bit frames on the serial engine with
// chip select active high, word reads and word programming with busy polling.
#include <algorithm>
#include <vector>

#include "core/messages.h"
#include "hardware/cspi25xx.h"
#include "hardware/cspi25xx_microwire_transfer.h"
#include "hardware/cspi25xx_transfer_common.h"
#include "platform/clock.h"

using namespace qv::transfer;

namespace {

// Frames are capped at 256 bytes (2048 bits) and reads at 32768 bytes (262144 bits). The count
// checks below divide by 8 to compare in bytes.
constexpr uint32_t kMaxFrameBits = 8 * 256;
constexpr uint32_t kMaxReadBits = 8 * 0x8000;

// The bytes of a frame of `bits` bits: the given bytes, zero-padded to the bit count.
std::vector<uint8_t> PaddedFrame(uint32_t count, const uint8_t* bytes, uint32_t bits)
{
    std::vector<uint8_t> frame(std::max<uint32_t>((bits + 7) / 8, count), 0);
    if (bytes)
        std::copy_n(bytes, count, frame.begin());
    return frame;
}

} // namespace

namespace qv::transfer {

std::vector<uint8_t> PackMicrowireCommand(uint8_t opcode, uint64_t value, uint32_t bits)
{
    // The opcode byte heads the bit string; the value ends it, its lowest bit last.
    const uint32_t bytes = (bits + 7) / 8;
    std::vector<uint8_t> out(std::max<uint32_t>(bytes, 1), 0);
    const uint32_t fieldBits = bits > 2 ? bits - 2 : 0;
    if (fieldBits < 64)
        value &= (uint64_t(1) << fieldBits) - 1;
    const uint32_t shift = 8 * bytes - bits;
    for (uint32_t i = 0; i < bytes; ++i) {
        // Bit position (from the end of the padded string) of this byte's lowest bit.
        const int64_t low = int64_t(8) * (bytes - 1 - i) - shift;
        uint64_t part = low >= 0 ? (low < 64 ? value >> low : 0) : value << (-low);
        out[i] = static_cast<uint8_t>(part);
    }
    out[0] |= opcode;
    return out;
}

} // namespace qv::transfer

int CSPI25XX::MicrowireWriteBits(uint32_t count, const uint8_t* bytes, uint32_t bits)
{
    if (bits == 0)
        return 1;
    if (bits > kMaxFrameBits || count > kMaxFrameBits / 8 || (count > 0 && !bytes))
        return Refused("Microwire frame refused: bad bit count !");
    const std::vector<uint8_t> frame = PaddedFrame(count, bytes, bits);
    const qv::bridge::BridgeStatus st = Lib().SPI_Write(
        m_hDevice, FrameStart(m_nChipSelect, true), 1, 0, bits, frame.data(), static_cast<uint32_t>(frame.size()), 0, 0,
        nullptr, 0, qv::bridge::SpiWaitRecord{}, qv::bridge::SpiHighPinRecord{});
    return st == qv::bridge::kStatusOk ? 1 : Failed("Microwire", st);
}

int CSPI25XX::MicrowireReadBits(uint32_t count, const uint8_t* bytes, uint32_t outCount, uint8_t* out,
                                uint32_t commandBits, uint32_t readBits)
{
    const uint32_t readBytes = (readBits + 7) / 8;
    if (commandBits > kMaxFrameBits || count > kMaxFrameBits / 8 || (count > 0 && !bytes) || readBits > kMaxReadBits
        || outCount > readBytes || (outCount > 0 && !out))
        return Refused("Microwire read refused: bad bit count !");
    const std::vector<uint8_t> frame = PaddedFrame(count, bytes, commandBits);
    std::vector<uint8_t> buffer(std::max<uint32_t>(readBytes, 1), 0);
    uint32_t got = 0;
    const qv::bridge::BridgeStatus st = Lib().SPI_ReadHiSpeedDevice(
        m_hDevice, FrameStart(m_nChipSelect, true), 1, 0, commandBits, frame.data(),
        static_cast<uint32_t>(frame.size()), 1, 0, readBits, buffer.data(), &got, qv::bridge::SpiHighPinRecord{});
    if (st != qv::bridge::kStatusOk)
        return Failed("Microwire", st);
    if (got < outCount)
        return Refused("Microwire read returned too few bytes !");
    if (outCount == 2) {
        out[0] = buffer[1];
        out[1] = buffer[0];
    } else {
        std::copy_n(buffer.begin(), outCount, out);
    }
    return 1;
}

namespace {

bool CheckShape(uint32_t addressBits, uint32_t width)
{
    if (width != 8 && width != 16) {
        LogMessage(LOG_Error, "Microwire word width %u is not supported !", static_cast<unsigned>(width));
        return false;
    }
    if (addressBits == 0 || addressBits > 32) {
        LogMessage(LOG_Error, "Microwire address bit count %u is not supported !", static_cast<unsigned>(addressBits));
        return false;
    }
    return true;
}

// The frame of d + 2 bits that starts and ends a Microwire sequence.
int ControlFrame(CSPI25XX& p, uint8_t first, uint32_t addressBits)
{
    const uint8_t bytes[8] = {first}; // the rest zero; d is at most 32
    return p.MicrowireWriteBits(addressBits / 8 + (addressBits % 8 ? 1 : 0), bytes, addressBits + 2);
}

} // namespace

int MicrowireRead(CSPI25XX& p, uint8_t command, uint64_t address, uint32_t commandBytesLessOne, uint8_t* out,
                  uint32_t count, uint32_t addressBits, uint32_t width)
{
    if (!FlushStage(p))
        return 0;
    if (!CheckShape(addressBits, width))
        return 0;
    if (count > 0 && !out)
        return Refused("Microwire read refused: no buffer !");
    if (width == 16 && count % 2)
        return Refused("Microwire read refused: odd byte count for 16-bit words !");
    if (commandBytesLessOne > 255)
        return Refused("Microwire read refused: bad command length !");
    if (!ControlFrame(p, 0x20, addressBits))
        return 0;
    const uint32_t bits = addressBits + 2;
    const uint32_t step = width / 8;
    for (uint32_t i = 0; i + step <= count; i += step) {
        const uint64_t v = width == 8 ? address + i : (address + i) / 2;
        std::vector<uint8_t> frame = PackMicrowireCommand(command, v, bits);
        if (frame.size() < commandBytesLessOne + 1)
            frame.resize(commandBytesLessOne + 1, 0);
        if (!p.MicrowireReadBits(static_cast<uint32_t>(frame.size()), frame.data(), step, out + i, bits, width))
            return 0;
    }
    return 1;
}

int MicrowireProgram(CSPI25XX& p, uint8_t enable, uint8_t opcodeBits, uint32_t count, const uint8_t* data,
                     uint32_t polls, uint32_t addressBits, uint32_t width, uint64_t startAddress)
{
    if (!CheckShape(addressBits, width))
        return 0;
    if (count > 0 && !data)
        return Refused("Microwire write refused: no data !");
    if (width == 16 && count % 2)
        return Refused("Microwire write refused: odd byte count for 16-bit words !");
    if (!ControlFrame(p, enable, addressBits))
        return 0;
    const uint32_t bits = addressBits + width + 2;
    const uint32_t step = width / 8;
    // At least one look at the ready line after each word.
    const uint32_t tries = std::max<uint32_t>(polls, 1);
    uint64_t address = startAddress;
    int result = 1;
    for (uint32_t i = 0; result && i + step <= count; i += step, address += step) {
        const uint64_t v = width == 8 ? (address << 8) | data[i]
                                      : ((address & ~uint64_t(1)) << 15) | (uint64_t(data[i + 1]) << 8) | data[i];
        const std::vector<uint8_t> frame = PackMicrowireCommand(opcodeBits, v, bits);
        if (!p.MicrowireWriteBits(static_cast<uint32_t>(frame.size()), frame.data(), bits)) {
            result = 0;
            break;
        }
        const uint8_t zeros[2] = {0, 0};
        uint8_t status = 0;
        bool ready = false;
        for (uint32_t t = 0; t < tries; ++t) {
            if (!p.MicrowireReadBits(2, zeros, 1, &status, width, width)) {
                result = 0;
                break;
            }
            if (status != 0) {
                ready = true;
                break;
            }
            Sleep(2);
        }
        if (result && !ready) {
            LogMessage(LOG_Error, "Microwire device still busy after %u polls at address %llXh !",
                       static_cast<unsigned>(tries), static_cast<unsigned long long>(address));
            result = 0;
        }
    }
    // Writes are disabled again whatever happened.
    if (!ControlFrame(p, 0x20, addressBits))
        result = 0;
    return result;
}
