// The hardware link: the object, discovery and opening, initialisation, pins and closing.
#include "hardware/cspi25xx.h"

#include <cstdio>
#include <cstring>

#include "platform/bridge/protocol.h"
#include "platform/clock.h"

namespace proto = qv::bridge::protocol;

namespace {
// Opens the bridge to the programmer, brings it to a known state and drives its sixteen pins.
// OpenDevice runs the path: find a bridge, open channel "A", run InitDevice, read the serial and
// decide whether this is the wanted programmer. Pin setters edit two in-memory images, m_LowPins
// and m_HighPins, and SendPinImages pushes both, so those images are the shared state behind pin
// output. InitDevice takes its clock divisor from m_nClockDivisor, which is 0 until SetDefaults
// sets it to 1, so SetDefaults belongs before opening.
CSPI25XX programmerInstance;
} // namespace

// Points at an object with static storage, so it must not be deleted.
CSPI25XX* theProgrammer = &programmerInstance;

std::string ProgrammerSerialText(const ProgrammerSerial& s)
{
    char text[16];
    std::snprintf(text, sizeof text, "%c%c%2.2x%2.2x%2.2x%2.2x%2.2x", s.bytes[0], s.bytes[1], s.bytes[2], s.bytes[3],
                  s.bytes[4], s.bytes[5], s.bytes[6]);
    return text;
}

std::string ProgrammerSerialFileName(const ProgrammerSerial& serial)
{
    ProgrammerSerial safe = serial;
    for (int i = 0; i < 2; ++i) {
        const uint8_t c = safe.bytes[i];
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\')
            safe.bytes[i] = '_';
    }
    return ProgrammerSerialText(safe);
}

CSPI25XX::CSPI25XX() = default;
CSPI25XX::~CSPI25XX() = default;

int CSPI25XX::SendPinImages(Handle handle)
{
    return Lib().SPI_SetHiSpeedGPIOs(handle, m_LowPins, m_HighPins) == 0 ? 1 : 0;
}

int CSPI25XX::SetHighPinLevels(Handle handle, uint8_t mask)
{
    for (int k = 0; k < 8; ++k)
        m_HighPins[k].level = (mask >> k) & 1;
    return SendPinImages(handle);
}

int CSPI25XX::SetHighPinDirections(Handle handle, uint8_t mask)
{
    for (int k = 0; k < 8; ++k)
        m_HighPins[k].direction = (mask >> k) & 1;
    return SendPinImages(handle);
}

int CSPI25XX::SetLowPinLevels(Handle handle, uint8_t mask)
{
    for (int k = 0; k < 8; ++k)
        m_LowPins[k].level = (mask >> k) & 1;
    return SendPinImages(handle);
}

int CSPI25XX::SetLowPinDirections(Handle handle, uint8_t mask)
{
    for (int k = 0; k < 8; ++k)
        m_LowPins[k].direction = (mask >> k) & 1;
    return SendPinImages(handle);
}

int CSPI25XX::GetPortLevels(Handle handle, uint8_t* low, uint8_t* high)
{
    uint32_t lowLevels[8] = {}, highLevels[8] = {};
    if (!low || !high || Lib().SPI_GetHiSpeedGPIOs(handle, lowLevels, highLevels) != 0)
        return 0;
    uint8_t l = 0, h = 0;
    for (int k = 0; k < 8; ++k) {
        if (lowLevels[k] == 1)
            l |= static_cast<uint8_t>(1u << k);
        if (highLevels[k] == 1)
            h |= static_cast<uint8_t>(1u << k);
    }
    *low = l;
    *high = h;
    return 1;
}

void CSPI25XX::ClearConnection() { m_bConnected = 0; }

