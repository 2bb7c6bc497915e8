// SPI frames, the SPI stage, chunked serial-flash reads and the chip-ID read of the
// hardware link. A failing library call is logged here and fails the transfer.
#include <algorithm>
#include <vector>

#include "core/messages.h"
#include "hardware/cspi25xx.h"
#include "hardware/cspi25xx_transfer_common.h"
#include "platform/spi25_opcodes.h"

namespace qv::transfer {

bridge::SpiStart FrameStart(uint32_t chipSelect, bool microwire)
{
    bridge::SpiStart s;
    s.clockHigh = 0;
    s.dataOutHigh = 0;
    s.chipSelectIdleHigh = microwire ? 0 : 1;
    s.chipSelectLine = chipSelect;
    return s;
}

void PutAddress(uint8_t* out, uint64_t address, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        out[i] = static_cast<uint8_t>(address >> (8 * (count - 1 - i)));
}

int Failed(const char* bus, bridge::BridgeStatus status)
{
    LogMessage(LOG_Error, "%s transfer failed (bridge status %u) !", bus, static_cast<unsigned>(status));
    return 0;
}

int Refused(const char* what)
{
    LogText(LOG_Error, what);
    return 0;
}

int FlushStage(CSPI25XX& p)
{
    if (p.m_nStageLength == 0)
        return 1;
    const int result = p.SpiWrite(std::min<uint32_t>(p.m_nStageLength, CSPI25XX::kStageCapacity), p.m_StageBuffer);
    p.m_nStageLength = 0;
    return result;
}

} // namespace qv::transfer

using namespace qv::transfer;

int CSPI25XX::SpiWrite(uint32_t count, const uint8_t* bytes)
{
    if (count == 0)
        return 1;
    if (!bytes)
        return 0;
    const uint32_t bits = m_nBitsPerByte;
    const qv::bridge::BridgeStatus st = Lib().SPI_WriteHiSpeedDevice(
        m_hDevice, FrameStart(m_nChipSelect, false), 1, 0, bits, bytes, 1, count > 1 ? 1 : 0, (count - 1) * bits,
        count > 1 ? bytes + 1 : nullptr, count - 1, qv::bridge::SpiWaitRecord{}, qv::bridge::SpiHighPinRecord{});
    return st == qv::bridge::kStatusOk ? 1 : Failed("SPI", st);
}

int CSPI25XX::SpiWriteRead(uint32_t commandCount, const uint8_t* command, uint32_t readCount, uint8_t* out)
{
    if (readCount > kMaxSpiRead || (readCount > 0 && !out) || (commandCount > 0 && !command)) {
        LogMessage(LOG_Error, "SPI read of %u bytes refused !", static_cast<unsigned>(readCount));
        return 0;
    }
    std::vector<uint8_t> buffer(readCount);
    uint32_t got = 0;
    const uint32_t bits = m_nBitsPerByte;
    const qv::bridge::BridgeStatus st = Lib().SPI_ReadHiSpeedDevice(
        m_hDevice, FrameStart(m_nChipSelect, false), 1, 0, commandCount * bits, command, commandCount, 1, 0,
        readCount * bits, buffer.data(), &got, qv::bridge::SpiHighPinRecord{});
    if (st != qv::bridge::kStatusOk)
        return Failed("SPI", st);
    if (got < readCount) {
        LogMessage(LOG_Error, "SPI read returned %u of %u bytes !", static_cast<unsigned>(got),
                   static_cast<unsigned>(readCount));
        return 0;
    }
    std::copy_n(buffer.begin(), readCount, out);
    return 1;
}

int CSPI25XX::SpiWriteThenRead(uint32_t commandCount, const uint8_t* command, uint32_t readCount, uint8_t* out)
{
    return SpiWriteRead(commandCount, command, readCount, out);
}

