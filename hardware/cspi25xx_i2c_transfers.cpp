// I2C transfers of the hardware link. The control byte carries the chip's device code;
// the library does the bus work (platform/bridge/protocol.h).
#include <algorithm>
#include <cstring>

#include "core/messages.h"
#include "hardware/cspi25xx.h"
#include "hardware/cspi25xx_transfer_common.h"

using namespace qv::transfer;

namespace {

// Address bits beyond the k address bytes go into the block bits 1..3 of the control
// byte, as 24-series parts with more memory than their address bytes reach expect.
uint8_t ControlWithBlock(uint8_t control, uint64_t address, uint32_t addressBytes)
{
    if (addressBytes == 0 || addressBytes >= 8)
        return control;
    const uint64_t block = address >> (8 * addressBytes);
    return static_cast<uint8_t>(control | ((block & 7) << 1));
}

// Control byte and address bytes for the current address; returns the count.
uint32_t BuildCommand(uint8_t* command, uint8_t control, uint64_t address, uint32_t addressBytes)
{
    if (addressBytes == 0) {
        command[0] = static_cast<uint8_t>(control | (address * 2));
        return 1;
    }
    command[0] = ControlWithBlock(control, address, addressBytes);
    PutAddress(command + 1, address, addressBytes);
    return 1 + addressBytes;
}

} // namespace

int CSPI25XX::I2cWriteRead(uint32_t commandCount, const uint8_t* command, uint32_t readCount, uint8_t* out)
{
    if (commandCount == 0 || commandCount > kI2cCommandCapacity || !command || readCount > kI2cDataCapacity
        || (readCount > 0 && !out))
        return Refused("I2C transfer refused: bad command or read length !");
    std::memcpy(m_I2cCommand, command, commandCount);
    const qv::bridge::BridgeStatus st =
        Lib().I2C_GHKFF(m_hDevice, m_I2cCommand, commandCount, 1, 20, 2, m_I2cData, readCount);
    if (st != qv::bridge::kStatusOk)
        return Failed("I2C", st);
    if (readCount > 0)
        std::memcpy(out, m_I2cData, readCount);
    return 1;
}

int I2cRead(CSPI25XX& p, uint8_t control, uint64_t address, uint32_t addressBytes, uint8_t* out, uint64_t length)
{
    p.m_nStageLength = 0; // staged SPI bytes are dropped
    if (addressBytes > kMaxAddressBytes || (length > 0 && !out))
        return Refused("I2C read refused: bad address length or buffer !");
    if ((control & 0xA1) == 0xA1) {
        uint8_t command[1 + kMaxAddressBytes];
        for (uint64_t offset = 0; offset < length; offset += kChunk) {
            const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(kChunk, length - offset));
            const uint32_t k = BuildCommand(command, control, address + offset, addressBytes);
            if (!p.I2cWriteRead(k, command, n, out + offset))
                return 0;
        }
        return 1;
    }
    if (control == 1) {
        // The address travels in the control byte; it does not change between chunks.
        const uint8_t byte = static_cast<uint8_t>(address * 2 + 1);
        for (uint64_t offset = 0; offset < length; offset += kChunk) {
            const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(kChunk, length - offset));
            if (!p.I2cWriteRead(1, &byte, n, out + offset))
                return 0;
        }
        return 1;
    }
    if (control == 0xA0)
        return 1; // a write control byte: reads nothing
    LogMessage(LOG_Error, "Unknown I2C read control byte 0x%02X !", control);
    return 0;
}

int I2cPageWrite(CSPI25XX& p, uint8_t control, uint64_t address, uint32_t addressBytes, uint64_t length,
                 const uint8_t* data, uint32_t pageSize, uint32_t writeTime)
{
    if (pageSize == 0)
        return Refused("I2C write refused: page size 0 !");
    if (addressBytes > kMaxAddressBytes || length > 0xFFFFFFFFull || (length > 0 && !data))
        return Refused("I2C write refused: bad address length or data !");
    qv::bridge::BridgeLibrary& lib = p.Lib();
    uint8_t command[1 + kMaxAddressBytes];
    uint64_t pages = length / pageSize;
    const uint64_t rest = length % pageSize;
    const uint8_t* cursor = data;
    // Whole pages in one call; a run that would carry out of the address bytes is split
    // there so that the block bits follow the address.
    const uint64_t reach = (addressBytes > 0 && addressBytes < 8) ? (uint64_t(1) << (8 * addressBytes)) : 0;
    while (pages > 0) {
        uint64_t run = pages;
        if (reach) {
            const uint64_t room = (reach - (address % reach)) / pageSize;
            run = std::min(pages, std::max<uint64_t>(room, 1));
        }
        const uint32_t k = BuildCommand(command, control, address, addressBytes);
        qv::bridge::I2cPageRecord record{static_cast<uint32_t>(run), pageSize};
        const uint32_t bytes = static_cast<uint32_t>(run * pageSize);
        const qv::bridge::BridgeStatus st =
            lib.I2C_JGHGH(p.m_hDevice, command, k, 1, 1, 1, 2, cursor, bytes, 1, writeTime, &record);
        if (st != qv::bridge::kStatusOk)
            return Failed("I2C", st);
        address += uint64_t(record.count) * record.size;
        cursor += bytes;
        pages -= run;
    }
    for (uint64_t i = 0; i < rest; ++i) {
        const uint32_t k = BuildCommand(command, control, address, addressBytes);
        // A lone byte is a page of one: the library never reads past the data it is given.
        qv::bridge::I2cPageRecord record{1, 1};
        const qv::bridge::BridgeStatus st =
            lib.I2C_JGHGH(p.m_hDevice, command, k, 1, 20, 1, 1, cursor + i, 1, 1, 20, &record);
        if (st != qv::bridge::kStatusOk)
            return Failed("I2C", st);
        address += 1;
    }
    return 1;
}
