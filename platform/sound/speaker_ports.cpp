/*
 * Provides the recording port layer's accesses and the Linux system layer, and selects between
 * them. The system layer's Open settles the route: direct port access if permitted, else the input
 * device. On the second route Write keeps a small model of timer and control port, and a tone goes
 * out only on a write to 0x61, so the divisor must be programmed before it.
 */
#include "platform/sound/speaker_ports.h"

#include <fcntl.h>
#include <linux/input.h>
#include <unistd.h>

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#define QV_HAVE_PORT_IO 1
#endif

namespace qv::sound {

uint32_t RecordingSpeakerPorts::Register(const uint16_t* ports, int count)
{
    // The list is stored even when registration is refused, so a test can still inspect it.
    registeredPorts.assign(ports, ports + count);
    return refuseRegister ? 0 : 0x4C41;
}

bool RecordingSpeakerPorts::Write(uint16_t port, uint8_t value)
{
    accesses.push_back({true, port, value});
    if (port == 0x61)
        port61 = value;
    return true;
}

bool RecordingSpeakerPorts::Read(uint16_t port, uint8_t* value)
{
    // Logged even when `value` is null. Port 0x61 returns the last value written, or the preset
    // one; other ports read 0.
    accesses.push_back({false, port, port == 0x61 ? port61 : uint8_t(0)});
    if (value)
        *value = port == 0x61 ? port61 : 0;
    return true;
}

namespace {

class SystemSpeakerPorts final : public SpeakerPorts {
public:
    bool Open() override
    {
        // Reopening first releases an earlier descriptor and clears the direct route.
        Close();
#ifdef QV_HAVE_PORT_IO
        // The first range covers 0x42 and 0x43. Both grants are needed, otherwise the input device
        // is tried.
        if (::ioperm(0x42, 2, 1) == 0 && ::ioperm(0x61, 1, 1) == 0) {
            direct_ = true;
            return true;
        }
#endif
        fd_ = ::open("/dev/input/by-path/platform-pcspkr-event-spkr", O_WRONLY | O_CLOEXEC);
        return fd_ >= 0;
    }
    uint32_t Version() override { return kSystemPortsVersion; }
    uint32_t Register(const uint16_t*, int) override { return (direct_ || fd_ >= 0) ? 1 : 0; }
    void Unregister(uint32_t) override {}
    bool Write(uint16_t port, uint8_t value) override
    {
#ifdef QV_HAVE_PORT_IO
        // outb takes the value first and the port second.
        if (direct_) {
            ::outb(value, port);
            return true;
        }
#endif
        if (fd_ < 0)
            return false;
        // Follow the timer programming and play the tone through the input device.
        if (port == 0x42) {
            // The divisor arrives low byte first: 0xA9 then 0x04 gives 0x04A9, or 1193.
            divisor_ = lowNext_ ? static_cast<uint16_t>((divisor_ & 0xFF00) | value)
                                : static_cast<uint16_t>((divisor_ & 0x00FF) | (value << 8));
            lowNext_ = !lowNext_;
        } else if (port == 0x43) {
            // A mode write restarts the byte pair, so the next write to 0x42 is taken as the low
            // byte.
            lowNext_ = true;
        } else if (port == 0x61) {
            port61_ = value;
            // Both low bits, timer gate and speaker data, must be set for a tone. Divisor 1193
            // gives 1193182 / 1193 = 1000 Hz; a zero divisor is kept out of the division and, like
            // a cleared bit, sends 0, which silences the speaker.
            int hz = (value & 3) == 3 && divisor_ ? static_cast<int>(1193182 / divisor_) : 0;
            input_event ev{};
            ev.type = EV_SND;
            ev.code = SND_TONE;
            ev.value = hz;
            return ::write(fd_, &ev, sizeof ev) == static_cast<ssize_t>(sizeof ev);
        }
        return true;
    }
    bool Read(uint16_t port, uint8_t* value) override
    {
#ifdef QV_HAVE_PORT_IO
        if (direct_) {
            if (value)
                *value = ::inb(port);
            return true;
        }
#endif
        if (fd_ < 0)
            return false;
        // Only 0x61 can be read back here, as last written.
        if (value)
            *value = port == 0x61 ? port61_ : 0;
        return true;
    }
    void Close() override
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        direct_ = false;
    }

private:
    int fd_ = -1;
    bool direct_ = false;
    bool lowNext_ = true;
    uint16_t divisor_ = 0;
    uint8_t port61_ = 0;
};

SpeakerPorts* installed = nullptr;

} // namespace

SpeakerPorts& CurrentSpeakerPorts()
{
    // Built on first use and kept while a test layer is installed, so passing nullptr to
    // SetSpeakerPorts returns to the same object.
    static SystemSpeakerPorts system;
    return installed ? *installed : system;
}

void SetSpeakerPorts(SpeakerPorts* ports) { installed = ports; }

} // namespace qv::sound
