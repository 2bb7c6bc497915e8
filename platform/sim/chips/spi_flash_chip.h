// A 25-series SPI NOR flash at bus level: the bridge selects it, exchanges bytes (MSB first,
// one byte in for one byte out) and deselects it. Commands take effect on deselect, as on
// the real part. Busy times run on the virtual clock (platform/clock.h).
//
// Parts above 16 MiB power up in three-byte address mode, where an address reaches only the
// low 16 MiB; B7 switches every address-taking command to four address bytes, E9 back.
//
// The security area reads with 48, programs with 42 (pages of its own, at most a page) and
// erases with 44; the lock bit LB1 of status register 2 (35 reads it, 31 sets it, it never
// clears) makes it read-only for good. Its cells take the faults at addresses from the
// array's size on, as they follow the array in a buffer.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sim/chips/bus_chip.h"
#include "platform/sim/chips/sim_chip_faults.h"
#include "platform/spi25_opcodes.h"

namespace qv::sim {

struct SpiFlashSettings {
    std::string name = "SIM25F020";
    uint32_t sizeBytes = 256 * 1024;
    uint32_t pageBytes = 256;
    uint32_t sectorBytes = 4 * 1024; // 0x20
    uint32_t blockBytes = 64 * 1024; // 0xD8
    uint8_t addressBytes = 3;        // address bytes at power-up
    // B7 / E9 enter and leave four-byte address mode, and 13, 0C, 12, 21, DC always take
    // four address bytes. Without it 13 is a read like 03 and the others are not known.
    bool fourByteCommands = false;
    std::array<uint8_t, 3> jedecId{0x5A, 0x40, 0x12}; // manufacturer, type, capacity (9F)
    uint8_t deviceId = 0x11;                          // 90 second byte, AB signature
    uint32_t securityBytes = 256;                     // 48 / 42 / 44 security area
    std::array<uint8_t, 8> uniqueId{0x51, 0x56, 0x32, 0x35, 0x00, 0x00, 0x00, 0x01}; // 4B
    // Typical busy times in microseconds.
    uint32_t pageProgramMicros = 700;
    uint32_t sectorEraseMicros = 45'000;
    uint32_t blockEraseMicros = 150'000;
    uint32_t chipEraseMicros = 1'000'000;
    uint32_t statusWriteMicros = 10'000;
};

class SpiFlashChip final : public BusChip {
public:
    static constexpr uint8_t kStatusWip = SPI25_SR_WIP;
    static constexpr uint8_t kStatusWel = SPI25_SR_WEL;
    static constexpr uint8_t kStatusBpMask = SPI25_SR_BP_MASK;
    static constexpr uint8_t kStatusSrwd = SPI25_SR_SRWD;
    static constexpr uint8_t kStatus2Lock = SPI25_SR2_LB1;

    explicit SpiFlashChip(SpiFlashSettings settings = {}, SimChipFaults faults = {});

    ChipBus Bus() const override { return ChipBus::Spi; }
    void PowerChanged(bool powered) override;
    void SupplyChanged(uint32_t millivolts) override { supplyMillivolts_ = millivolts; }
    void SpiSelect() override;
    uint8_t SpiExchange(uint8_t in) override;
    void SpiExchangeRepeated(uint8_t in, uint8_t* out, uint32_t count) override;
    void SpiExchangeIn(const uint8_t* in, uint32_t count) override;
    void SpiDeselect() override;
    // Same calls under the model's own names.
    void Select() { SpiSelect(); }
    uint8_t Exchange(uint8_t in) { return SpiExchange(in); }
    void Deselect() { SpiDeselect(); }

    const SpiFlashSettings& Settings() const { return settings_; }
    SimChipFaults& Faults() { return faults_; }
    std::vector<uint8_t>& Memory() { return memory_; }
    const std::vector<uint8_t>& Memory() const { return memory_; }
    std::vector<uint8_t>& SecurityArea() { return security_; }
    uint8_t Status() const;
    uint8_t Status2() const { return status2_; }
    bool Busy() const;
    // WP# pin level: low while SRWD is set makes the chip ignore a status write. High
    // (not protecting) until set.
    void SetWriteProtectPin(bool low) { wpLow_ = low; }
    bool WriteProtectPinLow() const { return wpLow_; }
    // Supply as last reported (kNominalSupplyMillivolts until then).
    uint32_t SupplyMillivolts() const { return supplyMillivolts_; }
    // Address bytes the address-taking commands take now: 3, or 4 after B7.
    uint8_t AddressBytes() const { return addressBytes_; }
    // First and one-past-last byte covered by the BP bits (equal when nothing is protected).
    std::pair<uint32_t, uint32_t> ProtectedRange() const;

private:
    // What the bytes after the opcode are.
    enum class Frame : uint8_t { Other, Status, Jedec, Ids, WriteStatus, Read, Program, Erase };
    static Frame FrameOf(uint8_t opcode);
    static uint32_t ReadDummyBytes(uint8_t opcode);
    // Page of this frame's program command: the array's, or the security area's.
    uint32_t FramePage() const;
    void ProgramSecurity();
    void EraseSecurity();
    bool InMemoryReadData() const;
    bool InProgramData() const;
    bool RangeProtected(uint32_t first, uint32_t length) const;
    void StartBusy(uint32_t micros);
    void ExecuteOnDeselect();
    void WriteStatus();
    void ClearLatch();
    uint8_t ReadOut();

    SpiFlashSettings settings_;
    SimChipFaults faults_;
    std::vector<uint8_t> memory_;
    std::vector<uint8_t> security_;
    std::vector<uint8_t> pageLatch_;
    std::vector<uint8_t> pageLatchUsed_;
    ReadErrorInjector readErrors_;

    uint8_t statusBits_ = 0; // BP and SRWD
    uint8_t status2_ = 0;    // LB1
    bool wel_ = false;
    BusyTimer busy_;
    uint8_t addressBytes_ = 3;
    bool wpLow_ = false;
    uint32_t supplyMillivolts_ = kNominalSupplyMillivolts;

    bool selected_ = false;
    bool ignoring_ = false;         // command arrived while busy
    uint32_t position_ = 0;         // bytes received in this frame
    uint8_t opcode_ = 0;            // a four-byte opcode as the command it stands for
    uint8_t frameAddressBytes_ = 3; // address bytes of this frame's command
    Frame frame_ = Frame::Other;
    uint32_t dataFrom_ = 0; // position of the first data byte after address and dummies
    uint32_t address_ = 0;
    uint32_t latchOffset_ = 0; // where the next program byte goes in the page latch
    uint8_t statusIn_ = 0;
    uint32_t dataBytes_ = 0;
};

} // namespace qv::sim
