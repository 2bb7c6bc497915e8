// What the RCODE interpreter asks of the programmer: pin modes, controller commands,
// supply ramps, the indicator and the SPI staging buffer. The default port goes to the
// hardware link; tests install a port of their own.
#pragma once
#include <cstdint>

class KernelHardware {
public:
    virtual ~KernelHardware() = default;
    virtual int SetPinMode(int pin, int mode) = 0;
    virtual int SendControllerCommand(uint8_t code) = 0;
    virtual int SetIndicator(uint8_t code) = 0;
    virtual int RampVcc(int32_t fromMv, int32_t toMv, int32_t time) = 0;
    virtual int SpiWrite(uint32_t count, const uint8_t* bytes) = 0;
    virtual int SpiSendCommand(uint8_t byte) = 0;
    virtual int SpiSendCommandRead(uint8_t byte, uint32_t count, uint8_t* out) = 0;
    // The staging buffer holds kStageCapacity bytes.
    virtual uint8_t* StageBuffer() = 0;
    virtual uint32_t& StageLength() = 0;
    virtual void SetChipSelect(uint32_t line) = 0;
};

constexpr uint32_t kStageCapacity = 0x8000;

// The port in use: an installed one, else the hardware link's, else null (no programmer
// code linked in).
KernelHardware* CurrentKernelHardware();
// Installs a port (null restores the default). Not owned.
void SetKernelHardware(KernelHardware* port);
// The hardware link's port (null when the engine is built without the link).
KernelHardware* DefaultKernelHardware();
