// The 25-series serial flash command set: one name per opcode and status bit, shared by the
// hardware link, the simulated chips and the sample families' rows. The kernel's buffer
// variables carry the same mnemonics ("_BUF_SpiWREN" holds SPI25_WREN).
#pragma once
#include <cstdint>

enum Spi25Opcode : uint8_t {
    // Status and configuration.
    SPI25_WRR = 0x01,   // write status register
    SPI25_RDSR = 0x05,  // read status register
    SPI25_WRSR2 = 0x31, // write status register 2
    SPI25_RDSR2 = 0x35, // read status register 2
    SPI25_RDFSR = 0x70, // read flag status register (bit 7: ready)
    SPI25_WREN = 0x06,  // write enable
    SPI25_WRDI = 0x04,  // write disable

    // Array reads (dummy bytes after the address in brackets).
    SPI25_RD = 0x03,   // read [0]
    SPI25_FRD = 0x0B,  // fast read [1]
    SPI25_RD68 = 0x68, // read [1]
    SPI25_RD88 = 0x88, // read [1]
    SPI25_RD77 = 0x77, // read [2]
    SPI25_RD83 = 0x83, // read [0], taken by the alternative read only
    SPI25_RD93 = 0x93, // nothing to read, for the alternative read

    // Program and erase.
    SPI25_PP = 0x02,   // page program
    SPI25_SE = 0x20,   // 4 KiB sector erase
    SPI25_BE64 = 0xD8, // 64 KiB block erase
    SPI25_BE = 0xC7,   // bulk (whole chip) erase
    SPI25_CE = 0x60,   // chip erase, the other opcode for SPI25_BE

    // Four-byte addressing: the mode switch and the commands that always take four bytes.
    SPI25_EN4B = 0xB7,
    SPI25_EX4B = 0xE9,
    SPI25_RD4B = 0x13,
    SPI25_FRD4B = 0x0C,
    SPI25_PP4B = 0x12,
    SPI25_SE4B = 0x21,
    SPI25_BE64_4B = 0xDC,

    // Identification.
    SPI25_RDID = 0x9F,   // JEDEC ID: manufacturer, type, capacity
    SPI25_REMS = 0x90,   // manufacturer and device ID after three address bytes
    SPI25_RES = 0xAB,    // electronic signature after three dummy bytes
    SPI25_RDID15 = 0x15, // two-byte ID after three address bytes
    SPI25_RUID = 0x4B,   // unique ID [1]

    // Security area (one-time programmable, locked by LB1 of status register 2).
    SPI25_OTPR = 0x48, // read [1]
    SPI25_OTPP = 0x42, // program
    SPI25_OTPE = 0x44, // erase
};

// Status register bits.
constexpr uint8_t SPI25_SR_WIP = 0x01;     // a write or erase cycle runs
constexpr uint8_t SPI25_SR_WEL = 0x02;     // write enable latch
constexpr uint8_t SPI25_SR_BP_MASK = 0x1C; // BP0..BP2
constexpr uint8_t SPI25_SR_SRWD = 0x80;    // status register write disable (with WP# low)
constexpr uint8_t SPI25_SR2_LB1 = 0x08;    // status register 2: the security area is locked
constexpr uint8_t SPI25_FSR_READY = 0x80;  // flag status register: no cycle runs
