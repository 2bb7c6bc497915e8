// The rows of the 25-series kernel functions, over the family's named variables. Used by
// spi25_family.cpp, which declares the names and puts the rows together.
#pragma once
#include "tools/bytecode/bytecode_builder.h"

#include <cstdint>

namespace qvbc::spi25 {

constexpr uint8_t kAllModules = 0x0F;  // "_BUF_DataIn" when the modules succeeded
constexpr uint8_t kBpBits = 0x1C;      // BP0..BP2 in the status register
constexpr uint8_t kEnter4ByteMode = 0xB7;
constexpr uint64_t k3ByteLimit = 0x1000000; // bytes three address bytes reach

struct Vars {
    BufVar address, dataIn, dataOut, mode, chipSize, opCode, addrCnt, rd, frd, rdid, wren, wrdi, se, be, pp, rdsr,
        wrr, rcr, manCode, devCode, manDev, devDev, system, status, count, limit, tmp;
    FamSlot vcc, tRamp, tPowerUp, page, clockRate, tPoll, pollLimit;
};

RowBuilder PowerOn(const Vars& v);
RowBuilder PowerOff(const Vars& v);
// Supply at "_VAR_VCC", command bytes, address width (and 4-byte mode above 16 MiB) and
// the transfer opcode of "_BUF_Mode".
RowBuilder DevInit(const Vars& v);
RowBuilder DevReset(const Vars& v);
// Polls the status register until the part is idle, at most "_VAR_PollLimit" times;
// "_BUF_DataIn" = 0 when it stayed busy.
RowBuilder WaitReady(const Vars& v);
// The 4 KiB sector at "_BUF_Address".
RowBuilder SectorErase(const Vars& v, Func wait);

// Status register rows (spi25_status_rows.cpp). The configuration is item 0 of the
// "Status Register" group: bits 0..2 are BP0..BP2.
RowBuilder Protect(const Vars& v, Func wait);   // writes the configured BP bits, checks them
RowBuilder Unprotect(const Vars& v, Func wait); // writes 0, checks it
RowBuilder ReadConfig(const Vars& v);           // the chip's BP bits into the configuration
RowBuilder VerifyConfig(const Vars& v);         // BP bits equal the configured ones
RowBuilder BlankCheckConfig(const Vars& v);     // no BP bit set

} // namespace qvbc::spi25
