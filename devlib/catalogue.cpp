/*
 * Converts device records between a stream and memory, either one at a time as TDevice or as a
 * vendor's whole TDevPool. A pool keeps twelve parallel columns in which one index picks one
 * device, and nameOffset leads to its zero-terminated name in the shared bytes. MakeDevice turns a
 * row into a separate TDevice, and Add does the reverse. Each Read must take the fields in the
 * order its Write puts them. Both Read methods return the object even when reading fails, so the
 * returned pointer is no sign of success.
 */
#include "devlib/catalogue.h"

#include "core/messages.h"
#include "devlib/catalogue_tables.h"
#include "devlib/record_util.h"
#include "streams/pstream.h"

#include <cctype>
#include <cstring>

std::string UpperCaseName(const char* text, size_t limit)
{
    std::string out;
    // A null text ends the loop at once and gives "". The cast to unsigned char is needed because
    // toupper is undefined for negative char values.
    for (size_t i = 0; text && text[i] && i < limit; ++i)
        out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(text[i]))));
    return out;
}

// Names that differ only in case, or only after limit characters, become identical copies before
// the comparison.
int32_t CompareNamesUpper(const char* a, const char* b, size_t limit)
{
    return ByteOrderCompare(UpperCaseName(a, limit).c_str(), UpperCaseName(b, limit).c_str());
}

// ---- TDevice ----

TStreamable* TDevice::CreateForRead() { return new TDevice(); }

TStreamable* TDevice::Read(ipstream& is)
{
    // The buffer holds 27 characters and the terminator, one character less than the name member
    // can hold.
    char stored[kStoredDeviceName + 1] = {};
    if (!is.ReadStringInto(stored, sizeof stored)) {
        RefuseRecord(is, "TDevice", "device name missing or longer than 27 characters");
        return this;
    }
    CopyRecordText(name, sizeof name, stored);
    // These four fields are 16 bits wide in the stream but 32 bits in the object, so they pass
    // through locals and are assigned only once the whole record has been read.
    int16_t type = 0, adapter = 0, extra = 0;
    uint16_t note = 0;
    if (!is.ReadU16(kernelKind) || !is.ReadU16(definitionId) || !is.ReadI16(type) || !is.ReadU16(manufacturerCode)
        || !is.ReadU16(deviceCode) || !is.ReadU16(idCodeIndex) || !is.ReadI16(adapter) || !is.ReadU16(note)
        || !is.ReadI16(extra) || !is.ReadU32(attribute1) || !is.ReadU32(attribute2))
        return this;
    deviceType = type;
    adapterIndex = adapter;
    noteIndex = note;
    extraAttribute = extra;
    // An index outside its table is kept: the device shows an empty text for it.
    return this;
}

void TDevice::Write(opstream& os) const
{
    os.WriteString(name);
    os.WriteU16(kernelKind);
    os.WriteU16(definitionId);
    os.WriteI16(static_cast<int16_t>(deviceType));
    os.WriteU16(manufacturerCode);
    os.WriteU16(deviceCode);
    os.WriteU16(idCodeIndex);
    os.WriteI16(static_cast<int16_t>(adapterIndex));
    os.WriteU16(static_cast<uint16_t>(noteIndex));
    os.WriteI16(static_cast<int16_t>(extraAttribute));
    os.WriteU32(attribute1);
    os.WriteU32(attribute2);
}

// ---- TDevPool ----

TStreamable* TDevPool::CreateForRead() { return new TDevPool(); }

namespace {

// Stops at the first failed element; the 0 it returns also ends the chain of column reads in
// TDevPool::Read.
template <class T>
int ReadColumn(ipstream& is, std::vector<T>& column, uint16_t count)
{
    column.resize(count);
    for (T& v : column)
        if (!is.ReadNumber(v))
            return 0;
    return 1;
}

template <class T>
void WriteColumn(opstream& os, const std::vector<T>& column)
{
    for (T v : column)
        os.WriteNumber(v);
}

} // namespace

TStreamable* TDevPool::Read(ipstream& is)
{
    uint16_t count = 0;
    if (!is.ReadU16(count) || !is.ReadU16(poolSize))
        return this;
    // A single 0 keeps the pool non-empty, even for a record without devices.
    pool.assign(1, 0);
    if (count == 0)
        return this;
    // Each device takes 28 bytes: ten 2-byte columns and two 4-byte columns. Three devices with a
    // 30-byte pool need 3 * 28 + 30 = 114 bytes. Testing this first avoids sizing columns for a
    // record that cannot fill them.
    if (is.Remaining() < int64_t(count) * 28 + poolSize) {
        RefuseRecord(is, "TDevPool", "pool record shorter than its counts");
        return this;
    }
    if (!ReadColumn(is, nameOffset, count) || !ReadColumn(is, kernelKind, count) || !ReadColumn(is, definitionId, count)
        || !ReadColumn(is, deviceType, count) || !ReadColumn(is, manufacturerCode, count)
        || !ReadColumn(is, deviceCode, count) || !ReadColumn(is, idCodeIndex, count)
        || !ReadColumn(is, adapterIndex, count) || !ReadColumn(is, noteIndex, count)
        || !ReadColumn(is, extraAttribute, count) || !ReadColumn(is, attribute1, count)
        || !ReadColumn(is, attribute2, count))
        return this;
    pool.assign(static_cast<size_t>(poolSize) + 1, 0); // the extra 0 ends an unterminated name
    if (poolSize && !is.ReadBytes(pool.data(), poolSize))
        return this;
    for (uint16_t i = 0; i < count; ++i) {
        // An offset equal to poolSize is refused too, since it would point at the added 0 and not
        // at a stored name.
        if (nameOffset[i] >= poolSize) {
            RefuseRecord(is, "TDevPool", "name offset outside the name pool");
            return this;
        }
    }
    return this;
}