int CSPI25XX::AppendStageByte(uint8_t value)
{
    int result = 1;
    if (m_nStageLength >= kStageCapacity) {
        result = SpiWrite(kStageCapacity, m_StageBuffer);
        m_nStageLength = 0;
    }
    m_StageBuffer[m_nStageLength++] = value;
    return result;
}

int SpiSendCommand(CSPI25XX& p, uint8_t value)
{
    int result = p.AppendStageByte(value);
    if (result)
        result = p.SpiWrite(p.m_nStageLength, p.m_StageBuffer);
    p.m_nStageLength = 0;
    return result;
}

int SpiSendCommandRead(CSPI25XX& p, uint8_t value, uint32_t readCount, uint8_t* out)
{
    int result = p.AppendStageByte(value);
    if (result)
        result = p.SpiWriteRead(p.m_nStageLength, p.m_StageBuffer, readCount, out);
    p.m_nStageLength = 0;
    return result;
}

int SpiPrefixedWrite(CSPI25XX& p, uint8_t first, uint8_t opcode, uint64_t address, uint32_t addressBytes,
                     uint32_t count, const uint8_t* data)
{
    if (addressBytes > kMaxAddressBytes || (count > 0 && !data) || count > 0x10000000u) {
        LogMessage(LOG_Error, "SPI write of %u bytes with %u address bytes refused !", static_cast<unsigned>(count),
                   static_cast<unsigned>(addressBytes));
        return 0;
    }
    qv::bridge::BridgeLibrary& lib = p.Lib();
    const auto start = FrameStart(p.m_nChipSelect, false);
    uint8_t command[1 + kMaxAddressBytes];
    command[0] = opcode;
    PutAddress(command + 1, address, addressBytes);
    qv::bridge::BridgeStatus st = lib.SPI_AddHiSpeedDeviceWriteCmd(p.m_hDevice, start, 1, 0, 8, &first, 1, 0, 0,
                                                                   nullptr, 0, qv::bridge::SpiHighPinRecord{});
    if (st != qv::bridge::kStatusOk)
        return Failed("SPI", st);
    st = lib.SPI_AddHiSpeedDeviceWriteCmd(p.m_hDevice, start, 1, 0, 8 + 8 * addressBytes, command, 1 + addressBytes,
                                          count > 0 ? 1 : 0, count * 8, data, count, qv::bridge::SpiHighPinRecord{});
    if (st != qv::bridge::kStatusOk)
        return Failed("SPI", st);
    uint8_t readBack[256] = {};
    uint32_t readCount = 0;
    st = lib.SPI_ExecuteDeviceCmdSequence(p.m_hDevice, readBack, &readCount);
    return st == qv::bridge::kStatusOk ? 1 : Failed("SPI", st);
}

namespace {

// Chunked read with a fixed command layout: opcode, address bytes, dummy bytes.
int ChunkedFlashRead(CSPI25XX& p, uint8_t sendOpcode, uint64_t address, uint32_t addressBytes, uint32_t dummy,
                     uint8_t* out, uint64_t length)
{
    if (addressBytes > kMaxAddressBytes || (length > 0 && !out)) {
        LogMessage(LOG_Error, "Serial flash read with %u address bytes refused !", static_cast<unsigned>(addressBytes));
        return 0;
    }
    uint8_t command[1 + kMaxAddressBytes + 2] = {};
    command[0] = sendOpcode;
    const uint32_t commandLength = 1 + addressBytes + dummy;
    for (uint64_t offset = 0; offset < length; offset += kChunk) {
        const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(kChunk, length - offset));
        PutAddress(command + 1, address + offset, addressBytes);
        if (!p.SpiWriteRead(commandLength, command, n, out + offset))
            return 0;
    }
    return 1;
}

// Dummy bytes after the address for a read opcode; -1 when it is no read.
int ReadDummyBytes(uint8_t opcode)
{
    switch (opcode) {
    case SPI25_RD:
    case SPI25_RD4B: return 0;
    case SPI25_FRD:
    case SPI25_OTPR:
    case SPI25_RUID:
    case SPI25_RD68:
    case SPI25_RD88: return 1;
    case SPI25_RD77: return 2;
    default: return -1;
    }
}

