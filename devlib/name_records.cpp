#include "devlib/name_records.h"

#include "devlib/record_util.h"
#include "streams/pstream.h"

TStreamable* TNameList::Read(ipstream& is)
{
    int16_t count = 0;
    if (!is.ReadI16(count))
        return this;
    if (count < 0) {
        RefuseRecord(is, GetStreamName(), "negative name count");
        return this;
    }
    if (is.Remaining() < count) {
        RefuseRecord(is, GetStreamName(), "record shorter than its count");
        return this;
    }
    names.clear();
    names.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count && !is.Failed(); ++i) {
        char buf[kMaxVarNameLength + 1] = {};
        is.ReadStringInto(buf, sizeof buf);
        names.emplace_back(buf);
    }
    return this;
}

void TNameList::Write(opstream& os) const
{
    os.WriteI16(static_cast<int16_t>(names.size()));
    for (const std::string& n : names)
        os.WriteString(n.c_str());
}

const char* TNameList::Name(int index) const
{
    return index >= 0 && index < static_cast<int>(names.size()) ? names[static_cast<size_t>(index)].c_str() : nullptr;
}

TStreamable* TVarName::CreateForRead() { return new TVarName(); }
TStreamable* TBVarName::CreateForRead() { return new TBVarName(); }

TDN::TDN(const char* text, uint16_t v) : value(v) { CopyRecordText(name, sizeof name, text); }

TStreamable* TDN::CreateForRead() { return new TDN(); }

TStreamable* TDN::Read(ipstream& is)
{
    is.ReadStringInto(name, sizeof name);
    is.ReadU16(value);
    return this;
}

void TDN::Write(opstream& os) const
{
    os.WriteString(name);
    os.WriteU16(value);
}

// TNSCollection is a virtual base, so the most derived class must initialise it itself.
TDNCol::TDNCol() : TNSCollection(10, 10), TSortedCollection(10, 10) {}
TDNCol::TDNCol(int32_t capacity, int32_t step) : TNSCollection(capacity, step), TSortedCollection(capacity, step) {}

TStreamable* TDNCol::CreateForRead() { return new TDNCol(); }

TStreamable* TDNCol::Read(ipstream& is)
{
    TSortedCollection::Read(is);
    if (!is.Failed() && (!IsSorted() || duplicates != 0))
        RefuseRecord(is, "TDNCol", "defined names not in rising order");
    return this;
}

const void* TDNCol::GetKey(const void* item) const { return static_cast<const TDN*>(item)->name; }

int32_t TDNCol::Compare(const void* key1, const void* key2) const
{
    return ByteOrderCompare(static_cast<const char*>(key1), static_cast<const char*>(key2));
}

void* TDNCol::ReadItem(ipstream& is)
{
    TDN* dn = nullptr;
    if (!is.ReadObjectOrCopyAs(dn) || !dn) {
        RefuseRecord(is, "TDNCol", is.Failed() ? "defined name unreadable or of another class" : "null defined name");
        return nullptr;
    }
    return dn;
}

void TDNCol::WriteItem(const void* item, opstream& os) const { os.WriteObject(static_cast<const TDN*>(item)); }

void TDNCol::DeleteItem(void* item) { DisposeObject(static_cast<TDN*>(item)); }

const TDN* TDNCol::Find(const char* key)
{
    int32_t index = 0;
    if (!key || !Search(key, index))
        return nullptr;
    return static_cast<const TDN*>(At(index));
}

int TDNCol::IsSorted() const
{
    for (int32_t i = 1; i < count; ++i)
        if (ByteOrderCompare(static_cast<const TDN*>(items[i - 1])->name, static_cast<const TDN*>(items[i])->name) >= 0)
            return 0;
    return 1;
}
