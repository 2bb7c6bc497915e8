// The family code record ("M" + id): references to the byte-code rows, the family
// variables, the family set-up block and the configuration set id.
#pragma once
#include "devlib/kernel.h"
#include "devlib/le_bytes.h"
#include "streams/object.h"

#include <cstdint>
#include <memory>
#include <vector>

class TWaveCode;

// Stored form of a family variable, 12 bytes.
struct FamVarRecord {
    int16_t kind;  // 0 voltage, 1 timing, 2 constant
    uint16_t slot; // in the kernel's family-variable table
    int16_t shown; // 1: on the programming parameter page
    uint8_t unused[2];
    uint8_t payload[4]; // bytes 8..11, by kind

    uint16_t Millivolts() const { return GetLe16(payload); }
    int8_t RangeMode() const { return static_cast<int8_t>(payload[2]); }
    int8_t CodeOffset() const { return static_cast<int8_t>(payload[3]); }
    uint16_t UnitCode() const { return Millivolts(); }
    uint16_t Count() const { return GetLe16(payload + 2); }
    int32_t Value() const { return static_cast<int32_t>(GetLe32(payload)); }
    static FamVarRecord Voltage(uint16_t slot, int16_t shown, uint16_t mv, int8_t rangeMode, int8_t codeOffset);
    static FamVarRecord Timing(uint16_t slot, int16_t shown, uint16_t unitCode, uint16_t count);
    static FamVarRecord Constant(uint16_t slot, int16_t shown, int32_t value);
};
constexpr size_t kFamVarRecordBytes = 12;

// A family variable at run time.
class TFamVar {
public:
    int32_t unit = 0;
    int32_t kind = 0;
    int32_t shown = 0;
    int32_t raw = 0;
    int32_t value = 0;
    int16_t rangeMode = 0;
    int16_t codeOffset = 0;
    int16_t slot = 0;

    // Fills the fields from a stored record (value not yet computed).
    void Decode(const FamVarRecord& record);
    // Sets value from kind, raw and the range mode or unit. Returns 1, or 0 (value 0) for
    // a kind, range mode or unit code without a defined value; a timing value beyond the
    // 32-bit range is held at its largest value and also gives 0.
    static int ComputeValue(TFamVar& var);
};

struct WaveRef {
    uint16_t functionNumber;
    uint16_t waveId; // "W" record
    TWaveCode* wave; // loaded, owned by the family code
};

class TFamCode : public TObject, public TStreamable {
public:
    TFamCode() = default;
    ~TFamCode() override;
    TFamCode(const TFamCode&) = delete;
    TFamCode& operator=(const TFamCode&) = delete;

    static TStreamable* CreateForRead();
    const char* GetStreamName() const override { return "TFamCode"; }
    TStreamable* Read(ipstream& is) override;
    void Write(opstream& os) const override;

    // Frees the loaded rows (the references stay).
    void ReleaseWaves();

    std::vector<WaveRef> waves;
    std::vector<FamVarRecord> varRecords;
    std::vector<std::unique_ptr<TFamVar>> vars; // one per record, filled when loaded
    uint16_t blockFlag = 0;                     // non-zero: the set-up block is stored
    bool HasBlock() const { return blockFlag != 0; }
    FamilySetupBlock block{};
    uint16_t configSetId = 0;
};
