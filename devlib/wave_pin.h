// Byte-code rows ("W" + id) and pin codes ("P" + id).
#pragma once
#include "streams/object.h"

#include <cstdint>
#include <vector>

// Longest row: a data row becomes a program of length + 1 recorded in 16 bits.
constexpr uint32_t kMaxWaveRowBytes = 32766;

class TWaveCode : public TObject, public TStreamable {
public:
    static TStreamable* CreateForRead();
    const char* GetStreamName() const override { return "TWaveCode"; }
    // A length beyond kMaxWaveRowBytes or beyond the bytes left refuses the record.
    TStreamable* Read(ipstream& is) override;
    void Write(opstream& os) const override;

    uint16_t rawFlag = 0; // non-zero: a data row kept as it is
    std::vector<uint8_t> row;
};

struct PinGroup {
    int16_t listNumber;
    std::vector<uint8_t> pins; // at most 47
};

struct PinMapEntry {
    int16_t logicalPin;
    uint8_t socketPin;
    uint8_t unused;
};

constexpr int kMaxPinCodeEntries = 127;
constexpr int kSocketPositions = 10;

class TPinCode : public TObject, public TStreamable {
public:
    static TStreamable* CreateForRead();
    const char* GetStreamName() const override { return "TPinCode"; }
    // Refuses counts of 128 or more, a group longer than a pin list holds, negative list
    // numbers or logical pins, and more socket positions than the socket has.
    TStreamable* Read(ipstream& is) override;
    void Write(opstream& os) const override;

    uint8_t pinCount = 0;
    uint8_t socketPins = 0;
    std::vector<PinGroup> groups;
    std::vector<PinMapEntry> map;
};