int CSPI25XX::OpenDevice(ProgrammerSerial& serial)
{
    auto& lib = Lib();
    if (lib.SPI_GetDllVersion(m_szDllVersion, sizeof m_szDllVersion) != 0)
        return 0;
    m_szDllVersion[sizeof m_szDllVersion - 1] = 0;
    if (lib.SPI_GetNumHiSpeedDevices(&m_nDeviceCount) != 0)
        return 0;
    if (m_nDeviceCount == 0) {
        ClearConnection();
        return 0;
    }
    m_nDeviceIndex = 0;
    if (!OpenIndexedChannel()) {
        ClearConnection();
        return 0;
    }
    if (lib.SPI_GetHiSpeedDeviceType(m_hDevice, &m_nDeviceType) != 0) {
        Close();
        ClearConnection();
        return 0;
    }
    const char* typeName = m_nDeviceType == 1   ? "FT2232H"
                           : m_nDeviceType == 2 ? "FT4232H"
                           : m_nDeviceType == 3 ? "FT232H"
                                                : "";
    std::snprintf(m_szDeviceInfo, sizeof m_szDeviceInfo, "Type = %s, Name = %s", typeName, m_szDeviceName);

    ProgrammerSerial read;
    if (!InitDevice() || !ReadSerialNumber(&read)) {
        Close();
        ClearConnection();
        return 0;
    }
    if (serial.Empty()) {
        serial = read;
        m_bConnected = 1;
    } else {
        m_bConnected = std::memcmp(serial.bytes, read.bytes, sizeof read.bytes) == 0 ? 1 : 0;
    }
    return 1;
}

int CSPI25XX::OpenIndexedChannel()
{
    auto& lib = Lib();
    if (lib.SPI_GetHiSpeedDeviceNameLocIDChannel(m_nDeviceIndex, m_szDeviceName, sizeof m_szDeviceName, &m_nLocationId,
                                                 m_szChannel, sizeof m_szChannel, &m_nDeviceType)
        != 0)
        return 0;
    m_szDeviceName[sizeof m_szDeviceName - 1] = 0;
    m_szChannel[sizeof m_szChannel - 1] = 0;
    if (std::strcmp(m_szChannel, "A") != 0)
        return 0;
    if (m_hDevice != 0)
        Close(); // never leak an earlier handle
    Handle handle = 0;
    if (lib.SPI_OpenHiSpeedDevice(m_szDeviceName, m_nLocationId, m_szChannel, &handle) != 0)
        return 0;
    m_hDevice = handle;
    return 1;
}

// Opens at the current m_nDeviceIndex without InitDevice or a serial check, and leaves
// m_bConnected alone.
int CSPI25XX::OpenDeviceAt() { return OpenIndexedChannel(); }

CSPI25XX::GpioLine& CSPI25XX::LineOf(int pin)
{
    const auto pb = proto::PinPortBit(pin);
    return pb.high ? m_HighPins[pb.bit] : m_LowPins[pb.bit];
}

int CSPI25XX::SetPin(Handle handle, int pin, uint8_t mode)
{
    if (!proto::ValidPin(pin))
        return 1;
    GpioLine& line = LineOf(pin);
    if (mode < 2) {
        line.direction = 1;
        line.level = mode;
    } else {
        line.direction = 0;
    }
    return SendPinImages(handle);
}

int CSPI25XX::GetPin(Handle handle, int pin, uint8_t* out)
{
    if (!out || !proto::ValidPin(pin))
        return 0;
    auto pb = proto::PinPortBit(pin);
    uint32_t lowLevels[8] = {}, highLevels[8] = {};
    if (pin <= 8) {
        if (Lib().SPI_GetHiSpeedGPIOs(handle, lowLevels, highLevels) != 0)
            return 0;
        *out = lowLevels[pb.bit] == 1 ? 1 : 0;
    } else {
        if (Lib().SPI_GetHiSpeedDeviceGPIOs(handle, highLevels) != 0)
            return 0;
        *out = highLevels[pb.bit] == 1 ? 1 : 0;
    }
    return 1;
}

int CSPI25XX::Reserved() { return 0; }

int CSPI25XX::SetDefaults()
{
    m_nClockDivisor = 1;
    m_nDefaultVccLevel = 35;
    m_nBitsPerByte = 8;
    return 1;
}

