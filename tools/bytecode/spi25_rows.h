// The rows of the 25-series kernel functions, over the family's named variables. Used by
// spi25_family.cpp, which declares the names and puts the rows together.
#pragma once
#include "platform/spi25_opcodes.h"
#include "tools/bytecode/family_common.h"

#include <cstdint>

namespace qv::bc::spi25 {

constexpr uint64_t k3ByteLimit = 0x1000000; // bytes three address bytes reach

using Vars = FamilyVars;

RowBuilder PowerOn(const Vars& v);
RowBuilder PowerOff(const Vars& v);
// Supply at "_VAR_VCC", command bytes, address width (and 4-byte mode above 16 MiB) and
// the transfer opcode of "_BUF_Mode".
RowBuilder DevInit(const Vars& v);
RowBuilder DevReset(const Vars& v);
// Polls the status register until the part is idle, at most "_VAR_PollLimit" times;
// "_BUF_DataIn" = 0 when it stayed busy.
RowBuilder WaitReady(const Vars& v);
// The 4 KiB sector at "_BUF_Address" (with the erase opcode of "_BUF_SpiSE"), after the
// call of `before` when one is given.
RowBuilder SectorErase(const Vars& v, Func wait, const Func* before = nullptr);

// Status register rows (spi25_status_rows.cpp). The configuration is item 0 of the
// "Status Register" group: bits 0..2 are BP0..BP2; with `lock`, bit 5 is the security
// area's one-time lock (LB1 of status register 2).
RowBuilder Protect(const Vars& v, Func wait, bool lock = false); // writes the configured bits, checks them
RowBuilder Unprotect(const Vars& v, Func wait);                  // writes BP 0, checks it
RowBuilder ReadConfig(const Vars& v, bool lock = false);         // the chip's bits into the configuration
RowBuilder VerifyConfig(const Vars& v, bool lock = false);       // the chip's bits equal the configured ones
RowBuilder BlankCheckConfig(const Vars& v, bool lock = false);   // no bit set

} // namespace qv::bc::spi25
