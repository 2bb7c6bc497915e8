// Record parsers and formatters of the text formats.
#include "buffer/formats/format_support.h"

#include <cstring>

using namespace qv::formats;

namespace {

// Most bytes a record can hold: 255 data bytes plus count, address, type and checksums.
constexpr size_t MaxBytes = 256 + 8;

// Skips characters removed by the cleaning.
void SkipCleaned(const char*& text, size_t& length)
{
    while (length > 0 && IsCleaned(static_cast<unsigned char>(*text))) {
        ++text;
        --length;
    }
}

// Skips characters removed by the cleaning, then one lead character when it is `lead`.
void SkipLead(const char*& text, size_t& length, char lead)
{
    SkipCleaned(text, length);
    // At most one lead character is taken, and its absence is no error, because ReadLeadRecords
    // has already split the text at it.
    if (length > 0 && *text == lead) {
        ++text;
        --length;
    }
}

// Readers pass the same RecordInfo for one record after another, so old flags and values must go.
// The data bytes stay; only the first count of them belong to the record.
void ResetInfo(RecordInfo& info)
{
    info.valid = info.lengthError = info.checksumError = info.digitError = 0;
    info.count = 0;
    info.address = 0;
    info.type = 0;
    info.checksum = 0;
}

// Resets `info`, skips the lead character and reads the record's digit pairs into `b`
// (MaxBytes); false (digitError set) when a character is no hexadecimal digit.
bool RecordBytes(const char* text, size_t length, char lead, const uint8_t* table, uint8_t* b, RecordInfo& info,
                 size_t& digits)
{
    ResetInfo(info);
    SkipLead(text, length, lead);
    ByteRun run = ReadBytes(text, length, table, b, MaxBytes);
    digits = run.digits;
    if (run.bad) {
        info.digitError = 1;
        return false;
    }
    return true;
}

// Sets one error flag of a refused record.
int Refuse(int& flag)
{
    flag = 1;
    return 0;
}

int Accept(RecordInfo& info)
{
    info.valid = 1;
    return 1;
}

char* PutByte(char* p, uint32_t b)
{
    std::memcpy(p, HexPairUpper.p[b & 0xFF], 2);
    return p + 2;
}

// The data bytes as digit pairs, added to `sum`.
char* PutData(char* p, const uint8_t* data, uint32_t count, uint32_t& sum)
{
    for (uint32_t i = 0; i < count; ++i) {
        sum += data[i];
        p = PutByte(p, data[i]);
    }
    return p;
}

// CR LF after the record; the length of the record from `out`.
size_t EndRecord(char* out, char* p)
{
    *p++ = '\r';
    *p++ = '\n';
    return static_cast<size_t>(p - out);
}

} // namespace

int ParseIntelRecord(const char* text, size_t length, RecordInfo& info)
{
    uint8_t b[MaxBytes];
    size_t digits = 0;
    if (!RecordBytes(text, length, ':', DigitFolded.v, b, info, digits))
        return 0;
    if (digits < 10 || digits != 2 * static_cast<size_t>(b[0]) + 10)
        return Refuse(info.lengthError);
    size_t bytes = digits / 2;
    const uint32_t sum = SumBytes(b, bytes);
    info.count = b[0];
    info.address = GetBe16(b + 1);
    info.type = b[3];
    info.checksum = b[bytes - 1];
    CopyRecordBytes(info.data, b + 4, info.count);
    if ((sum & 0xFF) != 0)
        return Refuse(info.checksumError);
    return Accept(info);
}

int ParseSRecord(const char* text, size_t length, RecordInfo& info)
{
    ResetInfo(info);
    SkipLead(text, length, 'S');
    SkipCleaned(text, length);
    if (length == 0 || *text < '0' || *text > '9')
        return 0; // not a record
    const uint32_t type = static_cast<uint32_t>(*text - '0');
    uint8_t b[MaxBytes];
    size_t digits = 0;
    if (!RecordBytes(text + 1, length - 1, 0, DigitFolded.v, b, info, digits))
        return 0;
    info.type = type;
    static const uint32_t addressBytes[10] = {2, 2, 3, 4, 2, 2, 3, 4, 3, 2};
    uint32_t width = addressBytes[info.type];
    if (digits < 2 || digits != 2 * static_cast<size_t>(b[0]) + 2 || b[0] < width + 1)
        return Refuse(info.lengthError);
    uint32_t total = b[0]; // address, data and checksum bytes
    const uint32_t sum = SumBytes(b, total);
    uint64_t address = 0;
    for (uint32_t i = 0; i < width; ++i)
        address = address << 8 | b[1 + i];
    info.count = total - width - 1;
    CopyRecordBytes(info.data, b + 1 + width, info.count);
    info.address = address;
    info.checksum = b[total];
    if ((~sum & 0xFF) != info.checksum)
        return Refuse(info.checksumError);
    return Accept(info);
}

