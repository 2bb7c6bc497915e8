// The hardware link: the one object through which the program reaches the programmer over
// the bridge library (platform/bridge/bridge.h). Operations return 1 for success and 0 for
// failure (SetI2cMode and SetI2cChipType return the library status, 0 = success). The pin,
// controller and opening operations write no messages (callers report); the target bus
// transfers log a level-4 line where they fail (a failing library call, a refused length,
// an unknown opcode or control byte, a chip that never gets ready).
#pragma once
#include <cstdint>
#include <string>

#include "platform/attach/attach.h"
#include "platform/bridge/bridge.h"

// The 7-byte identity of a programmer, kept in its controller. First byte 0 = empty.
struct ProgrammerSerial {
    uint8_t bytes[7] = {};
    bool Empty() const { return bytes[0] == 0; }
};
// "%c%c" then five times "%2.2x".
std::string ProgrammerSerialText(const ProgrammerSerial& serial);
// The same text as a file-name part: a first or second byte that a file name cannot hold
// (NUL, a control character, '/', '\\', DEL) becomes '_'.
std::string ProgrammerSerialFileName(const ProgrammerSerial& serial);

class CSPI25XX {
public:
    using Handle = qv::bridge::BridgeHandle;
    using GpioLine = qv::bridge::GpioLine;

    static constexpr uint32_t kStageCapacity = 0x8000;
    static constexpr uint32_t kI2cDataCapacity = 0x8000;
    static constexpr uint32_t kI2cCommandCapacity = 260;

    CSPI25XX();

    // Virtual operations in slot order.
    virtual ~CSPI25XX();
    virtual int SetHighPinLevels(Handle handle, uint8_t mask);
    virtual int SetHighPinDirections(Handle handle, uint8_t mask);
    virtual int SetLowPinLevels(Handle handle, uint8_t mask);
    virtual int SetLowPinDirections(Handle handle, uint8_t mask);
    virtual int GetPortLevels(Handle handle, uint8_t* low, uint8_t* high);
    // Discovery and opening; serial all zero adopts any programmer (and receives its serial).
    virtual int OpenDevice(ProgrammerSerial& serial);
    virtual int OpenDeviceAt();
    // Pin 1..16; mode 0 drive low, 1 drive high, 2 or more input.
    virtual int SetPin(Handle handle, int pin, uint8_t mode);
    virtual int GetPin(Handle handle, int pin, uint8_t* out);
    virtual int Reserved();
    virtual int ScanContactsAllPins();
    virtual int ScanContacts();
    virtual int SetDefaults();
    virtual int InitDevice();
    virtual int PowerUp();
    virtual int SetSpiIdlePins();
    // Chip-ID read with SPI25_RDID15, SPI25_REMS, SPI25_RES or SPI25_RDID.
    virtual int ReadChipId(uint8_t opcode, const uint8_t address[3], uint16_t expectedId, uint8_t expectedByte,
                           int* match1, int* match2, uint16_t* readId, uint8_t* readByte);
    virtual int SpiWriteThenRead(uint32_t commandCount, const uint8_t* command, uint32_t readCount, uint8_t* out);
    virtual int TestReadId();
    virtual int TestFastReadSum(uint32_t address, uint32_t length);
    virtual int TestReadChipSum(uint32_t address, uint32_t length);
    virtual int TestReadSum(uint32_t address, uint32_t length);
    virtual int EraseChip();
    virtual int PowerDown();
    virtual int Close();
    virtual int SetI2cMode(uint32_t mode);
    virtual int SetI2cChipType(uint32_t type);

    // Pins on m_hDevice.
    int SetPinMode(int pin, uint8_t mode);
    int ReadPin(int pin, uint8_t* out);
    // Bit k of low is pin k+1, bit k of high is pin 9+k.
    int ReadPinBytes(uint8_t* low, uint8_t* high);
    int DriveSocketPinsHigh();
    int ReleaseSocketPins();

    // Controller channel.
    int SendControllerByte(uint8_t value);
    int ReceiveControllerByte(uint8_t* out);
    int SendControllerCommand(uint8_t code);
    int SetIndicator(uint8_t indicatorCode);
    int ReadControllerMemory(uint16_t address, uint8_t* out);
    int SetDacRamp(uint8_t fromLevel, uint8_t toLevel, uint16_t step);
    int ControllerHandshake(uint8_t operand);
    // Frame 0x26: the firmware version text, NUL-terminated, cut to size - 1 characters.
    int ReadFirmwareVersion(char* text, uint32_t size);
    int ReadSerialNumber(ProgrammerSerial* out);
    // Reads 0x4865-0x4870 into out12, then 0x8FE0-0x8FFF into out32; stops at the first
    // failure.
    int ReadDiagnosticBlocks(uint8_t out32[32], uint8_t out12[12]);
    // The bridge driver's version word (bytes high to low: the four parts).
    int ReadDriverVersion(uint32_t* version);
    // state: 1 when the record was read and valid, else 0. Result 1 when all reads succeeded.
    int LoadVccCalibration(int32_t* state);

