// SPI and Microwire frames of the MPSSE bridge, and the queued write sequence.
#include <vector>

#include "platform/bridge/mpsse_bridge.h"

namespace qv::bridge {

using namespace mpsse;

namespace {

// A shift of `bits` bits needs at least that many bits in `count` bytes.
bool Fits(uint32_t bits, const uint8_t* bytes, uint32_t count)
{
    // Zero bits need no buffer, so a null pointer is fine then. Nine bits in one byte fail, as 8 <
    // 9. The 64-bit product matters for large counts: 0x20000000 * 8 would wrap to 0 in 32 bits.
    return bits == 0 || (bytes && uint64_t(count) * 8 >= bits);
}

// bit is a mask, not a bit number; the other bits of value pass through unchanged.
uint8_t WithBit(uint8_t value, uint8_t bit, bool on) { return static_cast<uint8_t>(on ? value | bit : value & ~bit); }

} // namespace

// Only adds commands to the buffer and sends nothing, so the same code serves immediate and queued
// frames. It builds on the low-port state the buffer tracks, which lets a queued frame start from
// the levels the one before it will leave.
BridgeStatus MpsseBridge::AppendFrame(CommandBuffer& commands, const SpiStart& start, uint32_t msbFirst,
                                      uint32_t positiveEdge, uint32_t controlBits, const uint8_t* controlBytes,
                                      uint32_t controlCount, uint32_t dataBits, const uint8_t* dataBytes,
                                      uint32_t dataCount, uint32_t readMsbFirst, uint32_t readPositiveEdge,
                                      uint32_t readBits) const
{
    // All checks come before the first command is added, so a refused frame leaves the commands
    // already queued as they were.
    if (start.chipSelectLine > 1 || !Fits(controlBits, controlBytes, controlCount)
        || !Fits(dataBits, dataBytes, dataCount))
        return kStatusInvalidParameter;
    const uint8_t cs = ChipSelectLine(start.chipSelectLine);
    const Port& now = commands.State().low;
    // The frame's lines at their start levels, the other lines as they are.
    uint8_t idle = static_cast<uint8_t>(now.value & ~(kClockLine | kDataOutLine | cs));
    idle = WithBit(idle, kClockLine, start.clockHigh != 0);
    idle = WithBit(idle, kDataOutLine, start.dataOutHigh != 0);
    idle = WithBit(idle, cs, start.chipSelectIdleHigh != 0);
    // Clock, data out and chip select become outputs and data in is forced to be an input. The
    // other lines keep their direction, or are inputs if the port has not been set yet.
    const uint8_t direction =
        static_cast<uint8_t>(((now.known ? now.direction : 0) | kClockLine | kDataOutLine | cs) & ~kDataInLine);
    // Flipping the select bit works for either polarity: a line that idles high goes low for the
    // frame, and one that idles low goes high.
    const uint8_t active = static_cast<uint8_t>(idle ^ cs);

    // Two separate writes: clock and data out settle at their start levels while the chip is still
    // deselected, and only then does the select line move. Merged into one, a clock edge could
    // coincide with the select edge.
    commands.SetLow(idle, direction);
    commands.SetLow(active, direction);
    const uint8_t writeFlags = ShiftOpcode(true, false, false, msbFirst != 0, positiveEdge != 0);
    // Control and data bits follow each other under one chip select, with the same bit order and
    // clock edge.
    commands.Shift(writeFlags, controlBytes, controlBits);
    commands.Shift(writeFlags, dataBytes, dataBits);
    if (readBits > 0) {
        // Data out back at its start level while the chip answers.
        commands.SetLow(WithBit(commands.State().low.value, kDataOutLine, start.dataOutHigh != 0), direction);
        // Shifts in only, so no source bytes are passed. The read has its own bit order and edge,
        // independent of those of the control bits.
        commands.Shift(ShiftOpcode(false, true, false, readMsbFirst != 0, readPositiveEdge != 0), nullptr, readBits);
    }
    // Ends the frame by deselecting the chip, and returns clock and data out to their start levels
    // for the next one.
    commands.SetLow(idle, direction);
    return kStatusOk;
}

// Shared body of SPI_WriteHiSpeedDevice and SPI_Write, which therefore behave alike.
BridgeStatus MpsseBridge::WriteFrame(BridgeHandle handle, const SpiStart& start, uint32_t msbFirst,
                                     uint32_t positiveEdge, uint32_t controlBits, const uint8_t* controlBytes,
                                     uint32_t controlCount, uint32_t writeData, uint32_t dataBits,
                                     const uint8_t* dataBytes, uint32_t dataCount, const SpiWaitRecord& wait,
                                     const SpiHighPinRecord& highPins)
{
    if (auto st = Check(handle))
        return st;
    // The program never asks for a wait or high-port changes with a frame.
    if (wait.waitForLine || highPins.change)
        return kStatusInvalidParameter;
    // With writeData zero the data bits count as 0, so dataBytes may be null. The last 0 asks for
    // no read, which leaves the two read settings before it without effect.
    if (auto st = AppendFrame(Commands(), start, msbFirst, positiveEdge, controlBits, controlBytes, controlCount,
                              writeData ? dataBits : 0, dataBytes, dataCount, 1, 0, 0))
        return st;
    // Frames queued earlier go out first, in order. A write frame brings no reply, so success
    // means the bytes were handed over, not that the engine has clocked them all.
    return Send();
}

BridgeStatus MpsseBridge::SPI_WriteHiSpeedDevice(BridgeHandle handle, const SpiStart& start, uint32_t msbFirst,
                                                 uint32_t positiveEdge, uint32_t controlBits,
                                                 const uint8_t* controlBytes, uint32_t controlCount, uint32_t writeData,
                                                 uint32_t dataBits, const uint8_t* dataBytes, uint32_t dataCount,
                                                 const SpiWaitRecord& wait, const SpiHighPinRecord& highPins)
{
    return WriteFrame(handle, start, msbFirst, positiveEdge, controlBits, controlBytes, controlCount, writeData,
                      dataBits, dataBytes, dataCount, wait, highPins);
}

BridgeStatus MpsseBridge::SPI_Write(BridgeHandle handle, const SpiStart& start, uint32_t msbFirst,
                                    uint32_t positiveEdge, uint32_t controlBits, const uint8_t* controlBytes,
                                    uint32_t controlCount, uint32_t writeData, uint32_t dataBits,
                                    const uint8_t* dataBytes, uint32_t dataCount, const SpiWaitRecord& wait,
                                    const SpiHighPinRecord& highPins)
{
    return WriteFrame(handle, start, msbFirst, positiveEdge, controlBits, controlBytes, controlCount, writeData,
                      dataBits, dataBytes, dataCount, wait, highPins);
}

// Sends the control bits and then reads within the same chip select. No buffer size is passed, so
// the caller must provide at least (readBits + 7) / 8 bytes at readBuffer.
BridgeStatus MpsseBridge::SPI_ReadHiSpeedDevice(BridgeHandle handle, const SpiStart& start, uint32_t msbFirst,
                                                uint32_t positiveEdge, uint32_t controlBits,
                                                const uint8_t* controlBytes, uint32_t controlCount,
                                                uint32_t readMsbFirst, uint32_t readPositiveEdge, uint32_t readBits,
                                                uint8_t* readBuffer, uint32_t* readCount,
                                                const SpiHighPinRecord& highPins)
{
    if (auto st = Check(handle))
        return st;
    if (!readBuffer || !readCount || highPins.change)
        return kStatusInvalidParameter;
    if (auto st = AppendFrame(Commands(), start, msbFirst, positiveEdge, controlBits, controlBytes, controlCount, 0,
                              nullptr, 0, readMsbFirst, readPositiveEdge, readBits))
        return st;
    // Rounded up to whole bytes: 13 bits give (13 + 7) / 8 = 2, the second holding the remaining 5
    // bits.
    const uint32_t bytes = (readBits + 7) / 8;
    // Queued line writes and write frames may go out ahead of this read, but they add no reply
    // bytes, so what lands in readBuffer belongs to this frame.
    if (auto st = Send(readBuffer))
        return st;
    // Only a partly filled last byte needs its bits moved into place. The test also covers
    // readBits of 0, where bytes - 1 would be no valid index.
    if (readBits % 8)
        readBuffer[bytes - 1] = AlignBitsIn(readBuffer[bytes - 1], readBits % 8, readMsbFirst != 0);
    *readCount = bytes;
    return kStatusOk;
}

// Queues a frame without any USB traffic, so the link's errors show up only in the call that sends
// it. The bytes are turned into commands in the same order as for an immediate write.
BridgeStatus MpsseBridge::SPI_AddHiSpeedDeviceWriteCmd(BridgeHandle handle, const SpiStart& start, uint32_t msbFirst,
                                                       uint32_t positiveEdge, uint32_t controlBits,
                                                       const uint8_t* controlBytes, uint32_t controlCount,
                                                       uint32_t writeData, uint32_t dataBits, const uint8_t* dataBytes,
                                                       uint32_t dataCount, const SpiHighPinRecord& highPins)
{
    if (auto st = Check(handle))
        return st;
    if (highPins.change)
        return kStatusInvalidParameter;
    Session& s = *open_;
    // With 64 frames waiting, the next is refused until a successful Send sets the count back to
    // 0. Any call that sends does this, not only SPI_ExecuteDeviceCmdSequence.
    if (s.queuedFrames >= kMaxQueuedFrames)
        return kStatusBufferTooSmall;
    if (auto st = AppendFrame(Commands(), start, msbFirst, positiveEdge, controlBits, controlBytes, controlCount,
                              writeData ? dataBits : 0, dataBytes, dataCount, 1, 0, 0))
        return st;
    // Counted only after the frame was accepted, so refused frames do not use up the limit.
    ++s.queuedFrames;
    return kStatusOk;
}

// The buffer argument is unnamed because queued frames only write: nothing comes back, and the
// count reported is 0. An empty queue also succeeds.
BridgeStatus MpsseBridge::SPI_ExecuteDeviceCmdSequence(BridgeHandle handle, uint8_t*, uint32_t* readCount)
{
    if (auto st = Check(handle))
        return st;
    if (auto st = Send())
        return st;
    if (readCount)
        *readCount = 0;
    return kStatusOk;
}

} // namespace qv::bridge
