// The programmer's controller as the PC sees it over the bit-banged channel on the high
// port (protocol in platform/bridge/protocol.h): its request parser, its memory with the
// supply calibration record and the serial number, and the switches it drives.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/controller_codes.h"

namespace qv::sim {

struct ControllerSwitches {
    bool pullUps = false;
    bool ground = false; // ground driver on P05
    bool supply = false; // switched supply on P09
    uint8_t mode = CTRL_ModeRun;
    uint8_t indicator = IND_Off;
    uint8_t dacLevel = 0;
};

class SimController {
public:
    SimController();

    // High-port line levels after a GPIO write; bit k = high-port bit k. outputs: bit set
    // when the line is driven by the bridge.
    void OnHighPort(uint8_t levels, uint8_t outputs);
    // Level the controller puts on pin 16.
    bool DataOut() const { return dataOut_; }
    // Power cycle (the USB link came back): switches off, parser cleared; memory kept.
    void PowerCycle();

    // Memory and its records.
    std::vector<uint8_t>& Memory() { return memory_; }
    void SetSerial(const std::array<uint8_t, 7>& serial, bool correctSum = true);
    void SetCalibration(float slope, float offset, int16_t word, bool correctSum = true);
    void SetCalibrationBytes(const std::array<uint8_t, 10>& bytes, bool correctSum = true);
    void SetFirmwareText(const std::string& text) { firmware_ = text; }
    // Length byte sent in the version reply; -1 = the text's own length.
    void SetFirmwareLengthOverride(int length) { firmwareLength_ = length; }

    // Faults: the next n completed requests get a wrong acknowledge.
    void FailNextFrames(int n) { failFrames_ = n; }
    // Only the n-th completed request from now (1 = the next) gets a wrong acknowledge.
    void FailFrameAfter(int n) { failAt_ = n; }
    // The handshake answer is wrong from now on.
    void SetWrongHandshake(bool on) { wrongHandshake_ = on; }
    // Codes 17 and 33 are acknowledged but leave the ground driver or the supply off.
    void SetDeadGroundDriver(bool dead) { deadGround_ = dead; }
    void SetDeadSupplySwitch(bool dead) { deadSupply_ = dead; }
    // Measurements get a check byte that does not match.
    void SetMeasureFault(bool on) { measureFault_ = on; }

    const ControllerSwitches& Switches() const { return sw_; }
    float SupplyVolts() const;         // 0 while the supply is off
    uint32_t SupplyMillivolts() const; // as the measurement reports it
    // Every code frame carried out, in order.
    const std::vector<uint8_t>& CodeHistory() const { return codes_; }
    const std::vector<uint8_t>& IndicatorHistory() const { return indicators_; }
    struct Ramp {
        uint8_t from, to;
        uint16_t step;
    };
    const std::vector<Ramp>& RampHistory() const { return ramps_; }
    int FramesStarted() const { return framesStarted_; }
    int FramesIgnored() const { return framesIgnored_; }
    void ClearHistory();

private:
    enum class Phase { Idle, Receiving, Replying, Dead };

    void ResetParser();
    void Execute();
    bool ApplyCode(uint8_t code);
    uint64_t Now() const;

    std::vector<uint8_t> memory_;
    std::string firmware_ = "QV-R720 FW 1.07";
    int firmwareLength_ = -1;
    float trueSlope_ = 0.0512f;
    float trueOffset_ = 0.040f;

    ControllerSwitches sw_;
    bool reset_ = false;
    bool frame_ = false;
    bool clock_ = false;
    bool ignoring_ = false;
    Phase phase_ = Phase::Idle;
    uint8_t shift_ = 0;
    int bits_ = 0;
    std::vector<uint8_t> request_;
    std::vector<uint8_t> reply_;
    size_t replyBit_ = 0;
    uint64_t replyReadyAt_ = 0;
    uint64_t busyUntil_ = 0;
    bool dataOut_ = true;

    int failFrames_ = 0;
    int failAt_ = 0;
    bool wrongHandshake_ = false;
    bool deadGround_ = false;
    bool deadSupply_ = false;
    bool measureFault_ = false;
    std::vector<uint8_t> codes_;
    std::vector<uint8_t> indicators_;
    std::vector<Ramp> ramps_;
    int framesStarted_ = 0;
    int framesIgnored_ = 0;
};

} // namespace qv::sim