int CSPI25XX::InitDevice()
{
    auto& lib = Lib();
    const Handle h = m_hDevice;
    bool chain = lib.SPI_SetBitMode(h, 0, 0) == 0 && lib.SPI_SetBitMode(h, 0, 2) == 0;
    chain = chain && SetPin(h, proto::kPinCtrlDataIn, 2);
    chain = chain && SetPin(h, proto::kPinCtrlDataOut, 2);
    chain = chain && SetPin(h, proto::kPinCtrlClock, 0);
    chain = chain && SetPin(h, proto::kPinCtrlFrame, 1);
    chain = chain && SetPin(h, proto::kPinCtrlReset, 0);
    Sleep(100);
    if (chain)
        chain = SetPin(h, proto::kPinCtrlReset, 1);
    Sleep(100);
    // The controller was not reset and released: the link cannot be used.
    if (!chain)
        return 0;

    if (lib.SPI_InitDevice(h, m_nClockDivisor) != 0)
        return 0;
    if (lib.SPI_GetDeviceLatencyTimer(h, &m_nLatencyMs) != 0 || lib.SPI_SetDeviceLatencyTimer(h, 50) != 0
        || lib.SPI_GetDeviceLatencyTimer(h, &m_nLatencyMs) != 0 || lib.SPI_SetDeviceLatencyTimer(h, 16) != 0
        || lib.SPI_GetDeviceLatencyTimer(h, &m_nLatencyMs) != 0)
        return 0;
    if (lib.SPI_GetHiSpeedDeviceClock(0, &m_nClockHz) != 0)
        return 0;
    if (lib.SPI_TurnOnDivideByFiveClockingHiSpeedDevice(h) != 0)
        return 0;
    lib.SPI_GetHiSpeedDeviceClock(0, &m_nClockHz);
    if (lib.SPI_SetClock(h, m_nClockDivisor, &m_nClockHz) != 0)
        return 0;
    if (lib.SPI_TurnOffDivideByFiveClockingHiSpeedDevice(h) != 0)
        return 0;
    if (lib.SPI_SetClock(h, m_nClockDivisor, &m_nClockHz) != 0)
        return 0;
    if (lib.SPI_SetLoopback(h, 0) != 0)
        return 0;
    return 1;
}

int CSPI25XX::SetSpiIdlePins()
{
    const Handle h = m_hDevice;
    return SetPin(h, 2, 1) && SetPin(h, 4, 1) && SetPin(h, 8, 1) && SetPin(h, 7, 0) && SetPin(h, 6, 1)
           && SetPin(h, 3, 2);
}

int CSPI25XX::Close()
{
    if (m_hDevice != 0) {
        Lib().SPI_Close(m_hDevice);
        m_nDeviceIndex = 0;
        m_hDevice = 0;
    }
    return 1;
}

int CSPI25XX::ReadDriverVersion(uint32_t* version)
{
    uint32_t value = 0;
    if (Lib().SPI_GetDriverVersion(m_hDevice, &value) != 0)
        return 0;
    if (version)
        *version = value;
    return 1;
}

int CSPI25XX::SetI2cMode(uint32_t mode) { return static_cast<int>(Lib().I2C_SetMode(m_hDevice, mode)); }
int CSPI25XX::SetI2cChipType(uint32_t type) { return static_cast<int>(Lib().I2C_SetChipType(m_hDevice, type)); }

int CSPI25XX::SetPinMode(int pin, uint8_t mode) { return SetPin(m_hDevice, pin, mode); }
int CSPI25XX::ReadPin(int pin, uint8_t* out) { return GetPin(m_hDevice, pin, out); }

int CSPI25XX::ReadPinBytes(uint8_t* low, uint8_t* high)
{
    uint32_t lowLevels[8] = {}, highLevels[8] = {};
    if (!low || !high || Lib().SPI_GetHiSpeedGPIOs(m_hDevice, lowLevels, highLevels) != 0)
        return 0;
    uint8_t l = 0, h = 0;
    for (int pin = 1; pin <= 16; ++pin) {
        auto pb = proto::PinPortBit(pin);
        bool level = (pb.high ? highLevels[pb.bit] : lowLevels[pb.bit]) == 1;
        if (!level)
            continue;
        if (pin <= 8)
            l |= static_cast<uint8_t>(1u << (pin - 1));
        else
            h |= static_cast<uint8_t>(1u << (pin - 9));
    }
    *low = l;
    *high = h;
    return 1;
}

int CSPI25XX::DriveSocketPinsHigh()
{
    for (int pin = 1; pin <= proto::kSocketPins; ++pin) {
        GpioLine& line = LineOf(pin);
        line.direction = 1;
        line.level = 1;
    }
    return SendPinImages(m_hDevice);
}

int CSPI25XX::ReleaseSocketPins()
{
    for (int pin = 1; pin <= proto::kSocketPins; ++pin)
        LineOf(pin).direction = 0;
    return SendPinImages(m_hDevice);
}
