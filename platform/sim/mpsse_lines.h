// The serial engine's low-port lines (clock, data out, data in, chip-select line 0) as the
// chip seated in the simulated socket sees them, for the MPSSE front end:
//   SPI chip       selected while chip-select line 0 is driven low; byte shifts reach it
//                  as byte exchanges (mode 0: clock idle low, data out changing on the
//                  falling edge, data in sampled on the rising edge; anything else, and
//                  bit shifts while it is selected, are faults).
//   Microwire chip selected while chip-select line 0 is driven high; every rising edge of
//                  a shift clocks one bit in and the chip's data out back.
//   I2C chip       SCL is the clock line, SDA data out while it is an output (else
//                  released), read back on data in; START, STOP, bytes and acknowledges are
//                  decoded from the line changes of set-bits commands and shifts alike.
//                  Data out driven high against a chip that pulls SDA low at a rising SCL
//                  edge is a fault, and so is a shift inside a transaction without
//                  three-phase clocking.
// Clock edges from set-bits commands reach only the I2C chip: line writes are not passed
// to the SPI and Microwire chips. Nothing powered:
// data in reads 1.
#pragma once
#include <cstdint>
#include <string>

#include "platform/sim/chips/bus_chip.h"
#include "platform/sim/sim_socket.h"

namespace qv::sim {

class SimSerialLines {
public:
    explicit SimSerialLines(SimSocket& socket) : socket_(socket) {}

    // After a set-bits command on the low port. False on a fault (Error()).
    bool PortSet(uint8_t value, uint8_t direction);
    // One shift command (opcode with the MPSSE shift flags) of `count` bytes, or of
    // `count` bits when the opcode's bit flag is set: data out of `out`, data in into `in`
    // packed as the engine packs it. threePhase: the engine's clocking.
    bool Shift(uint8_t opcode, uint32_t count, const uint8_t* out, uint8_t* in, bool threePhase);
    uint8_t Value() const { return value_; }
    uint8_t Direction() const { return direction_; }
    const std::string& Error() const { return error_; }

private:
    enum class I2cPhase { Idle, MasterByte, SlaveAck, SlaveByte, MasterAck, Ignore };

    bool Fail(const std::string& text);
    // The seated chip when it is powered; a different chip than before starts afresh.
    BusChip* Current();
    bool Clock() const { return value_ & 0x01; }
    bool DataOut() const { return value_ & 0x02; }
    bool ChipSelectDriven(bool high) const { return (direction_ & 0x08) && (((value_ & 0x08) != 0) == high); }
    bool ShiftSpi(BusChip& chip, uint8_t opcode, uint32_t count, const uint8_t* out, uint8_t* in);
    bool ShiftBits(uint8_t opcode, uint32_t bits, const uint8_t* out, uint8_t* in);
    void SetDataOut(bool level);
    // The clock line moves to `level`; false on a fault.
    bool ClockEdge(bool level);
    bool DataIn() const;

    // I2C
    bool SdaBus() const;
    bool I2cLines(bool scl, bool sda, bool sdaDriven);
    bool I2cRising();
    void I2cFalling();

    SimSocket& socket_;
    BusChip* chip_ = nullptr;
    uint8_t value_ = 0;
    uint8_t direction_ = 0;
    bool spiSelected_ = false;
    bool microwireSelected_ = false;
    bool microwireOut_ = true;
    // I2C bus state: the lines as the master leaves them, and the chip's side.
    bool scl_ = true;
    bool sdaLevel_ = true;
    bool sdaDriven_ = false;
    bool slaveLow_ = false;
    I2cPhase phase_ = I2cPhase::Idle;
    uint8_t shift_ = 0;
    int bits_ = 0;
    bool acked_ = false;
    bool reading_ = false;
    bool controlByte_ = false;
    bool masterAck_ = false;
    uint8_t txByte_ = 0;
    std::string error_;
};

} // namespace qv::sim