void TDevPool::Write(opstream& os) const
{
    uint16_t count = static_cast<uint16_t>(Count());
    os.WriteU16(count);
    // An empty pool is written as two zeros and nothing more, which is where Read stops as well.
    os.WriteU16(count ? poolSize : 0);
    if (count == 0)
        return;
    WriteColumn(os, nameOffset);
    WriteColumn(os, kernelKind);
    WriteColumn(os, definitionId);
    WriteColumn(os, deviceType);
    WriteColumn(os, manufacturerCode);
    WriteColumn(os, deviceCode);
    WriteColumn(os, idCodeIndex);
    WriteColumn(os, adapterIndex);
    WriteColumn(os, noteIndex);
    WriteColumn(os, extraAttribute);
    WriteColumn(os, attribute1);
    WriteColumn(os, attribute2);
    // Writes poolSize bytes, leaving out the extra 0 that Read adds again.
    if (poolSize)
        os.WriteBytes(pool.data(), poolSize);
}

// The result points into pool, so a later Add or Read can invalidate it.
const char* TDevPool::Name(int index) const
{
    if (index < 0 || index >= Count() || nameOffset[static_cast<size_t>(index)] >= pool.size())
        return nullptr;
    return pool.data() + nameOffset[static_cast<size_t>(index)];
}

// The caller receives a new object with its own copy of the name, so it does not depend on the
// pool afterwards.
TDevice* TDevPool::MakeDevice(int index) const
{
    const char* n = Name(index);
    if (!n)
        return nullptr;
    size_t i = static_cast<size_t>(index);
    auto* d = new TDevice();
    d->kernelKind = kernelKind[i];
    d->definitionId = definitionId[i];
    d->deviceType = deviceType[i];
    d->manufacturerCode = manufacturerCode[i];
    d->deviceCode = deviceCode[i];
    d->idCodeIndex = idCodeIndex[i];
    d->adapterIndex = adapterIndex[i];
    d->noteIndex = noteIndex[i];
    d->extraAttribute = extraAttribute[i];
    d->attribute1 = attribute1[i];
    d->attribute2 = attribute2[i];
    // strncpy adds no terminator when the name fills all 28 characters, so the next line sets it.
    std::strncpy(d->name, n, kDeviceNameSize - 1);
    d->name[kDeviceNameSize - 1] = 0;
    return d;
}

// For an empty pool, adding "AB" gives offset 0, poolSize 3 and four bytes in memory; adding "C"
// then gives offset 3 and poolSize 5.
void TDevPool::Add(const TDevice& d)
{
    if (pool.empty())
        pool.push_back(0);
    pool.pop_back(); // the trailing extra 0
    nameOffset.push_back(static_cast<uint16_t>(pool.size()));
    size_t len = std::strlen(d.name);
    pool.insert(pool.end(), d.name, d.name + len);
    pool.push_back(0);
    poolSize = static_cast<uint16_t>(pool.size());
    pool.push_back(0);
    kernelKind.push_back(d.kernelKind);
    definitionId.push_back(d.definitionId);
    deviceType.push_back(static_cast<int16_t>(d.deviceType));
    manufacturerCode.push_back(d.manufacturerCode);
    deviceCode.push_back(d.deviceCode);
    idCodeIndex.push_back(d.idCodeIndex);
    adapterIndex.push_back(static_cast<int16_t>(d.adapterIndex));
    noteIndex.push_back(static_cast<uint16_t>(d.noteIndex));
    extraAttribute.push_back(static_cast<int16_t>(d.extraAttribute));
    attribute1.push_back(d.attribute1);
    attribute2.push_back(d.attribute2);
}

// The pool must have been created with new, and no pointer to it or to its names may be used
// afterwards.
void TDevPool::Destroy() { delete this; }

// ---- TDeviceCollection ----

TStreamable* TDeviceCollection::CreateForRead() { return new TDeviceCollection(); }

// The void pointer must be cast back to TDevice, the type it was stored as, before it can be
// disposed of.
void TDeviceCollection::DeleteItem(void* item) { DisposeObject(static_cast<TDevice*>(item)); }
