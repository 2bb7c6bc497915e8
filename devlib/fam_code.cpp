#include "devlib/fam_code.h"

#include "devlib/record_util.h"
#include "devlib/wave_pin.h"
#include "streams/pstream.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

FamVarRecord Header(int16_t kind, uint16_t slot, int16_t shown)
{
    FamVarRecord r{};
    r.kind = kind;
    r.slot = slot;
    r.shown = shown;
    return r;
}

} // namespace

FamVarRecord FamVarRecord::Voltage(uint16_t slot, int16_t shown, uint16_t mv, int8_t rangeMode, int8_t codeOffset)
{
    FamVarRecord r = Header(0, slot, shown);
    PutLe16(r.payload, mv);
    r.payload[2] = static_cast<uint8_t>(rangeMode);
    r.payload[3] = static_cast<uint8_t>(codeOffset);
    return r;
}

FamVarRecord FamVarRecord::Timing(uint16_t slot, int16_t shown, uint16_t unitCode, uint16_t count)
{
    FamVarRecord r = Header(1, slot, shown);
    PutLe16(r.payload, unitCode);
    PutLe16(r.payload + 2, count);
    return r;
}

FamVarRecord FamVarRecord::Constant(uint16_t slot, int16_t shown, int32_t value)
{
    FamVarRecord r = Header(2, slot, shown);
    PutLe32(r.payload, static_cast<uint32_t>(value));
    return r;
}

void TFamVar::Decode(const FamVarRecord& r)
{
    kind = r.kind;
    shown = r.shown;
    slot = static_cast<int16_t>(r.slot);
    switch (r.kind) {
    case 0:
        raw = r.Millivolts();
        rangeMode = r.RangeMode();
        codeOffset = r.CodeOffset();
        break;
    case 1:
        unit = r.UnitCode();
        raw = r.Count();
        break;
    case 2: raw = r.Value(); break;
    default: break;
    }
}

int TFamVar::ComputeValue(TFamVar& v)
{
    static const int64_t multiplier[3] = {1, 100, 100000};
    switch (v.kind) {
    case 0: {
        int32_t m = static_cast<uint16_t>(v.raw);
        switch (v.rangeMode) {
        case 0:
        case 1: v.value = v.codeOffset + m / 25; return 1;
        case 2: v.value = v.codeOffset + m / 80 + 8; return 1;
        case 3: v.value = v.codeOffset + m / 80 + 25; return 1;
        default: v.value = 0; return 0;
        }
    }
    case 1: {
        if (v.unit < 0 || v.unit > 2) {
            v.value = 0;
            return 0;
        }
        int64_t count = v.raw == 0 ? 1 : v.raw;
        const int64_t value = multiplier[v.unit] * count;
        // A product past 32 bits saturates; the device still loads.
        v.value = static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
        return 1;
    }
    case 2: v.value = (v.raw == 0 && v.shown != 0) ? 1 : v.raw; return 1;
    default: v.value = 0; return 0;
    }
}

TStreamable* TFamCode::CreateForRead() { return new TFamCode(); }

TFamCode::~TFamCode() { ReleaseWaves(); }

void TFamCode::ReleaseWaves()
{
    for (WaveRef& w : waves) {
        DisposeObject(w.wave);
        w.wave = nullptr;
    }
}

TStreamable* TFamCode::Read(ipstream& is)
{
    int16_t waveCount = 0, varCount = 0;
    if (!is.ReadI16(waveCount) || !is.ReadI16(varCount))
        return this;
    if (waveCount < 0 || varCount < 0) {
        RefuseRecord(is, "TFamCode", "negative wave or variable count");
        return this;
    }
    if (is.Remaining() < int64_t(waveCount) * 4 + int64_t(varCount) * 12 + 4) {
        RefuseRecord(is, "TFamCode", "record shorter than its counts");
        return this;
    }
    waves.resize(static_cast<size_t>(waveCount));
    for (WaveRef& w : waves) {
        w.wave = nullptr;
        if (!is.ReadU16(w.functionNumber) || !is.ReadU16(w.waveId))
            return this;
    }
    varRecords.resize(static_cast<size_t>(varCount));
    for (FamVarRecord& r : varRecords) {
        uint8_t b[kFamVarRecordBytes];
        if (!is.ReadBytes(b, sizeof b))
            return this;
        r.kind = static_cast<int16_t>(GetLe16(b));
        r.slot = GetLe16(b + 2);
        r.shown = static_cast<int16_t>(GetLe16(b + 4));
        std::memcpy(r.unused, b + 6, 2);
        std::memcpy(r.payload, b + 8, 4);
    }
    vars.clear();
    for (size_t i = 0; i < varRecords.size(); ++i)
        vars.push_back(std::make_unique<TFamVar>());
    if (!is.ReadU16(blockFlag))
        return this;
    if (HasBlock()) {
        uint8_t b[kFamilySetupBlockBytes];
        if (!is.ReadBytes(b, sizeof b))
            return this;
        DecodeFamilySetupBlock(b, block);
        if (!ConfigStateMasksValid(block.operationOptions)) {
            RefuseRecord(is, "TFamCode", "operation option masks do not use their lowest bits");
            return this;
        }
    }
    is.ReadU16(configSetId);
    return this;
}

void TFamCode::Write(opstream& os) const
{
    os.WriteI16(static_cast<int16_t>(waves.size()));
    os.WriteI16(static_cast<int16_t>(varRecords.size()));
    for (const WaveRef& w : waves) {
        os.WriteU16(w.functionNumber);
        os.WriteU16(w.waveId);
    }
    for (const FamVarRecord& r : varRecords) {
        os.WriteI16(r.kind);
        os.WriteU16(r.slot);
        os.WriteI16(r.shown);
        os.WriteBytes(r.unused, 2);
        os.WriteBytes(r.payload, 4);
    }
    os.WriteU16(blockFlag);
    if (HasBlock()) {
        uint8_t b[kFamilySetupBlockBytes];
        EncodeFamilySetupBlock(block, b);
        os.WriteBytes(b, sizeof b);
    }
    os.WriteU16(configSetId);
}
