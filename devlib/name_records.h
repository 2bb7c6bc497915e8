// Name records of a device data file: family-variable names ("VarName"), buffer-variable
// names ("BVarName") and the defined names ("DefineName", a sorted TDNCol of TDN).
#pragma once
#include "streams/object.h"
#include "streams/stream_collections.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kMaxVarNameLength = 14;
constexpr size_t kMaxDefinedNameLength = 49;

// Stored form: int16 count (negative refuses the record), then count names of at most 14
// characters. A longer stored name is skipped and its entry left empty.
class TNameList : public TObject, public TStreamable {
public:
    TStreamable* Read(ipstream& is) override;
    void Write(opstream& os) const override;
    // Entry at an index, or null outside the list.
    const char* Name(int index) const;

    std::vector<std::string> names;
};

class TVarName : public TNameList {
public:
    static TStreamable* CreateForRead();
    const char* GetStreamName() const override { return "TVarName"; }
};

class TBVarName : public TNameList {
public:
    static TStreamable* CreateForRead();
    const char* GetStreamName() const override { return "TBVarName"; }
};

class TDN : public TObject, public TStreamable {
public:
    TDN() = default;
    TDN(const char* name, uint16_t value);
    static TStreamable* CreateForRead();
    const char* GetStreamName() const override { return "TDN"; }
    TStreamable* Read(ipstream& is) override;
    void Write(opstream& os) const override;

    char name[kMaxDefinedNameLength + 1] = {};
    uint16_t value = 0;
};

// Sorted by name with the byte-order compare; owns its TDN items. A stored list that is not
// in strictly rising order (it could not be searched) refuses the record.
class TDNCol : public TSortedCollection {
public:
    TDNCol();
    TDNCol(int32_t capacity, int32_t step);
    static TStreamable* CreateForRead();
    const char* GetStreamName() const override { return "TDNCol"; }
    TStreamable* Read(ipstream& is) override;

    const void* GetKey(const void* item) const override;
    int32_t Compare(const void* key1, const void* key2) const override;
    void* ReadItem(ipstream& is) override;
    void WriteItem(const void* item, opstream& os) const override;
    void DeleteItem(void* item) override;

    // The defined name, or null (binary search).
    const TDN* Find(const char* name);
    // 1 with the strictly rising order that searching needs, else 0.
    int IsSorted() const;
};
