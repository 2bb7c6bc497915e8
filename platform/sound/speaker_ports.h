// The I/O ports of the PC speaker (timer channel 2 at 0x42, timer mode at 0x43, system
// control port B at 0x61) reached through a small driver layer. Tests install a recording
// layer; on Linux the system layer writes the ports directly where ioperm is permitted,
// else drives the evdev PC-speaker device from the port writes, else is not available.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qv::sound {

class SpeakerPorts {
public:
    virtual ~SpeakerPorts() = default;
    virtual bool Open() = 0;
    virtual uint32_t Version() = 0;
    // Registers the port items; returns a non-zero card handle, 0 when refused.
    virtual uint32_t Register(const uint16_t* ports, int count) = 0;
    virtual void Unregister(uint32_t card) = 0;
    virtual bool Write(uint16_t port, uint8_t value) = 0;
    virtual bool Read(uint16_t port, uint8_t* value) = 0;
    virtual void Close() = 0;
};

// The layer in use (the system one unless a test installed another).
SpeakerPorts& CurrentSpeakerPorts();
void SetSpeakerPorts(SpeakerPorts* ports); // nullptr: the system layer; not owned

// Records every access, for tests.
class RecordingSpeakerPorts final : public SpeakerPorts {
public:
    struct Access {
        bool write;
        uint16_t port;
        uint8_t value;
    };
    bool Open() override
    {
        ++opens;
        return available;
    }
    uint32_t Version() override { return version; }
    uint32_t Register(const uint16_t* ports, int count) override;
    void Unregister(uint32_t) override { ++unregisters; }
    bool Write(uint16_t port, uint8_t value) override;
    bool Read(uint16_t port, uint8_t* value) override;
    void Close() override { ++closes; }

    bool available = true;
    uint32_t version = 505;
    bool refuseRegister = false;
    uint8_t port61 = 0x30; // value read from the system control port
    std::vector<uint16_t> registeredPorts;
    std::vector<Access> accesses;
    int opens = 0, closes = 0, unregisters = 0;
};

// What the system layer reports as its version.
constexpr uint32_t kSystemPortsVersion = 600;

} // namespace qv::sound