// Reads with the opcode's own layout; an opcode that reads nothing fails the read.
int ReadByOpcode(CSPI25XX& p, uint8_t opcode, uint64_t address, uint32_t addressBytes, uint8_t* out, uint64_t length)
{
    const int dummy = ReadDummyBytes(opcode);
    if (dummy < 0) {
        LogMessage(LOG_Error, "Unknown serial flash read command 0x%02X !", opcode);
        return 0;
    }
    return ChunkedFlashRead(p, opcode, address, addressBytes, static_cast<uint32_t>(dummy), out, length);
}

} // namespace

int SpiFlashRead(CSPI25XX& p, uint8_t opcode, uint64_t address, uint32_t addressBytes, uint8_t* out, uint64_t length)
{
    if (!FlushStage(p))
        return 0;
    return ReadByOpcode(p, opcode, address, addressBytes, out, length);
}

int SpiFlashReadAlt(CSPI25XX& p, uint8_t opcode, uint64_t address, uint32_t addressBytes, uint8_t* out, uint64_t length,
                    uint8_t altOpcode)
{
    if (!FlushStage(p))
        return 0;
    if (opcode == 0x00)
        return ChunkedFlashRead(p, altOpcode, address, addressBytes, 0, out, length);
    if (opcode == SPI25_RD83)
        return ChunkedFlashRead(p, opcode, address, addressBytes, 0, out, length);
    if (opcode == SPI25_RD93)
        return 1; // reads nothing
    return ReadByOpcode(p, opcode, address, addressBytes, out, length);
}

int CSPI25XX::ReadChipId(uint8_t opcode, const uint8_t address[3], uint16_t expectedId, uint8_t expectedByte,
                         int* match1, int* match2, uint16_t* readId, uint8_t* readByte)
{
    int m1 = 0;
    int m2 = 0;
    uint32_t commandLength = 4;
    uint32_t replyLength = 2;
    auto noMatch = [&] {
        if (match1)
            *match1 = 0;
        if (match2)
            *match2 = 0;
        return 0;
    };
    m_IdCommand[0] = opcode;
    switch (opcode) {
    case SPI25_RDID15:
    case SPI25_REMS:
    case SPI25_RES:
        m_IdCommand[1] = address ? address[2] : 0;
        m_IdCommand[2] = address ? address[1] : 0;
        m_IdCommand[3] = address ? address[0] : 0;
        break;
    case SPI25_RDID:
        commandLength = 1;
        replyLength = 4;
        break;
    default: LogMessage(LOG_Error, "Unknown chip ID command 0x%02X !", opcode); return noMatch();
    }
    if (!SpiWriteRead(commandLength, m_IdCommand, replyLength, m_IdReply)) {
        LogText(LOG_Error, "Chip ID read failed !");
        return noMatch();
    }
    const uint16_t id16 = static_cast<uint16_t>(m_IdReply[0] | (m_IdReply[1] << 8));
    switch (opcode) {
    case SPI25_RDID15:
        m1 = expectedId == id16;
        m2 = 1;
        if (readId)
            *readId = id16;
        break;
    case SPI25_REMS:
        m1 = (expectedId & 0xFF) == m_IdReply[0];
        m2 = expectedByte == m_IdReply[1];
        if (readId)
            *readId = m_IdReply[0];
        if (readByte)
            *readByte = m_IdReply[1];
        break;
    case SPI25_RES:
        m1 = 1;
        m2 = expectedByte == m_IdReply[0];
        if (readByte)
            *readByte = m_IdReply[0];
        break;
    default: // SPI25_RDID
        m1 = expectedId == id16;
        m2 = expectedByte == m_IdReply[2];
        if (readId)
            *readId = id16;
        if (readByte)
            *readByte = m_IdReply[2];
        break;
    }
    if (match1)
        *match1 = m1;
    if (match2)
        *match2 = m2;
    return 1;
}