int ParseMosRecord(const char* text, size_t length, RecordInfo& info)
{
    uint8_t b[MaxBytes];
    size_t digits = 0;
    if (!RecordBytes(text, length, ';', DigitFolded.v, b, info, digits))
        return 0;
    if (digits < 2)
        return Refuse(info.lengthError);
    info.count = b[0];
    if (info.count == 0) {
        // End record: the number of data records; neither length nor checksum is checked.
        if (digits >= 6)
            info.address = GetBe16(b + 1);
        return Accept(info);
    }
    if (digits != 2 * static_cast<size_t>(info.count) + 10)
        return Refuse(info.lengthError);
    const uint32_t sum = SumBytes(b, info.count + 3);
    info.address = GetBe16(b + 1);
    CopyRecordBytes(info.data, b + 3, info.count);
    info.checksum = GetBe16(b + 3 + info.count);
    if ((sum & 0xFFFF) != info.checksum)
        return Refuse(info.checksumError);
    return Accept(info);
}

int ParseTekRecord(const char* text, size_t length, RecordInfo& info)
{
    uint8_t b[MaxBytes];
    size_t digits = 0;
    if (!RecordBytes(text, length, '/', DigitUpper.v, b, info, digits))
        return 0;
    if (digits < 8)
        return Refuse(info.lengthError);
    auto nibbles = [](uint8_t v) { return static_cast<uint32_t>((v >> 4) + (v & 15)); };
    uint32_t headerSum = nibbles(b[0]) + nibbles(b[1]) + nibbles(b[2]);
    info.address = GetBe16(b);
    info.count = b[2];
    if ((headerSum & 0xFF) != b[3])
        return Refuse(info.checksumError);
    if (info.count == 0) {
        return Accept(info); // end record
    }
    if (digits != 8 + 2 * (static_cast<size_t>(info.count) + 1))
        return Refuse(info.lengthError);
    uint32_t dataSum = 0;
    for (uint32_t i = 0; i < info.count; ++i)
        dataSum += nibbles(b[4 + i]);
    CopyRecordBytes(info.data, b + 4, info.count);
    info.checksum = b[4 + info.count];
    if ((dataSum & 0xFF) != info.checksum)
        return Refuse(info.checksumError);
    return Accept(info);
}

size_t FormatIntelRecord(char* out, uint32_t type, uint16_t address, const uint8_t* data, uint32_t count)
{
    char* p = out;
    *p++ = ':';
    uint32_t sum = count + (address >> 8) + (address & 0xFF) + type;
    p = PutByte(p, count);
    p = PutByte(p, address >> 8);
    p = PutByte(p, address);
    p = PutByte(p, type);
    p = PutData(p, data, count, sum);
    // The outer mask turns 0x100 into 00 when the low byte of the sum is 0.
    p = PutByte(p, (0x100 - (sum & 0xFF)) & 0xFF);
    return EndRecord(out, p);
}

// total has to fit one byte, so a type 3 record can take at most 250 data bytes.
size_t FormatSRecord(char* out, uint32_t type, uint32_t address, const uint8_t* data, uint32_t count)
{
    uint32_t width = type == 1 ? 2 : type == 2 ? 3 : 4;
    char* p = out;
    *p++ = 'S';
    *p++ = static_cast<char>('0' + type);
    uint32_t total = width + count + 1;
    uint32_t sum = total;
    p = PutByte(p, total);
    for (uint32_t i = width; i-- > 0;) {
        uint32_t b = (address >> (8 * i)) & 0xFF;
        sum += b;
        p = PutByte(p, b);
    }
    p = PutData(p, data, count, sum);
    p = PutByte(p, ~sum & 0xFF);
    return EndRecord(out, p);
}

// With count 0 the data pointer is not read and may be null. MosEnd relies on this and passes the
// number of records as the address: 3 records give ;0000030003.
size_t FormatMosRecord(char* out, uint16_t address, const uint8_t* data, uint32_t count)
{
    char* p = out;
    *p++ = ';';
    uint32_t sum = count + (address >> 8) + (address & 0xFF);
    p = PutByte(p, count);
    p = PutByte(p, address >> 8);
    p = PutByte(p, address);
    p = PutData(p, data, count, sum);
    p = PutByte(p, (sum >> 8) & 0xFF);
    p = PutByte(p, sum);
    return EndRecord(out, p);
}

size_t FormatTekRecord(char* out, uint16_t address, const uint8_t* data, uint32_t count)
{
    char* p = out;
    *p++ = '/';
    uint32_t header = ((address >> 12) & 15) + ((address >> 8) & 15) + ((address >> 4) & 15) + (address & 15)
                      + ((count >> 4) & 15) + (count & 15);
    p = PutByte(p, address >> 8);
    p = PutByte(p, address);
    p = PutByte(p, count);
    p = PutByte(p, header);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < count; ++i) {
        sum += (data[i] >> 4) + (data[i] & 15);
        p = PutByte(p, data[i]);
    }
    p = PutByte(p, sum);
    return EndRecord(out, p);
}
