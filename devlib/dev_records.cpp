#include "devlib/dev_records.h"

#include "devlib/fam_code.h"
#include "devlib/record_util.h"
#include "devlib/wave_pin.h"
#include "streams/pstream.h"

namespace {

TResourceFile* currentDataFile = nullptr;

} // namespace

void SetCurrentDeviceDataFile(TResourceFile* file) { currentDataFile = file; }
TResourceFile* CurrentDeviceDataFile() { return currentDataFile; }

TStreamable* TDev::CreateForRead() { return new TDev(); }

TDev::~TDev() { TDev::ReleaseContents(); }

void TDev::ReleaseContents()
{
    DisposeObject(famCode);
    famCode = nullptr;
    DisposeObject(pinCode);
    pinCode = nullptr;
}

int TDev::ReadDevFields(ipstream& is) { return is.ReadU16(familyCodeId) && is.ReadU16(pinCodeId) && is.ReadU8(blank); }

void TDev::WriteDevFields(opstream& os) const
{
    os.WriteU16(familyCodeId);
    os.WriteU16(pinCodeId);
    os.WriteU8(blank);
}

TStreamable* TDev::Read(ipstream& is)
{
    ReadDevFields(is);
    return this;
}

void TDev::Write(opstream& os) const { WriteDevFields(os); }

TStreamable* TMemDev::CreateForRead() { return new TMemDev(); }

int16_t TMemDev::BytesPerWord() const
{
    int16_t bytes = static_cast<int16_t>((dataWidth + 7) / 8);
    return bytes > 0 ? bytes : 1;
}

int TMemDev::ReadMemFields(ipstream& is)
{
    if (!ReadDevFields(is) || !is.ReadU64(size) || !is.ReadU64(sectorNormal) || !is.ReadU64(sectorConfig)
        || !is.ReadU64(bufferSize) || !is.ReadI16(dataWidth))
        return 0;
    if (dataWidth < 1 || dataWidth > kMaxDataWidth)
        return RefuseRecord(is, GetStreamName(), "data width outside 1..64 bits");
    return 1;
}

void TMemDev::WriteMemFields(opstream& os) const
{
    WriteDevFields(os);
    os.WriteU64(size);
    os.WriteU64(sectorNormal);
    os.WriteU64(sectorConfig);
    os.WriteU64(bufferSize);
    os.WriteI16(dataWidth);
}

TStreamable* TMemDev::Read(ipstream& is)
{
    ReadMemFields(is);
    return this;
}

void TMemDev::Write(opstream& os) const { WriteMemFields(os); }

TStreamable* TAddTabMemDev::CreateForRead() { return new TAddTabMemDev(); }

TStreamable* TAddTabMemDev::Read(ipstream& is)
{
    if (ReadMemFields(is))
        is.ReadU16(addressTableNumber);
    return this;
}

void TAddTabMemDev::Write(opstream& os) const
{
    WriteMemFields(os);
    os.WriteU16(addressTableNumber);
}

TStreamable* TMemDevTest::CreateForRead() { return new TMemDevTest(); }

TStreamable* TMemDevTest::Read(ipstream& is)
{
    if (ReadDevFields(is))
        is.ReadU8(extra8) && is.ReadU64(extra64a) && is.ReadI16(extra16) && is.ReadU64(extra64b) && is.ReadU64(extra64c)
            && is.ReadU64(extra64d);
    return this;
}

void TMemDevTest::Write(opstream& os) const
{
    WriteDevFields(os);
    os.WriteU8(extra8);
    os.WriteU64(extra64a);
    os.WriteI16(extra16);
    os.WriteU64(extra64b);
    os.WriteU64(extra64c);
    os.WriteU64(extra64d);
}
