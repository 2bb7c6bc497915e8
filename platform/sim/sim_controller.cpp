#include "platform/sim/sim_controller.h"

#include <cstring>

#include "platform/bridge/protocol.h"
#include "platform/clock.h"
#include "platform/controller_codes.h"

namespace qv::sim {

namespace proto = qv::bridge::protocol;

namespace {

constexpr uint8_t Bit(int pin) { return static_cast<uint8_t>(1u << proto::PinPortBit(pin).bit); }

} // namespace

SimController::SimController() : memory_(0x10000, 0xFF)
{
    for (uint32_t a = 0x4000; a < 0x4280; ++a)
        memory_[a] = static_cast<uint8_t>(a * 7 + 3);
    for (uint32_t a = 0x4865; a <= 0x4870; ++a)
        memory_[a] = static_cast<uint8_t>(a ^ 0x5A);
    for (uint32_t a = 0x8FE0; a <= 0x8FFF; ++a)
        memory_[a] = static_cast<uint8_t>(a & 0xFF);
    SetCalibration(trueSlope_, trueOffset_, 19);
    SetSerial({'Q', 'V', 0x20, 0x26, 0x12, 0x00, 0x01});
}

uint64_t SimController::Now() const { return qv::CurrentClock().PeekMicros(); }

void SimController::SetSerial(const std::array<uint8_t, 7>& serial, bool correctSum)
{
    std::memcpy(&memory_[proto::kSerialAddress], serial.data(), 7);
    uint8_t sum = proto::Sum8(serial.data(), 7);
    memory_[proto::kSerialAddress + 7] = correctSum ? sum : static_cast<uint8_t>(sum + 1);
}

void SimController::SetCalibration(float slope, float offset, int16_t word, bool correctSum)
{
    std::array<uint8_t, 10> bytes{};
    std::memcpy(&bytes[0], &slope, 4);
    std::memcpy(&bytes[4], &offset, 4);
    bytes[8] = static_cast<uint8_t>(word & 0xFF);
    bytes[9] = static_cast<uint8_t>((word >> 8) & 0xFF);
    SetCalibrationBytes(bytes, correctSum);
    if (slope > 0) {
        trueSlope_ = slope;
        trueOffset_ = offset;
    }
}

void SimController::SetCalibrationBytes(const std::array<uint8_t, 10>& bytes, bool correctSum)
{
    std::memcpy(&memory_[proto::kCalibrationAddress], bytes.data(), 10);
    uint8_t sum = proto::Sum8(bytes.data(), 10);
    memory_[proto::kCalibrationAddress + 10] = correctSum ? sum : static_cast<uint8_t>(sum ^ 0x55);
}

float SimController::SupplyVolts() const
{
    if (!sw_.supply)
        return 0.0f;
    return trueOffset_ + trueSlope_ * static_cast<float>(sw_.dacLevel);
}

uint32_t SimController::SupplyMillivolts() const
{
    const float mv = SupplyVolts() * 1000.0f + 0.5f;
    return mv > 0 ? static_cast<uint32_t>(mv) : 0;
}

void SimController::ClearHistory()
{
    codes_.clear();
    indicators_.clear();
    ramps_.clear();
    framesStarted_ = framesIgnored_ = 0;
}

void SimController::PowerCycle()
{
    sw_ = ControllerSwitches{};
    ResetParser();
    frame_ = false;
    clock_ = false;
    busyUntil_ = 0;
}

void SimController::ResetParser()
{
    phase_ = Phase::Idle;
    shift_ = 0;
    bits_ = 0;
    request_.clear();
    reply_.clear();
    replyBit_ = 0;
    dataOut_ = true;
    ignoring_ = false;
}

void SimController::OnHighPort(uint8_t levels, uint8_t outputs)
{
    // Released lines are pulled high on the controller's side.
    auto level = [&](int pin) { return (outputs & Bit(pin)) ? (levels & Bit(pin)) != 0 : true; };

    bool reset = !level(proto::kPinCtrlReset);
    if (reset) {
        if (!reset_) {
            sw_ = ControllerSwitches{};
            ResetParser();
        }
        reset_ = true;
        frame_ = !level(proto::kPinCtrlFrame);
        clock_ = level(proto::kPinCtrlClock);
        return;
    }
    reset_ = false;

    bool frame = !level(proto::kPinCtrlFrame);
    if (frame && !frame_) {
        ResetParser();
        ++framesStarted_;
        if (Now() < busyUntil_) {
            ignoring_ = true;
            ++framesIgnored_;
        } else {
            phase_ = Phase::Receiving;
        }
    } else if (!frame && frame_) {
        ResetParser();
    }
    frame_ = frame;

    bool clock = level(proto::kPinCtrlClock);
    bool rising = clock && !clock_;
    clock_ = clock;
    if (!rising || !frame_ || ignoring_)
        return;

    if (phase_ == Phase::Receiving) {
        shift_ = static_cast<uint8_t>((shift_ << 1) | (level(proto::kPinCtrlDataIn) ? 1 : 0));
        if (++bits_ < 8)
            return;
        request_.push_back(shift_);
        shift_ = 0;
        bits_ = 0;
        int needed = proto::RequestBytes(request_[0]);
        if (needed == 0) {
            phase_ = Phase::Dead;
            dataOut_ = true;
        } else if (static_cast<int>(request_.size()) == needed) {
            Execute();
        }
    } else if (phase_ == Phase::Replying) {
        if (Now() < replyReadyAt_ || replyBit_ >= reply_.size() * 8) {
            dataOut_ = true;
            return;
        }
        uint8_t byte = reply_[replyBit_ / 8];
        dataOut_ = ((byte >> (7 - replyBit_ % 8)) & 1) != 0;
        ++replyBit_;
    }
}

bool SimController::ApplyCode(uint8_t code)
{
    switch (code) {
    case CTRL_PullUpsOff: sw_.pullUps = false; return true;
    case CTRL_PullUpsOn: sw_.pullUps = true; return true;
    case CTRL_GroundOff: sw_.ground = false; return true;
    case CTRL_GroundOn: sw_.ground = !deadGround_; return true;
    case CTRL_SupplyOff: sw_.supply = false; return true;
    case CTRL_SupplyOn: sw_.supply = !deadSupply_; return true;
    case CTRL_ModeRun:
    case CTRL_ModeScan: sw_.mode = code; return true;
    case CTRL_IndicatorPrefix: return true;
    default:
        if (IsIndicatorState(code)) {
            sw_.indicator = code;
            indicators_.push_back(code);
            return true;
        }
        return false;
    }
}

void SimController::Execute()
{
    const uint8_t cmd = request_[0];
    std::vector<uint8_t> body;
    bool checked = true;
    bool badCheck = false;
    switch (cmd) {
    case proto::kCmdCode: {
        uint8_t code = request_[1];
        if (!ApplyCode(code)) {
            phase_ = Phase::Dead;
            dataOut_ = true;
            return;
        }
        codes_.push_back(code);
        busyUntil_ = Now() + proto::kCodeBusyMicros;
        body = {static_cast<uint8_t>(~code)};
        break;
    }
    case proto::kCmdMemoryRead: {
        uint16_t address = static_cast<uint16_t>(request_[1] | (request_[2] << 8));
        body = {request_[1], request_[2], memory_[address]};
        badCheck = address < proto::kLowestReadableAddress;
        break;
    }
    case proto::kCmdFirmwareVersion: {
        checked = false;
        size_t n = firmwareLength_ >= 0 ? static_cast<size_t>(firmwareLength_) : firmware_.size();
        reply_ = {proto::Acknowledge(cmd), static_cast<uint8_t>(n)};
        for (size_t i = 0; i < n; ++i)
            reply_.push_back(i < firmware_.size() ? static_cast<uint8_t>(firmware_[i]) : 0x20);
        reply_.push_back(proto::Sum8(reply_.data(), static_cast<int>(reply_.size())));
        break;
    }
    case proto::kCmdSupplyRamp: {
        uint8_t from = request_[1], to = request_[2];
        uint16_t step = static_cast<uint16_t>(request_[3] | (request_[4] << 8));
        ramps_.push_back({from, to, step});
        sw_.dacLevel = to;
        uint64_t levels = from > to ? from - to : to - from;
        busyUntil_ = Now() + proto::ReplyDelayMicros(cmd) + levels * proto::kRampMicrosPerLevel;
        body = {request_[1], request_[2], request_[3], request_[4]};
        break;
    }
    case proto::kCmdMeasure: {
        const uint16_t value = static_cast<uint16_t>(SupplyMillivolts());
        body = {request_[1], static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)};
        badCheck = measureFault_;
        break;
    }
    case proto::kCmdHandshake: {
        checked = false;
        uint8_t r = request_[1];
        uint8_t answer = proto::HandshakeAnswer(r);
        if (wrongHandshake_)
            answer = static_cast<uint8_t>(answer + 1);
        reply_ = {proto::Acknowledge(cmd), static_cast<uint8_t>(~r), answer};
        break;
    }
    default: break;
    }
    if (checked) {
        uint8_t check = proto::CheckByte(cmd, body.data(), static_cast<int>(body.size()));
        if (badCheck)
            check = static_cast<uint8_t>(~check);
        reply_ = {proto::Acknowledge(cmd)};
        reply_.insert(reply_.end(), body.begin(), body.end());
        reply_.push_back(check);
    }
    bool fail = false;
    if (failFrames_ > 0) {
        --failFrames_;
        fail = true;
    }
    if (failAt_ > 0 && --failAt_ == 0)
        fail = true;
    if (fail)
        reply_[0] ^= 0x01;
    phase_ = Phase::Replying;
    replyBit_ = 0;
    replyReadyAt_ = Now() + proto::ReplyDelayMicros(cmd);
    dataOut_ = true;
}

} // namespace qv::sim
