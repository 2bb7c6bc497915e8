// Transfers of the hardware link that no operation calls: ID and sum reads for bench use
// and a whole-chip erase of a 25-series flash.
#include <algorithm>
#include <vector>

#include "core/messages.h"
#include "hardware/cspi25xx.h"
#include "hardware/cspi25xx_transfer_common.h"
#include "platform/clock.h"
#include "platform/spi25_opcodes.h"

using namespace qv::transfer;

int CSPI25XX::TestReadId()
{
    const uint8_t command[4] = {SPI25_REMS, 0x00, 0x00, 0x00};
    return SpiWriteRead(4, command, 2, m_IdReply);
}

namespace {

// Byte sum of a fast read (three address bytes, one dummy), shown in a box.
int FastReadSum(CSPI25XX& p, uint32_t address, uint32_t length)
{
    std::vector<uint8_t> chunk(kChunk);
    uint32_t sum = 0;
    uint8_t command[5] = {SPI25_FRD, 0, 0, 0, 0};
    for (uint64_t offset = 0; offset < length; offset += kChunk) {
        const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(kChunk, length - offset));
        PutAddress(command + 1, address + offset, 3);
        if (!p.SpiWriteRead(5, command, n, chunk.data()))
            return 0;
        for (uint32_t i = 0; i < n; ++i)
            sum += chunk[i];
    }
    ShowInfo("Sum = 0x%8.8X\n", sum);
    return 1;
}

} // namespace

int CSPI25XX::TestFastReadSum(uint32_t address, uint32_t length) { return FastReadSum(*this, address, length); }
int CSPI25XX::TestReadChipSum(uint32_t address, uint32_t length) { return FastReadSum(*this, address, length); }
int CSPI25XX::TestReadSum(uint32_t address, uint32_t length) { return FastReadSum(*this, address, length); }

int CSPI25XX::EraseChip()
{
    const uint8_t wren = SPI25_WREN, erase = SPI25_CE, wrdi = SPI25_WRDI, rdsr = SPI25_RDSR;
    if (!SpiWrite(1, &wren) || !SpiWrite(1, &erase))
        return 0;
    bool ready = false;
    for (int poll = 0; poll < 1000; ++poll) {
        uint8_t status = 0xFF;
        if (!SpiWriteRead(1, &rdsr, 1, &status))
            return 0;
        if (!(status & SPI25_SR_WIP)) {
            ready = true;
            break;
        }
        Sleep(10);
    }
    if (!ready) {
        LogText(LOG_Error, "Chip erase did not finish !");
        SpiWrite(1, &wrdi);
        return 0;
    }
    return SpiWrite(1, &wrdi);
}
