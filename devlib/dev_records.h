// Device definition records ("D" + id): TDev and its memory-device forms. Loading a
// definition reads its pin code, family code and byte-code rows from the device data file
// and hands them to the current kernel.
#pragma once
#include "streams/object.h"

#include <cstdint>

class TFamCode;
class TKernel;
class TPinCode;
class TResourceFile;

// The device data file that definitions load their linked records from, or null. Set by
// the device group before it loads a definition; the group owns the file.
void SetCurrentDeviceDataFile(TResourceFile* file);
TResourceFile* CurrentDeviceDataFile();

class TDev : public TObject, public TStreamable {
public:
    TDev() = default;
    ~TDev() override;
    TDev(const TDev&) = delete;
    TDev& operator=(const TDev&) = delete;

    static TStreamable* CreateForRead();
    const char* GetStreamName() const override { return "TDev"; }
    TStreamable* Read(ipstream& is) override;
    void Write(opstream& os) const override;

    // Disposes of the loaded family code and pin code.
    void ReleaseContents() override;
    // Loads the linked records from the current device data file into the current kernel.
    virtual int LoadLinked();
    // The same with an explicit file and kernel. Returns 1, or 0 after a message when a
    // record is missing or of the wrong class, or an index leaves the kernel's tables.
    int LoadLinkedFrom(TResourceFile& file, TKernel& kernel);

    uint16_t familyCodeId = 0;
    uint16_t pinCodeId = 0;
    uint8_t blank = 0;
    TFamCode* famCode = nullptr; // loaded, owned
    TPinCode* pinCode = nullptr; // loaded, owned

protected:
    int ReadDevFields(ipstream& is);
    void WriteDevFields(opstream& os) const;
};

constexpr int16_t kMaxDataWidth = 64;

class TMemDev : public TDev {
public:
    static TStreamable* CreateForRead();
    const char* GetStreamName() const override { return "TMemDev"; }
    // A data width outside 1..64 bits refuses the record.
    TStreamable* Read(ipstream& is) override;
    void Write(opstream& os) const override;

    // (width + 7) / 8, at least 1.
    int16_t BytesPerWord() const;

    uint64_t size = 0;         // data words
    uint64_t sectorNormal = 0; // uniform sector size in words, or a layout id
    uint64_t sectorConfig = 0;
    uint64_t bufferSize = 0; // bytes
    int16_t dataWidth = 8;   // bits per word

protected:
    int ReadMemFields(ipstream& is);
    void WriteMemFields(opstream& os) const;
};

class TAddTabMemDev : public TMemDev {
public:
    static TStreamable* CreateForRead();
    const char* GetStreamName() const override { return "TAddTabMemDev"; }
    TStreamable* Read(ipstream& is) override;
    void Write(opstream& os) const override;

    uint16_t addressTableNumber = 0;
};

// Stored and read, not interpreted.
class TMemDevTest : public TDev {
public:
    static TStreamable* CreateForRead();
    const char* GetStreamName() const override { return "TMemDevTest"; }
    TStreamable* Read(ipstream& is) override;
    void Write(opstream& os) const override;

    uint8_t extra8 = 0;
    uint64_t extra64a = 0;
    int16_t extra16 = 0;
    uint64_t extra64b = 0;
    uint64_t extra64c = 0;
    uint64_t extra64d = 0;
};
