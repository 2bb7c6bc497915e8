// The interpreter's programmer port over the hardware link.
#include "engine/kernel_hardware.h"
#include "hardware/cspi25xx.h"

namespace {

class CspiPort final : public KernelHardware {
public:
    int SetPinMode(int pin, int mode) override
    {
        return Link() ? theProgrammer->SetPinMode(pin, static_cast<uint8_t>(mode)) : 0;
    }
    int SendControllerCommand(uint8_t code) override { return Link() ? theProgrammer->SendControllerCommand(code) : 0; }
    int SetIndicator(uint8_t code) override { return Link() ? theProgrammer->SetIndicator(code) : 0; }
    int RampVcc(int32_t from, int32_t to, int32_t time) override { return Link() ? ::RampVcc(from, to, time) : 0; }
    int SpiWrite(uint32_t count, const uint8_t* bytes) override
    {
        return Link() ? theProgrammer->SpiWrite(count, bytes) : 0;
    }
    int SpiSendCommand(uint8_t byte) override { return Link() ? ::SpiSendCommand(*theProgrammer, byte) : 0; }
    int SpiSendCommandRead(uint8_t byte, uint32_t count, uint8_t* out) override
    {
        return Link() ? ::SpiSendCommandRead(*theProgrammer, byte, count, out) : 0;
    }
    uint8_t* StageBuffer() override { return Link() ? theProgrammer->m_StageBuffer : spare_; }
    uint32_t& StageLength() override { return Link() ? theProgrammer->m_nStageLength : spareLength_; }
    void SetChipSelect(uint32_t line) override
    {
        if (Link())
            theProgrammer->m_nChipSelect = line;
    }

private:
    static bool Link() { return theProgrammer != nullptr; }
    uint8_t spare_[kStageCapacity] = {};
    uint32_t spareLength_ = 0;
};

// Machine::Stage flushes at the global capacity, so a smaller programmer buffer would be overrun.
static_assert(CSPI25XX::kStageCapacity == kStageCapacity);

} // namespace

KernelHardware* DefaultKernelHardware()
{
    // Built on the first call and kept until the program ends; callers must not delete it.
    static CspiPort port;
    return &port;
}
