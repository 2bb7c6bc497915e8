// How a chip model sits in the simulated programmer's socket.
//
// The simulator routes bus traffic to the seated chip at bus level, not pin by pin:
//   SPI       a frame with chip select idle high on the chip's select line:
//             SpiSelect, one SpiExchange per byte (MSB first, byte in for byte out;
//             a frame with a bit count that is not a multiple of 8 goes to Microwire
//             instead), SpiDeselect.
//   Microwire a frame with chip select idle low: MicrowireSelect(true), one
//             MicrowireClock per bit (returns DO as sampled in that clock),
//             MicrowireSelect(false).
//   I2C       the bridge's I2C calls as START, bytes written (returning the chip's
//             acknowledge), bytes read (with the master's acknowledge), STOP; see
//             platform/bridge/protocol.h for how each call is split.
// Bus traffic reaches the chip only while it is powered: ground driver on P05 (controller
// code 17) and switched supply on P09 (code 33) both on. An unpowered chip sees nothing:
// SPI and Microwire read 0xFF / 1, I2C bytes are not acknowledged. PowerChanged tells the
// chip when that changes (a chip may reset its volatile state on power-up). SupplyChanged
// gives the level on P09 in millivolts when the chip powers up and whenever the level
// changes while it is powered (a chip that is never told assumes its nominal supply).
//
// For the contact scan the chip occupies socket pins (bit i = P(i+1)); by default an
// 8-pin package in P02..P09. Pins the chip occupies are in contact unless the simulator's
// open-pin knob says otherwise.
//
// Time: chip models read the virtual clock (qv::CurrentClock().PeekMicros()) for their
// busy times; they never sleep.
#pragma once
#include <cstdint>

namespace qv::sim {

enum class ChipBus { Spi, Microwire, I2c };

class BusChip {
public:
    virtual ~BusChip() = default;

    virtual ChipBus Bus() const = 0;
    // Socket pins in contact with the package: bit i = P(i+1).
    virtual uint16_t OccupiedPins() const { return 0x01FE; } // P02..P09
    virtual void PowerChanged(bool /*powered*/) {}
    virtual void SupplyChanged(uint32_t /*millivolts*/) {}

    // SPI
    virtual void SpiSelect() {}
    virtual uint8_t SpiExchange(uint8_t /*in*/) { return 0xFF; }
    // count exchanges of the same byte in a row, the bytes out into out (a long read).
    virtual void SpiExchangeRepeated(uint8_t in, uint8_t* out, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
            out[i] = SpiExchange(in);
    }
    // count exchanges whose bytes out nobody reads (a long write).
    virtual void SpiExchangeIn(const uint8_t* in, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
            SpiExchange(in[i]);
    }
    virtual void SpiDeselect() {}

    // Microwire
    virtual void MicrowireSelect(bool /*high*/) {}
    virtual bool MicrowireClock(bool /*di*/) { return true; }

    // I2C
    virtual void I2cStart() {}
    virtual bool I2cWrite(uint8_t /*value*/) { return false; } // true = acknowledged
    virtual uint8_t I2cRead(bool /*masterAck*/) { return 0xFF; }
    virtual void I2cStop() {}
};

} // namespace qv::sim
