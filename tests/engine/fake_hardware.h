// A programmer port that records what the interpreter asks of it.
#pragma once
#include "engine/kernel_hardware.h"

#include <string>
#include <vector>

namespace enginetest {

// Installs itself as the kernel's programmer port while it lives and clears the port when
// destroyed, so keep one instance alive at a time. Port operations go through Note, which appends
// a line of text with decimal numbers to calls and returns result; the stage and chip-select
// accessors leave no line.
class FakeHardware : public KernelHardware {
public:
    FakeHardware() { SetKernelHardware(this); }
    ~FakeHardware() override { SetKernelHardware(nullptr); }
    FakeHardware(const FakeHardware&) = delete;
    FakeHardware& operator=(const FakeHardware&) = delete;

    int SetPinMode(int pin, int mode) override
    {
        return Note("pin " + std::to_string(pin) + "=" + std::to_string(mode));
    }
    int SendControllerCommand(uint8_t code) override { return Note("cmd " + std::to_string(code)); }
    int SetIndicator(uint8_t code) override { return Note("ind " + std::to_string(code)); }
    int RampVcc(int32_t from, int32_t to, int32_t time) override
    {
        return Note("ramp " + std::to_string(from) + " " + std::to_string(to) + " " + std::to_string(time));
    }
    int SpiWrite(uint32_t count, const uint8_t*) override { return Note("write " + std::to_string(count)); }
    int SpiSendCommand(uint8_t byte) override
    {
        // A command uses up the staged bytes, so the next one starts from an empty stage.
        stageLength = 0;
        return Note("send " + std::to_string(byte));
    }
    int SpiSendCommandRead(uint8_t byte, uint32_t count, uint8_t* out) override
    {
        stageLength = 0;
        // Bytes count up from readValue and wrap at 8 bits: three bytes give 40h, 41h, 42h. They
        // are filled in whatever result says.
        for (uint32_t i = 0; i < count; ++i)
            out[i] = static_cast<uint8_t>(readValue + i);
        return Note("read " + std::to_string(byte) + " " + std::to_string(count));
    }
    uint8_t* StageBuffer() override { return stage.data(); }
    uint32_t& StageLength() override { return stageLength; }
    void SetChipSelect(uint32_t line) override { chipSelect = line; }

    int Note(std::string call)
    {
        calls.push_back(std::move(call));
        return result;
    }

    std::vector<std::string> calls;
    std::vector<uint8_t> stage = std::vector<uint8_t>(kStageCapacity);
    uint32_t stageLength = 0;
    uint32_t chipSelect = 99;
    // Returned by every noted call; set it before a run to make them all report another outcome.
    int result = 1;
    uint8_t readValue = 0x40;
};

} // namespace enginetest
