#include "devlib/wave_pin.h"

#include "devlib/kernel.h"
#include "devlib/record_util.h"
#include "streams/pstream.h"

TStreamable* TWaveCode::CreateForRead() { return new TWaveCode(); }

TStreamable* TWaveCode::Read(ipstream& is)
{
    uint32_t length = 0;
    if (!is.ReadU16(rawFlag) || !is.ReadU32(length))
        return this;
    if (length > kMaxWaveRowBytes || int64_t(length) > is.Remaining()) {
        RefuseRecord(is, "TWaveCode", "row length beyond the limit or the record");
        return this;
    }
    row.resize(length);
    if (length)
        is.ReadBytes(row.data(), length);
    return this;
}

void TWaveCode::Write(opstream& os) const
{
    os.WriteU16(rawFlag);
    os.WriteU32(static_cast<uint32_t>(row.size()));
    if (!row.empty())
        os.WriteBytes(row.data(), row.size());
}

TStreamable* TPinCode::CreateForRead() { return new TPinCode(); }

TStreamable* TPinCode::Read(ipstream& is)
{
    uint8_t groupCount = 0, mapCount = 0;
    if (!is.ReadU8(pinCount) || !is.ReadU8(socketPins) || !is.ReadU8(groupCount) || !is.ReadU8(mapCount))
        return this;
    if (groupCount > kMaxPinCodeEntries || mapCount > kMaxPinCodeEntries) {
        RefuseRecord(is, "TPinCode", "group or map count of 128 or more");
        return this;
    }
    if (socketPins > kSocketPositions) {
        RefuseRecord(is, "TPinCode", "more socket positions than the socket has");
        return this;
    }
    groups.resize(groupCount);
    for (PinGroup& g : groups) {
        uint16_t length = 0;
        if (!is.ReadI16(g.listNumber) || !is.ReadU16(length))
            return this;
        if (g.listNumber < 0) {
            RefuseRecord(is, "TPinCode", "negative pin list number");
            return this;
        }
        if (length > kMaxPinListPins) {
            RefuseRecord(is, "TPinCode", "pin group longer than a pin list");
            return this;
        }
        g.pins.resize(length);
        if (length && !is.ReadBytes(g.pins.data(), length))
            return this;
    }
    map.resize(mapCount);
    for (PinMapEntry& m : map) {
        if (!is.ReadI16(m.logicalPin) || !is.ReadU8(m.socketPin) || !is.ReadU8(m.unused))
            return this;
        if (m.logicalPin < 0) {
            RefuseRecord(is, "TPinCode", "negative logical pin");
            return this;
        }
    }
    return this;
}

void TPinCode::Write(opstream& os) const
{
    os.WriteU8(pinCount);
    os.WriteU8(socketPins);
    os.WriteU8(static_cast<uint8_t>(groups.size()));
    os.WriteU8(static_cast<uint8_t>(map.size()));
    for (const PinGroup& g : groups) {
        os.WriteI16(g.listNumber);
        os.WriteU16(static_cast<uint16_t>(g.pins.size()));
        if (!g.pins.empty())
            os.WriteBytes(g.pins.data(), g.pins.size());
    }
    for (const PinMapEntry& m : map) {
        os.WriteI16(m.logicalPin);
        os.WriteU8(m.socketPin);
        os.WriteU8(m.unused);
    }
}
