// The MPSSE bridge: discovery, opening, engine set-up, the general-purpose lines and the
// exchanges with the engine.
#include "platform/bridge/mpsse_bridge.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/bridge/no_bridge.h"
#include "platform/bridge/notices.h"

namespace qv::bridge {

using namespace mpsse;

namespace {

const char* TypeName(uint32_t type)
{
    switch (type) {
    case kTypeFT2232H: return "FT2232H";
    case kTypeFT4232H: return "FT4232H";
    case kTypeFT232H: return "FT232H";
    default: return "bridge";
    }
}

// A name longer than size - 1 characters is cut short and still ends in a null. Callers refuse
// size 0 first, since then not even the terminator would fit.
void CopyText(const std::string& text, char* out, uint32_t size) { std::snprintf(out, size, "%s", text.c_str()); }

// Port bits of eight lines: direction 1 = output, level 1 = high.
Port PortOf(const GpioLine lines[8])
{
    // The third member marks the levels as known. Any nonzero direction or level counts as set:
    // with only lines[0] and lines[3] as outputs, direction becomes 0x01 | 0x08 = 0x09.
    Port port{0, 0, true};
    for (int k = 0; k < 8; ++k) {
        if (lines[k].direction)
            port.direction |= static_cast<uint8_t>(1u << k);
        if (lines[k].level)
            port.value |= static_cast<uint8_t>(1u << k);
    }
    return port;
}

// The reverse of PortOf for levels: bit k goes to out[k] as 0 or 1, so 0x05 sets out[0] and out[2]
// and clears the other six.
void Levels(uint8_t byte, uint32_t out[8])
{
    for (int k = 0; k < 8; ++k)
        out[k] = (byte >> k) & 1;
}

} // namespace

MpsseBridge::MpsseBridge(std::unique_ptr<TransportHost> host) : host_(std::move(host)) {}
MpsseBridge::~MpsseBridge()
{
    // A channel still open gets its lines released here. The session itself goes afterwards with
    // the members, and because open_ is declared after host_, the link is destroyed before the
    // host it came from.
    if (open_)
        Release();
}

// ---- checks and exchanges --------------------------------------------------------------

BridgeStatus MpsseBridge::Check(BridgeHandle handle) const
{
    // Handle 0 never names a session. The callers test the result as a condition, which relies on
    // kStatusOk being zero.
    if (!open_ || handle == 0 || handle != open_->handle)
        return kStatusInvalidHandle;
    // A broken session still owns its handle, so the caller gets an I/O error rather than an
    // invalid handle and can still pass the handle to SPI_Close.
    return open_->broken ? kStatusIoError : kStatusOk;
}

BridgeStatus MpsseBridge::FromTransport(TransportResult result, const char* what)
{
    return result == TransportResult::Ok ? kStatusOk : Fail(result, what);
}

// Marks the session as broken and turns the transport result into a status. Needs an open session.
// Only the first failure posts a notice; a time-out is reported as such for this call, while later
// calls get kStatusIoError from Check.
BridgeStatus MpsseBridge::Fail(TransportResult result, const char* what)
{
    Session& s = *open_;
    if (!s.broken)
        PostNotice(4, std::string("USB bridge \"") + s.channel.name + "\": " + what + " failed (" + s.link->LastError()
                          + "); close and open it again");
    s.broken = true;
    return result == TransportResult::Timeout ? kStatusTimeout : kStatusIoError;
}

// Every exchange ends here: it writes all that is queued, fast-mode line writes and frames
// included, then waits for exactly the reply bytes those commands produce. A caller that passes
// reply must have room for all of them. With nothing queued it succeeds without touching the link,
// so leaving fast mode or running an empty sequence is harmless.
BridgeStatus MpsseBridge::Send(uint8_t* reply)
{
    Session& s = *open_;
    CommandBuffer& commands = s.commands;
    const uint32_t expected = commands.ReplyBytes();
    // Makes the bridge hand over its answer at once instead of holding a short reply until the
    // latency timer runs out.
    if (expected > 0)
        commands.Byte(kSendImmediate);
    // The engine takes bytes in only as fast as it clocks them: the write and the read
    // may wait for these commands and for those still in the bridge from earlier writes.
    const double micros = s.backlogMicros + commands.EngineMicros();
    // Added to the fixed time-outs below. With 50000 microseconds of engine work this is 100 ms,
    // so the read may take 1100 ms in all.
    const uint32_t engineMs = static_cast<uint32_t>(2 * micros / 1000.0); // twice the engine's time
    const std::vector<uint8_t>& bytes = commands.Bytes();
    if (!bytes.empty()) {
        if (auto r = s.link->Write(bytes.data(), bytes.size(), kWriteTimeoutMs + engineMs); r != TransportResult::Ok)
            return Fail(r, "write");
    }
    if (expected > 0) {
        // Replies must be read even when nobody wants them, as with the settle read. Left in the
        // bridge, they would be taken for the answer to the next exchange.
        if (!reply) {
            s.scratch.resize(expected);
            reply = s.scratch.data();
        }
        if (auto r = s.link->Read(reply, expected, kReadTimeoutMs + engineMs); r != TransportResult::Ok)
            return Fail(r, "read");
        s.backlogMicros = 0; // an answer comes after everything before it
    } else {
        // What a write leaves in the bridge fits its receive buffer.
        s.backlogMicros = std::min(micros, kBridgeBufferBytes * 8 * commands.BitMicros());
    }
    // Reached only on success. After a failure the old bytes stay in the buffer, but Fail has
    // marked the session and Check turns away later calls before they can send them.
    commands.Clear();
    s.queuedFrames = 0;
    return kStatusOk;
}

// Shows that the engine is running and that replies line up with commands. It must run with no
// replies outstanding, which is why SPI_SetBitMode purges the link and starts an empty command
// buffer first.
BridgeStatus MpsseBridge::Sync()
{
    Commands().BadCommand(kSyncCommand);
    uint8_t reply[2] = {};
    if (auto st = Send(reply))
        return st;
    // The engine answers an unknown opcode with a marker byte followed by the opcode itself. Any
    // other pair means the reply stream is out of step, and the session is given up.
    if (reply[0] != kBadCommandReply || reply[1] != kSyncCommand)
        return Fail(TransportResult::Failed, "sync");
    return kStatusOk;
}

// ---- discovery -------------------------------------------------------------------------

BridgeStatus MpsseBridge::SPI_GetDllVersion(char* text, uint32_t size)
{
    if (!text || size == 0)
        return kStatusInvalidParameter;
    CopyText(kLibraryVersion, text, size);
    return kStatusOk;
}

BridgeStatus MpsseBridge::SPI_GetNumHiSpeedDevices(uint32_t* count)
{
    if (!count)
        return kStatusInvalidParameter;
    // The list is kept for the calls that follow: indexes given to
    // SPI_GetHiSpeedDeviceNameLocIDChannel refer to it until the next listing. If listing fails,
    // *count is left alone.
    found_.clear();
    if (auto st = host_->List(found_))
        return st;
    *count = static_cast<uint32_t>(found_.size());
    if (found_.empty())
        PostNotice(1, "USB bridge: no FT2232H or FT232H found (" + host_->Description() + ")");
    return kStatusOk;
}

BridgeStatus MpsseBridge::SPI_GetHiSpeedDeviceNameLocIDChannel(uint32_t index, char* name, uint32_t nameSize,
                                                               uint32_t* location, char* channel, uint32_t channelSize,
                                                               uint32_t* type)
{
    // Also the answer before the first listing, when found_ is empty and no index is valid.
    if (index >= found_.size())
        return kStatusDeviceNotFound;
    if (!name || !location || !channel || !type || nameSize == 0 || channelSize == 0)
        return kStatusInvalidParameter;
    const BridgeChannel& c = found_[index];
    CopyText(c.name, name, nameSize);
    CopyText(c.channel, channel, channelSize);
    *location = c.location;
    *type = c.type;
    return kStatusOk;
}

BridgeStatus MpsseBridge::SPI_OpenHiSpeedDevice(const char* name, uint32_t location, const char* channel,
                                                BridgeHandle* handle)
{
    if (!name || !channel || !handle)
        return kStatusInvalidParameter;
    if (open_)
        return kStatusDeviceNotOpened; // one channel at a time
    // Name, location and channel must all match. The pointer returned points into found_, so it
    // holds only until the list is next changed.
    auto find = [&]() -> const BridgeChannel* {
        for (const BridgeChannel& c : found_)
            if (c.name == name && c.location == location && c.channel == channel)
                return &c;
        return nullptr;
    };
    const BridgeChannel* chosen = find();
    if (!chosen) {
        // The channel may have appeared since the last listing, or there was none, so the host is
        // asked once more before giving up. This replaces the list that indexes refer to.
        found_.clear();
        if (auto st = host_->List(found_))
            return st;
        chosen = find();
    }
    if (!chosen)
        return kStatusDeviceNotFound;
    std::unique_ptr<Transport> link;
    if (auto st = host_->Open(*chosen, link))
        return st;
    // The session is created only once the host has opened the link, so a failed open leaves open_
    // empty and another attempt possible.
    open_ = std::make_unique<Session>();
    open_->channel = *chosen;
    open_->link = std::move(link);
    // Counting up gives each session a new number, starting at 0x4D01, so a handle kept from a
    // closed session does not match the next one.
    open_->handle = ++lastHandle_;
    *handle = open_->handle;
    PostNotice(1, std::string("USB bridge: ") + TypeName(chosen->type) + " \"" + chosen->name + "\" channel "
                      + chosen->channel + " at " + chosen->where + ", through " + host_->Description());
    return kStatusOk;
}

BridgeStatus MpsseBridge::SPI_GetHiSpeedDeviceType(BridgeHandle handle, uint32_t* type)
{
    if (auto st = Check(handle))
        return st;
    if (!type)
        return kStatusInvalidParameter;
    // A USB round trip that works in any bit mode: a lost bridge fails here.
    uint8_t ms = 0;
    if (auto st = FromTransport(open_->link->GetLatency(&ms), "link test"))
        return st;
    *type = open_->channel.type;
    return kStatusOk;
}

BridgeStatus MpsseBridge::SPI_Close(BridgeHandle handle)
{
    // Check is not used here because it refuses a broken session, and closing is the only way out
    // of that state.
    if (!open_ || handle == 0 || handle != open_->handle)
        return kStatusInvalidHandle;
    Release();
    open_.reset();
    return kStatusOk;
}

// Needs an open session, but works on a broken one too. It leaves open_ in place for the caller to
// drop.
void MpsseBridge::Release()
{
    Session& s = *open_;
    // Whatever is queued is dropped; results are not looked at, the channel is closed next.
    if (s.bitMode == kMpsseMode) {
        CommandBuffer inputs;
        inputs.HoldLow(0, 0);
        inputs.HoldHigh(0, 0);
        s.link->Write(inputs.Bytes().data(), inputs.Bytes().size(), kWriteTimeoutMs);
    }
    if (s.bitMode != 0)
        s.link->SetBitMode(0, 0);
    s.bitMode = 0;
}

BridgeStatus MpsseBridge::SPI_GetDriverVersion(BridgeHandle handle, uint32_t* version)
{
    if (auto st = Check(handle))
        return st;
    if (!version)
        return kStatusInvalidParameter;
    *version = host_->DriverVersion();
    return kStatusOk;
}

// ---- engine set-up ---------------------------------------------------------------------

BridgeStatus MpsseBridge::SPI_SetBitMode(BridgeHandle handle, uint32_t mask, uint32_t mode)
{
    if (auto st = Check(handle))
        return st;
    if (mask > 0xFF || mode > 0xFF)
        return kStatusInvalidParameter;
    Session& s = *open_;
    if (auto st = FromTransport(s.link->SetBitMode(static_cast<uint8_t>(mask), static_cast<uint8_t>(mode)), "bit mode"))
        return st;
    // A new mode starts from lines and a clock the driver has not set.
    s.commands = CommandBuffer();
    s.queuedFrames = 0;
    s.backlogMicros = 0;
    s.fast = false;
    // Recorded before the purge and Sync, so that if either fails Release still knows the engine
    // was turned on and has to be turned off.
    s.bitMode = static_cast<uint8_t>(mode);
    if (mode != kMpsseMode)
        return kStatusOk;
    if (auto st = FromTransport(s.link->Purge(), "purge"))
        return st;
    return Sync();
}

BridgeStatus MpsseBridge::SPI_InitDevice(BridgeHandle handle, uint32_t divisor)
{
    if (auto st = Check(handle))
        return st;
    // The engine's divisor is a 16-bit value; a larger one would lose its upper bits in the cast
    // below.
    if (divisor > 0xFFFF)
        return kStatusInvalidParameter;
    CommandBuffer& commands = Commands();
    commands.Byte(kDivideBy5Off);
    commands.Byte(kAdaptiveOff);
    commands.Byte(kThreePhaseOff);
    commands.Divisor(static_cast<uint16_t>(divisor));
    return Send();
}

BridgeStatus MpsseBridge::SPI_SetClock(BridgeHandle handle, uint32_t divisor, uint32_t* hz)
{
    if (auto st = Check(handle))
        return st;
    if (!hz || divisor > 0xFFFF)
        return kStatusInvalidParameter;
    // The new divisor is queued behind anything already waiting, so earlier frames still run at
    // the old clock.
    Commands().Divisor(static_cast<uint16_t>(divisor));
    if (auto st = Send())
        return st;
    *hz = Commands().State().ClockHz();
    return kStatusOk;
}

BridgeStatus MpsseBridge::SPI_GetDeviceLatencyTimer(BridgeHandle handle, uint8_t* ms)
{
    if (auto st = Check(handle))
        return st;
    if (!ms)
        return kStatusInvalidParameter;
    return FromTransport(open_->link->GetLatency(ms), "latency read");
}

BridgeStatus MpsseBridge::SPI_SetDeviceLatencyTimer(BridgeHandle handle, uint8_t ms)
{
    if (auto st = Check(handle))
        return st;
    if (ms == 0)
        return kStatusInvalidParameter;
    return FromTransport(open_->link->SetLatency(ms), "latency set");
}

BridgeStatus MpsseBridge::SPI_GetHiSpeedDeviceClock(uint32_t divisor, uint32_t* hz)
{
    if (!hz)
        return kStatusInvalidParameter;
    *hz = ClockForDivisor(divisor);
    return kStatusOk;
}

BridgeStatus MpsseBridge::SPI_TurnOnDivideByFiveClockingHiSpeedDevice(BridgeHandle handle)
{
    if (auto st = Check(handle))
        return st;
    Commands().Byte(kDivideBy5On);
    return Send();
}

BridgeStatus MpsseBridge::SPI_TurnOffDivideByFiveClockingHiSpeedDevice(BridgeHandle handle)
{
    if (auto st = Check(handle))
        return st;
    Commands().Byte(kDivideBy5Off);
    return Send();
}

BridgeStatus MpsseBridge::SPI_SetLoopback(BridgeHandle handle, uint32_t on)
{
    if (auto st = Check(handle))
        return st;
    if (on > 1)
        return kStatusInvalidParameter;
    Commands().Byte(on ? kLoopbackOn : kLoopbackOff);
    return Send();
}

// ---- general-purpose lines -------------------------------------------------------------

BridgeStatus MpsseBridge::SetLines(const GpioLine low[8], const GpioLine high[8])
{
    const Port l = PortOf(low), h = PortOf(high);
    CommandBuffer& commands = Commands();
    commands.SetLow(l.value, l.direction);
    // Queued only: the lines change when a later call sends the buffer, or when SPI_SetGPIOFast
    // ends fast mode.
    if (open_->fast) {
        // Each fast-mode write is a command of its own, a repeat included: the callers
        // pace the controller's clock by the number of writes.
        commands.HoldHigh(h.value, h.direction);
        return kStatusOk;
    }
    commands.SetHigh(h.value, h.direction);
    commands.GetLow(); // the settle read
    commands.GetHigh();
    return Send();
}

// Queued line writes go out ahead of the reads, so the levels returned already reflect them.
// lowLevels may be null when low is false.
BridgeStatus MpsseBridge::ReadPorts(bool low, uint8_t* lowLevels, uint8_t* highLevels)
{
    CommandBuffer& commands = Commands();
    if (low)
        commands.GetLow();
    commands.GetHigh();
    uint8_t reply[2] = {};
    if (auto st = Send(reply))
        return st;
    // Replies come in the order the reads were queued: low then high when both are asked for,
    // otherwise the high port alone in reply[0].
    if (low)
        *lowLevels = reply[0];
    *highLevels = reply[low ? 1 : 0];
    return kStatusOk;
}

BridgeStatus MpsseBridge::SPI_SetHiSpeedGPIOs(BridgeHandle handle, const GpioLine low[8], const GpioLine high[8])
{
    if (auto st = Check(handle))
        return st;
    if (!low || !high)
        return kStatusInvalidParameter;
    return SetLines(low, high);
}

BridgeStatus MpsseBridge::SPI_GetHiSpeedGPIOs(BridgeHandle handle, uint32_t lowLevels[8], uint32_t highLevels[8])
{
    if (auto st = Check(handle))
        return st;
    if (!lowLevels || !highLevels)
        return kStatusInvalidParameter;
    uint8_t l = 0, h = 0;
    if (auto st = ReadPorts(true, &l, &h))
        return st;
    Levels(l, lowLevels);
    Levels(h, highLevels);
    return kStatusOk;
}

BridgeStatus MpsseBridge::SPI_GetHiSpeedDeviceGPIOs(BridgeHandle handle, uint32_t highLevels[8])
{
    if (auto st = Check(handle))
        return st;
    if (!highLevels)
        return kStatusInvalidParameter;
    uint8_t h = 0;
    if (auto st = ReadPorts(false, nullptr, &h))
        return st;
    Levels(h, highLevels);
    return kStatusOk;
}

BridgeStatus MpsseBridge::SPI_SetGPIOFast(BridgeHandle handle, uint32_t a, uint32_t b)
{
    if (auto st = Check(handle))
        return st;
    // (1, 0) and (1, 1) both turn fast mode on and (0, 0) turns it off; (0, 1) is refused.
    if (a > 1 || b > 1 || (a == 0 && b == 1))
        return kStatusInvalidParameter;
    if (a == 1) {
        open_->fast = true;
        return kStatusOk;
    }
    // Leaving fast mode sends what it queued, so the lines are set before any wait.
    open_->fast = false;
    return Send();
}

} // namespace qv::bridge