    // Target bus transfers.
    int SpiWrite(uint32_t count, const uint8_t* bytes);
    int SpiWriteRead(uint32_t commandCount, const uint8_t* command, uint32_t readCount, uint8_t* out);
    // Appends one byte to the stage, first sending a full stage; result of that send, else 1.
    int AppendStageByte(uint8_t value);
    int I2cWriteRead(uint32_t commandCount, const uint8_t* command, uint32_t readCount, uint8_t* out);
    int MicrowireWriteBits(uint32_t count, const uint8_t* bytes, uint32_t bits);
    int MicrowireReadBits(uint32_t count, const uint8_t* bytes, uint32_t outCount, uint8_t* out, uint32_t commandBits,
                          uint32_t readBits);

    // Data, in the order of the record.
    char m_szDllVersion[10] = {};
    char m_szDeviceName[100] = {};
    char m_szChannel[5] = {};
    char m_szDeviceInfo[153] = {};
    uint32_t m_nDeviceCount = 0;
    uint32_t m_nDeviceIndex = 0;
    uint32_t m_nDeviceType = 0;
    uint32_t m_nLocationId = 0;
    Handle m_hDevice = 0;
    int32_t m_bConnected = 0;
    uint8_t m_nDefaultVccLevel = 0;
    uint8_t m_nBitsPerByte = 8;
    uint8_t m_IdCommand[4] = {};
    uint8_t m_IdReply[4] = {};
    uint8_t m_I2cCommand[kI2cCommandCapacity] = {};
    uint8_t m_I2cData[kI2cDataCapacity] = {};
    uint32_t m_nClockDivisor = 0;
    uint32_t m_nClockHz = 0;
    uint8_t m_nLatencyMs = 0;
    GpioLine m_HighPins[8] = {};
    GpioLine m_LowPins[8] = {};
    uint8_t m_ContactResult[10] = {};
    uint32_t m_nChipSelect = 0;
    int32_t m_bCalibrated = 0;
    float m_fVccSlope = 0.05108f;
    float m_fVccOffset = 0.043f;
    int16_t m_nVccCalWord = 19;
    uint8_t m_StageBuffer[kStageCapacity] = {};
    uint32_t m_nStageLength = 0;

    // The bridge library this link runs over; the free bus transfers use it too.
    qv::bridge::BridgeLibrary& Lib() const { return qv::bridge::CurrentBridge(); }

private:
    int SendPinImages(Handle handle);
    // The pin image entry of pin 1..16.
    GpioLine& LineOf(int pin);
    void ClearConnection();
    // Names the bridge at m_nDeviceIndex and opens it when it is channel "A" (an earlier
    // handle is closed first).
    int OpenIndexedChannel();
    // One frame: request, optional wait, reply of replyCount bytes. Pin 13 always ends high.
    int RunFrame(const uint8_t* request, int requestCount, uint32_t waitMs, uint8_t* reply, int replyCount);
};

// The hardware link of the process.
extern CSPI25XX* theProgrammer;

// Controller channel on theProgrammer.
int ReadAdc(uint16_t* value);
int SetVccVolts(float volts);
int RampVcc(int32_t fromMillivolts, int32_t toMillivolts, int32_t rampTime);
int ConnectProgrammer(ProgrammerSerial* serial);

// Supply level for a voltage: x = (V - offset) / slope, truncated, plus one when the
// fraction is at least 0.2; held to 0..255. 0 (and *level untouched) when the slope is not
// a positive finite number.
int VccLevelFor(float volts, float offset, float slope, uint8_t* level);

// Target bus transfers over a link.
int SpiSendCommand(CSPI25XX& p, uint8_t value);
int SpiSendCommandRead(CSPI25XX& p, uint8_t value, uint32_t readCount, uint8_t* out);
int SpiPrefixedWrite(CSPI25XX& p, uint8_t first, uint8_t opcode, uint64_t address, uint32_t addressBytes,
                     uint32_t count, const uint8_t* data);
int SpiFlashRead(CSPI25XX& p, uint8_t opcode, uint64_t address, uint32_t addressBytes, uint8_t* out, uint64_t length);
int SpiFlashReadAlt(CSPI25XX& p, uint8_t opcode, uint64_t address, uint32_t addressBytes, uint8_t* out, uint64_t length,
                    uint8_t altOpcode);
int I2cRead(CSPI25XX& p, uint8_t control, uint64_t address, uint32_t addressBytes, uint8_t* out, uint64_t length);
int I2cPageWrite(CSPI25XX& p, uint8_t control, uint64_t address, uint32_t addressBytes, uint64_t length,
                 const uint8_t* data, uint32_t pageSize, uint32_t writeTime);
int MicrowireRead(CSPI25XX& p, uint8_t command, uint64_t address, uint32_t commandBytesLessOne, uint8_t* out,
                  uint32_t count, uint32_t addressBits, uint32_t width);
// startAddress: the device groups' current device address.
int MicrowireProgram(CSPI25XX& p, uint8_t enable, uint8_t opcodeBits, uint32_t count, const uint8_t* data,
                     uint32_t polls, uint32_t addressBits, uint32_t width, uint64_t startAddress);
