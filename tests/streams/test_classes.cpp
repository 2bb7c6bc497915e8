/*
 * Stores and loads the test record and list, and lays out the same record fields by hand as raw
 * bytes. Read, Write and RecordBody must keep one field order, because the fields are told apart
 * by position alone. RegisterTestStreamables ties each class name to the function that creates an
 * object for Read to fill.
 */
#include "test_classes.h"

#include "streams/registry.h"

namespace streamtest {

TStreamable* TTestRecord::Read(ipstream& is)
{
    is.ReadU8(u8);
    is.ReadI16(i16);
    is.ReadU32(u32);
    is.ReadI64(i64);
    text = is.ReadString();
    is.ReadStringInto(shortName, sizeof shortName);
    is.ReadObjectAs(child);
    is.ReadObjectRef(peer);
    return this;
}

void TTestRecord::Write(opstream& os) const
{
    os.WriteU8(u8);
    os.WriteI16(i16);
    os.WriteU32(u32);
    os.WriteI64(i64);
    os.WriteString(text);
    os.WriteString(shortName);
    os.WriteObject(child);
    os.WriteObject(peer);
}

// Frees what the record owns, so text must come from new[]; peer is not owned and stays as it is.
void TTestRecord::ReleaseContents()
{
    delete[] text;
    text = nullptr;
    DisposeStreamable(child);
    child = nullptr;
}

void* TTestList::ReadItem(ipstream& is)
{
    TTestRecord* item = nullptr;
    is.ReadObjectAs(item);
    return item;
}

void TTestList::WriteItem(const void* item, opstream& os) const
{
    os.WriteObject(static_cast<const TTestRecord*>(item));
}

void TTestList::DeleteItem(void* item) { DisposeStreamable(static_cast<TTestRecord*>(item)); }

void RegisterTestStreamables()
{
    RegisterStreamsStreamables();
    // Function statics are constructed on the first call only, so later calls do not register the
    // names again.
    static TStreamableRegistration record("TTestRecord", TTestRecord::CreateForRead);
    static TStreamableRegistration list("TTestList", TTestList::CreateForRead);
}

Bytes RecordBody(uint8_t u8, int16_t i16, uint32_t u32, int64_t i64, const Bytes& text, const Bytes& name,
                 const Bytes& child, const Bytes& peer)
{
    Bytes out;
    // The casts keep the two's complement bits: an i16 of -2 becomes 0xFFFE and is stored as FE
    // FF.
    out.u8(u8).u16(static_cast<uint16_t>(i16)).u32(u32).u64(static_cast<uint64_t>(i64));
    return out.raw(text).raw(name).raw(child).raw(peer);
}

Bytes PlainRecord(const Bytes& child, const Bytes& peer)
{
    Bytes empty;
    empty.str("");
    Bytes out;
    return out.begin("TTestRecord").raw(RecordBody(0, 0, 0, 0, empty, empty, child, peer)).end();
}

} // namespace streamtest
