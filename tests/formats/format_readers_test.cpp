// Tables of records each reader must load and must refuse.
#include "format_test_util.h"
#include "tests/support/message_recorder.h"
#include "tests/support/stopping_progress.h"

#include <gtest/gtest.h>

using namespace fmttest;

namespace {

// Each int gives two upper-case digits from its low 8 bits; higher bits are dropped, so callers
// may pass address >> 8 or a sum without masking it first.
std::string Hex(const std::vector<int>& bytes)
{
    static const char* d = "0123456789ABCDEF";
    std::string s;
    for (int b : bytes) {
        s += d[(b >> 4) & 15];
        s += d[b & 15];
    }
    return s;
}

// Intel record; `bad` is added to the checksum.
std::string Ih(int type, int address, std::vector<int> data, int bad = 0)
{
    // The count byte comes from the data, so a record with a wrong count cannot be built here; the
    // table spells those out as literal text.
    std::vector<int> all = {static_cast<int>(data.size()), address >> 8, address & 0xFF, type};
    all.insert(all.end(), data.begin(), data.end());
    int sum = 0;
    for (int b : all)
        sum += b;
    // The checksum is the two's complement of the byte sum, so that all bytes of a good record add
    // up to 0 modulo 256. Ih(0, 0, d4) sums to 04 + AA = AE and gets 52; with bad = 1 it gets 53.
    all.push_back((0x100 - (sum & 0xFF) + bad) & 0xFF);
    return ":" + Hex(all) + "\r\n";
}

// Motorola S record. The count covers the address, the data and the checksum byte, and the
// checksum is the ones' complement of the sum from the count on. Sr(1, 0, d4) has count 4 + 2 + 1
// = 07, sum B1 and checksum 4E, giving S10700001122334 followed by 44E.
std::string Sr(int type, uint32_t address, std::vector<int> data, int bad = 0)
{
    // The type fixes the address width: three bytes for S2, S6 and S8, four for S3 and S7, two for
    // the rest. A larger address loses its upper bytes without notice.
    int width = (type == 2 || type == 8 || type == 6) ? 3 : (type == 3 || type == 7) ? 4 : 2;
    std::vector<int> all = {static_cast<int>(data.size()) + width + 1};
    for (int i = width - 1; i >= 0; --i)
        all.push_back((address >> (8 * i)) & 0xFF);
    all.insert(all.end(), data.begin(), data.end());
    int sum = 0;
    for (int b : all)
        sum += b;
    all.push_back((~sum + bad) & 0xFF);
    return "S" + std::to_string(type) + Hex(all) + "\r\n";
}

// MOS Technology record. The checksum is the plain 16-bit sum of count, address and data, high
// byte first and not complemented. Mos(2, d4) sums to 04 + 02 + AA = B0 and ends in 00B0.
std::string Mos(int address, std::vector<int> data, int bad = 0)
{
    std::vector<int> all = {static_cast<int>(data.size()), address >> 8, address & 0xFF};
    all.insert(all.end(), data.begin(), data.end());
    int sum = 0;
    for (int b : all)
        sum += b;
    sum += bad;
    all.push_back((sum >> 8) & 0xFF);
    all.push_back(sum & 0xFF);
    return ";" + Hex(all) + "\r\n";
}

// Tektronix record with two checksums, one over the header and one over the data, which can be
// spoilt separately. Both add up hex digits, not bytes: Tek(0, d4) has the header 000004 with sum
// 04, and data digits 1+1+2+2+3+3+4+4 = 20, written as 14.
std::string Tek(int address, std::vector<int> data, int badHeader = 0, int badData = 0)
{
    std::string head = Hex({address >> 8, address & 0xFF, static_cast<int>(data.size())});
    int hs = 0;
    // The sum runs over the text already printed. The letter branch relies on Hex writing upper
    // case.
    for (char c : head)
        hs += c <= '9' ? c - '0' : c - 'A' + 10;
    int ds = 0;
    for (int b : data)
        ds += (b >> 4) + (b & 15);
    return "/" + head + Hex({(hs + badHeader) & 0xFF}) + Hex(data) + Hex({(ds + badData) & 0xFF}) + "\r\n";
}

// The brace list builds a string of exactly two characters, so a zero byte stays in it; a C string
// would end there.
std::string Be16(int v) { return std::string{static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)}; }

// The header is 28 bytes: 18 characters of text, a zero, byte19 at offset 19, and four big-endian
// words. The file offsets that the table expects in messages build on this length.
std::string HpHeader(int byte19 = 7)
{
    std::string h = "Programmer 99~2000";
    // The zero is appended as a character because text appended from a literal would stop at it.
    h += '\0';
    h += static_cast<char>(byte19);
    return h + Be16(8) + Be16(8) + Be16(0) + Be16(0);
}

// HP record: a length word of data size + 5, a count word of data size, then the low address word
// before the high one, each word high byte first. Address 0x10100 is therefore stored as 01 00 00
// 01. The adjust arguments change only the stored words, never the data. A record takes 8 bytes
// plus data, so after the header and one d4 record the second starts at 28 + 12 = 40, the 28h in
// HpCountPastRecordPlace.
std::string HpRecord(uint32_t address, std::vector<int> data, int lengthAdjust = 0, int countAdjust = 0)
{
    std::string r = Be16(static_cast<int>(data.size()) + 5 + lengthAdjust)
                    + Be16(static_cast<int>(data.size()) + countAdjust) + Be16(address & 0xFFFF) + Be16(address >> 16);
    for (int b : data)
        r += static_cast<char>(b);
    return r;
}

// Low byte first; each cast keeps the lowest 8 bits of the shifted value.
std::string Le32(uint32_t v)
{
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
}

// Microsoft BIN record: address, length and the plain 32-bit sum of the data bytes, four bytes
// each, then the data. For d4 the sum is 0xAA. In BinChecksumPlace the second record follows 8
// bytes of file header and 12 + 4 bytes of the first record, at offset 24 or 18h.
std::string BinRecord(uint32_t address, std::vector<int> data, int bad = 0)
{
    uint32_t sum = 0;
    std::string d;
    for (int b : data) {
        sum += static_cast<uint32_t>(b);
        d += static_cast<char>(b);
    }
    return Le32(address) + Le32(static_cast<uint32_t>(data.size())) + Le32(sum + static_cast<uint32_t>(bad)) + d;
}

// The end marker has the layout of a record without data: address, length and sum are all 0.
std::string BinEnd() { return Le32(0) + Le32(0) + Le32(0); }

// One row of the table. The name becomes part of the googletest name, so it must be unique and
// hold letters, digits and underscores only.
struct Case {
    const char* name;
    Reader reader;
    std::string content;
    // The file address that lands at image offset 0; bytes below it are not placed in the image.
    uint64_t from;
    int ok;
    const char* message; // fragment that must be logged (nullptr: none expected)
    // Checked for refused files too: records placed before the bad one stay in the image.
    size_t at;           // image offset of `bytes`
    std::vector<int> bytes;
    // The cases with records beyond the buffer end expect 16u << 20, the full 16 MiB, although the
    // last byte they keep lies at offset 11 or lower.
    size_t imageSize = 0; // 0: not checked
};

// Four different values, so a shifted, swapped or cut record shows up at once.
const std::vector<int> d4 = {0x11, 0x22, 0x33, 0x44};

// Offsets in the table are file address minus from. IntelCutAtBase puts d4 at 0xFE with from
// 0x100, so two bytes fall away and 33 44 lands at 0. IntelSegment has segment 0x1000, which is
// 0x10000, plus 0x10, giving offset 0x10 and size 0x14. IntelAcross64K starts at 0xFFFE - 0xFFF0 =
// 0xE and runs on to size 0x12 instead of wrapping at 64K. IntelLinear starts at 0x10002, so
// offsets 0 and 1 hold the fill value FF.
std::vector<Case> Cases()
{
    using namespace qv::formats;
    // Has no line end, so the file may stop right after the last digit; cases that go on after the
    // end record add their own CR LF.
    std::string ieof = ":00000001FF";
    // The digits are valid hex, so the bad-character check has nothing to object to and the
    // expected error is the one for the length.
    std::string tooLongLine = ":" + std::string(1100, '0') + "\r\n";
    // clang-format off
    return {
        // Intel HEX: loads.
        {"IntelPlain", ReadIntelHex, Ih(4, 0, {0, 0}) + Ih(0, 0, d4) + ieof, 0, 1, nullptr, 0, d4, 4},
        {"IntelBase", ReadIntelHex, Ih(0, 0x100, d4) + ieof, 0x100, 1, nullptr, 0, d4, 4},
        {"IntelBelowBaseSkipped", ReadIntelHex, Ih(0, 0x80, std::vector<int>(0x20, 1)) + ieof, 0x100, 1, nullptr, 0, {}, 0},
        {"IntelCutAtBase", ReadIntelHex, Ih(0, 0xFE, d4) + ieof, 0x100, 1, nullptr, 0, {0x33, 0x44}, 2},
        {"IntelSegment", ReadIntelHex, Ih(2, 0, {0x10, 0x00}) + Ih(0, 0x10, d4) + ieof, 0x10000, 1, nullptr, 0x10, d4, 0x14},
        {"IntelLinear", ReadIntelHex, Ih(4, 0, {0x00, 0x01}) + Ih(0, 2, d4) + ieof, 0x10000, 1, nullptr, 0, {0xFF, 0xFF, 0x11}, 6},
        {"IntelAcross64K", ReadIntelHex, Ih(0, 0xFFFE, d4) + ieof, 0xFFF0, 1, nullptr, 0xE, d4, 0x12},
        {"IntelLowerCaseAndBlankLine", ReadIntelHex, "\r\n:04000000aabbccddee\r\n\r\n" + ieof, 0, 1, nullptr, 0, {0xAA, 0xBB, 0xCC, 0xDD}, 4},
        {"IntelNoEndRecord", ReadIntelHex, Ih(0, 0, d4), 0, 1, nullptr, 0, d4, 4},
        {"IntelStartSegment", ReadIntelHex, Ih(3, 0, d4) + Ih(0, 0, d4), 0, 1, " record = 3", 0, d4, 4},
        {"IntelDigitLine", ReadIntelHex, Ih(0, 0, d4) + "0123\r\n" + ieof, 0, 1, "0123", 0, d4, 4},
        {"IntelDataAfterEnd", ReadIntelHex, Ih(0, 0, d4) + ieof + "\r\n" + Ih(0, 0x10, d4), 0, 1, nullptr, 0, d4, 4},
        {"IntelRecordsAfterEndAreCounted", ReadIntelHex, Ih(0, 0, d4) + ieof + "\r\n" + Ih(4, 0, {0, 1}) + "\r\n0123\r\n" + Ih(0, 0x10, d4) + ieof,
         0, 1, "Records after the end record were not read: 3 line(s) !", 0, d4, 4},
        // Intel HEX: refused.
        {"IntelDigitTooMany", ReadIntelHex, ":0400000011223344AA0\r\n", 0, 0, "Record length error !", 0, {}, 0},
        {"IntelChecksum", ReadIntelHex, Ih(0, 0, d4, 1), 0, 0, "Record checksum error !", 0, {}, 0},
        {"IntelLetterG", ReadIntelHex, ":04000000112233G4AA\r\n", 0, 0, "Unexpected code reached !", 0, {}, 0},
        {"IntelShortSegment", ReadIntelHex, Ih(2, 0, {0x10}), 0, 0, "Record length error !", 0, {}, 0},
        {"IntelShortLinear", ReadIntelHex, Ih(4, 0, {}), 0, 0, "Record length error !", 0, {}, 0},
        {"IntelChecksumPlace", ReadIntelHex, Ih(0, 0, d4) + "\r\n" + Ih(0, 0x10, d4, 1), 0, 0,
         "  at line 3, record address 10h", 0, d4, 4},
        {"IntelChecksumPlaceLf", ReadIntelHex, ":0400000011223344 52\n\n:0400100011223344AA\n", 0, 0,
         "  at line 3, record address 10h", 0, d4, 4},
        {"IntelOtherLine", ReadIntelHex, Ih(0, 0, d4) + "hello\r\n" + ieof, 0, 0, "Record checksum error !", 0, d4, 4},
        {"IntelBeyondBufferLeftOut", ReadIntelHex,
         Ih(0, 0, d4) + Ih(4, 0, {0x02, 0x00}) + Ih(0, 0, d4) + Ih(4, 0, {0, 0}) + Ih(0, 8, d4) + ieof, 0, 1,
         "Records beyond the buffer end left out: 4 bytes !", 8, d4, 16u << 20},
        {"IntelNoRecord", ReadIntelHex, "", 0, 0, "Unexpected end of file reached !", 0, {}, 0},
        {"IntelLongLine", ReadIntelHex, Ih(0, 0, d4) + tooLongLine, 0, 0, "Record length error !", 0, d4, 4},
        {"IntelFFByteInLine", ReadIntelHex, Ih(0, 0, d4) + "\xFF" + Ih(0, 4, d4) + ieof, 0, 1, nullptr, 4, d4, 8},

        // Motorola S: loads.
        {"SAllTypes", ReadMotorolaS, Sr(0, 0, {0x41}) + Sr(1, 0, d4) + Sr(2, 4, d4) + Sr(3, 8, d4) + Sr(5, 3, {}) + Sr(9, 0, {}),
         0, 1, nullptr, 8, d4, 12},
        {"SNoEndRecord", ReadMotorolaS, "junk\r\n" + Sr(1, 2, d4), 0, 1, nullptr, 0, {0xFF, 0xFF, 0x11}, 6},
        {"SEndStops", ReadMotorolaS, Sr(1, 0, d4) + Sr(9, 0, {}) + Sr(1, 4, d4), 0, 1, nullptr, 0, d4, 4},
        {"SRecordsAfterEndAreCounted", ReadMotorolaS, Sr(1, 0, d4) + Sr(9, 0, {}) + "note\r\n" + Sr(1, 4, d4) + Sr(9, 0, {}),
         0, 1, "Records after the end record were not read: 2 line(s) !", 0, d4, 4},
        {"SBase", ReadMotorolaS, Sr(3, 0x8000000, d4) + Sr(7, 0, {}), 0x8000000, 1, nullptr, 0, d4, 4},
        {"SCutAtBase", ReadMotorolaS, Sr(1, 0xFF, d4), 0x100, 1, nullptr, 0, {0x22, 0x33, 0x44}, 3},
        // Motorola S: refused.
        {"SLength", ReadMotorolaS, "S10700001122334400D\r\n", 0, 0, "Record length error !", 0, {}, 0},
        {"SChecksum", ReadMotorolaS, Sr(1, 0, d4, 1), 0, 0, "Record checksum error !", 0, {}, 0},
        {"SChecksumPlace", ReadMotorolaS, Sr(1, 0, d4) + Sr(2, 0x12345, d4, 1), 0, 0,
         "  at line 2, record address 12345h", 0, d4, 4},
        {"SLetterG", ReadMotorolaS, "S107000011223G4455\r\n", 0, 0, "Unexpected code reached !", 0, {}, 0},
        {"SNoRecord", ReadMotorolaS, "hello\r\n", 0, 0, "No Motorola S record found !", 0, {}, 0},
        {"SBeyondBufferLeftOut", ReadMotorolaS, Sr(1, 0, d4) + Sr(3, 0x40000000, d4) + Sr(1, 8, d4), 0, 1,
         "Records beyond the buffer end left out: 4 bytes !", 8, d4, 16u << 20},
        {"SCountBelowAddress", ReadMotorolaS, "S2020000FD\r\n", 0, 0, "Record length error !", 0, {}, 0},

        // HP64000ABS: loads.
        {"HpPlain", ReadHp64000Abs, HpHeader() + HpRecord(0, d4) + HpRecord(6, d4), 0, 1, nullptr, 4, {0xFF, 0xFF, 0x11}, 10},
        {"HpBase", ReadHp64000Abs, HpHeader() + HpRecord(0x10100, d4), 0x10100, 1, nullptr, 0, d4, 4},
        // HP64000ABS: refused.
        {"HpLength257", ReadHp64000Abs, HpHeader() + Be16(257) + std::string(258, '\0'), 0, 0, "Record length error !", 0, {}, 0},
        {"HpCountPastRecord", ReadHp64000Abs, HpHeader() + HpRecord(0, d4) + HpRecord(4, d4, 0, 1) + std::string(8, 'x'), 0, 0,
         "Record length error !", 0, d4, 4},
        {"HpBadCode", ReadHp64000Abs, HpHeader(6) + HpRecord(0, d4), 0, 0, "Unexpected code reached !", 0, {}, 0},
        {"HpShortHeader", ReadHp64000Abs, HpHeader().substr(0, 20), 0, 0, "Unexpected end of file reached !", 0, {}, 0},
        {"HpShortRecord", ReadHp64000Abs, HpHeader() + HpRecord(0, d4).substr(0, 9), 0, 0, "Unexpected end of file reached !", 0, {}, 0},
        {"HpBelowBase", ReadHp64000Abs, HpHeader() + HpRecord(0x100, d4) + HpRecord(0x10, d4) + HpRecord(0x104, d4), 0x100, 0,
         nullptr, 0, d4, 4},
        {"HpTooFar", ReadHp64000Abs, HpHeader() + HpRecord(0x40000000, d4), 0, 0, "Record address out of range !", 0, {}, 0},
        {"HpCountPastRecordPlace", ReadHp64000Abs, HpHeader() + HpRecord(0, d4) + HpRecord(4, d4, 0, 1) + std::string(8, 'x'), 0, 0,
         "  at record 2, file offset 28h, record address 4h", 0, d4, 4},

        // MOS Technology: loads.
        {"MosPlain", ReadMosHex, Mos(2, d4) + ";0000010001\r\n", 0, 1, nullptr, 0, {0xFF, 0xFF, 0x11}, 6},
        {"MosNoEndRecord", ReadMosHex, Mos(0, d4), 0, 1, nullptr, 0, d4, 4},
        // MOS Technology: refused.
        {"MosDigitMissing", ReadMosHex, ";0400001122334400A", 0, 0, "Record length error !", 0, {}, 0},
        {"MosChecksum", ReadMosHex, Mos(0, d4, 1), 0, 0, "Record checksum error !", 0, {}, 0},
        {"MosAfterEnd", ReadMosHex, Mos(0, d4) + ";0000010001\r\n" + Mos(4, d4), 0, 0, nullptr, 0, d4, 4},
        {"MosEmptyRecord", ReadMosHex, Mos(0, d4) + ";;rest\r\n", 0, 0, "rest", 0, d4, 4},
        {"MosLetterG", ReadMosHex, ";0400001G22334400AA", 0, 0, "Unexpected code reached !", 0, {}, 0},
        {"MosNoRecord", ReadMosHex, "0011", 0, 0, "Unexpected end of file reached !", 0, {}, 0},
        {"MosTooLong", ReadMosHex, Mos(0, d4) + ";" + std::string(600, '0') + "\r\n", 0, 0, "Record length error !", 0, d4, 4},
        {"MosChecksumPlace", ReadMosHex, Mos(0, d4) + Mos(0x10, d4, 1), 0, 0, "  at line 2, record address 10h", 0, d4, 4},

        // Tektronix hex: loads.
        {"TekPlain", ReadTekHex, Tek(2, d4) + "/0000000000\r\n", 0, 1, nullptr, 0, {0xFF, 0xFF, 0x11}, 6},
        {"TekToolEnd", ReadTekHex, Tek(0, d4) + "/00000000\r\n", 0, 1, nullptr, 0, d4, 4},
        // Tektronix hex: refused.
        {"TekHeaderChecksum", ReadTekHex, Tek(0, d4, 1), 0, 0, "Record checksum error !", 0, {}, 0},
        {"TekDataChecksum", ReadTekHex, Tek(0, d4, 0, 1), 0, 0, "Record checksum error !", 0, {}, 0},
        {"TekLength", ReadTekHex, "/0000040411223344\r\n", 0, 0, "Record length error !", 0, {}, 0},
        {"TekTooLong", ReadTekHex, "/00000404" + std::string(600, '0') + "\r\n", 0, 0, "Record length error !", 0, {}, 0},
        {"TekLowerCase", ReadTekHex, "/00000404aa2233440E\r\n", 0, 0, "Unexpected code reached !", 0, {}, 0},
        {"TekChecksumPlace", ReadTekHex, Tek(0, d4) + Tek(0x20, d4, 0, 1), 0, 0, "  at line 2, record address 20h", 0, d4, 4},

        // Straight hex: loads.
        {"StraightLines", ReadStraightHex, "11 22\r\n33\t44\n", 0, 1, nullptr, 0, d4, 4},
        {"StraightLastLineNoLf", ReadStraightHex, "1122\n3344", 0, 1, nullptr, 0, d4, 4},
        {"StraightLowerCase", ReadStraightHex, "aabb\n", 0, 1, nullptr, 0, {0xAA, 0xBB}, 2},
        // Straight hex: refused.
        {"StraightOdd", ReadStraightHex, "11223344\n123\n55\n", 0, 0, "Record length error !", 0, d4, 4},
        {"StraightBadChar", ReadStraightHex, "1122\n33x4\n", 0, 0, "Unexpected code reached !", 0, {0x11, 0x22}, 2},
        {"StraightLongLine", ReadStraightHex, "1122\n" + std::string(600, '0') + "\n", 0, 0, "Record length error !", 0, {0x11, 0x22}, 2},
        {"StraightBadCharPlace", ReadStraightHex, "1122\n\n33x4\n", 0, 0, "  at line 3, record address 2h", 0, {0x11, 0x22}, 2},

        // Microsoft BIN: loads.
        {"BinSigned", ReadMicrosoftBin, "B000FF\n" + Le32(0x100) + Le32(8) + BinRecord(0x100, d4) + BinRecord(0x104, d4) + BinEnd(),
         0x100, 1, nullptr, 4, d4, 8},
        {"BinUnsigned", ReadMicrosoftBin, Le32(0) + Le32(4) + BinRecord(0, d4) + BinEnd() + std::string(8, '\0'), 0, 1, nullptr, 0, d4, 4},
        // Microsoft BIN: refused.
        {"BinLengthMismatch", ReadMicrosoftBin, Le32(0x100) + Le32(9) + BinRecord(0x100, d4) + BinRecord(0x104, d4) + BinEnd(),
         0x100, 0, nullptr, 0, {}, 0},
        {"BinChecksum", ReadMicrosoftBin, Le32(0x100) + Le32(8) + BinRecord(0x100, d4) + BinRecord(0x104, d4, 1) + BinEnd(),
         0x100, 0, "Record checksum error !", 0, d4, 4},
        {"BinChecksumPlace", ReadMicrosoftBin, Le32(0x100) + Le32(8) + BinRecord(0x100, d4) + BinRecord(0x104, d4, 1) + BinEnd(),
         0x100, 0, "  at record 2, file offset 18h, record address 104h", 0, d4, 4},
        {"BinNoEnd", ReadMicrosoftBin, Le32(0x100) + Le32(8) + BinRecord(0x100, d4) + BinRecord(0x104, d4), 0x100, 0, nullptr, 0, {}, 0},
        {"BinShort", ReadMicrosoftBin, Le32(0) + Le32(0) + BinEnd(), 0, 0, nullptr, 0, {}, 0},
        {"BinBeyondBufferLeftOut", ReadMicrosoftBin, Le32(0) + Le32(0xF0000004) + BinRecord(0, d4) + BinRecord(0xF0000000, d4) + BinEnd(), 0, 1,
         "Records beyond the buffer end left out: 4 bytes !", 0, d4, 16u << 20},
    };
    // clang-format on
}

class ReaderTable : public ::testing::TestWithParam<Case> {};

TEST_P(ReaderTable, LoadsOrRefuses)
{
    const Case& c = GetParam();
    // Declared before the read so that the reader's messages are captured; the failure texts below
    // print them.
    qvtest::MessageRecorder rec;
    MemoryImage image;
    ReadOutcome r = ReadString(c.reader, c.content, image, c.from);
    EXPECT_EQ(r.ok, c.ok) << rec.AllText();
    if (c.message) {
        EXPECT_TRUE(rec.Logged(c.message)) << rec.AllText();
    }
    // A refusal that expects no message, such as HpBelowBase, must not log anything at level 3 or
    // above.
    if (!c.ok && !c.message) {
        for (const auto& l : rec.lines)
            EXPECT_LT(l.level, 3) << l.text;
    }
    if (c.imageSize) {
        EXPECT_EQ(image.bytes.size(), c.imageSize);
    }
    // Has to be an ASSERT: the loop below indexes the image and would run past the end of a short
    // one.
    ASSERT_GE(image.bytes.size(), c.at + c.bytes.size());
    for (size_t i = 0; i < c.bytes.size(); ++i)
        EXPECT_EQ(image.bytes[c.at + i], c.bytes[i]) << "offset " << c.at + i;
}

// The name function replaces the default numbering, so a failing row shows up by its case name.
INSTANTIATE_TEST_SUITE_P(Formats, ReaderTable, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

TEST(ReaderFrame, GapsTakeTheBlankValueAndExistingImageBytesStay)
{
    qvtest::MessageRecorder rec;
    // Both images start with two bytes of 5A and the record begins at 4, so offsets 2 and 3 are
    // the gap. The last argument of ReadString selects its fill: 1 gives FF, 0 gives 00.
    MemoryImage ones(2, 0x5A), zeros(2, 0x5A);
    std::string file = Ih(0, 4, d4) + ":00000001FF";
    ASSERT_EQ(ReadString(qv::formats::ReadIntelHex, file, ones, 0, 1).ok, 1);
    ASSERT_EQ(ReadString(qv::formats::ReadIntelHex, file, zeros, 0, 0).ok, 1);
    EXPECT_EQ(ones.bytes, (std::vector<uint8_t>{0x5A, 0x5A, 0xFF, 0xFF, 0x11, 0x22, 0x33, 0x44}));
    EXPECT_EQ(zeros.bytes, (std::vector<uint8_t>{0x5A, 0x5A, 0x00, 0x00, 0x11, 0x22, 0x33, 0x44}));
}

TEST(ReaderFrame, FileBaseIsSetByTheFirstDataRecordOnly)
{
    qvtest::MessageRecorder rec;
    MemoryImage a, b;
    EXPECT_EQ(ReadString(qv::formats::ReadIntelHex, Ih(0, 0x200, d4), a, 0x200).fileBase, 0x200u);
    // An end record alone places no data, so the base stays 0 even though 0x200 was asked for.
    EXPECT_EQ(ReadString(qv::formats::ReadIntelHex, ":00000001FF", b, 0x200).fileBase, 0u);
}

} // namespace

namespace {

// Input that is not a regular file is read in blocks rather than mapped.
TEST(ReaderInput, StreamsLoadLikeFiles)
{
    qvtest::MessageRecorder rec;
    std::string text;
    // 40000 records of 21 characters make 840000 characters of input. The address wraps after
    // 16384 records, so the later ones write the same bytes over the same 64K and the image ends
    // at 0x10000.
    for (int i = 0; i < 40000; ++i)
        text += Ih(0, (i * 4) & 0xFFFF, d4);
    // The MOS line comes after all the data, so the read fails only once the whole image has been
    // placed, and the size and content checks below still hold.
    text = Ih(4, 0, {0, 0}) + text + "\r\n" + Mos(0, d4) + ":00000001FF";
    // fmemopen gives a stream without a file behind it. It reads straight from the string's
    // storage, so the string must not change until fclose.
    std::FILE* f = fmemopen(text.data(), text.size(), "rb");
    ASSERT_NE(f, nullptr);
    MemoryImage image;
    qv::formats::ReadParams p;
    uint64_t base = 0;
    EXPECT_EQ(qv::formats::ReadIntelHex(f, image, p, base), 0); // the MOS line is no Intel line
    std::fclose(f);
    ASSERT_EQ(image.bytes.size(), 0x10000u);
    // A record starts at every fourth offset with 0x11. ASSERT stops at the first mismatch rather
    // than reporting up to 16384 of them.
    for (size_t i = 0; i < image.bytes.size(); i += 4)
        ASSERT_EQ(image.bytes[i], 0x11);
    EXPECT_TRUE(rec.Logged("Record checksum error !"));

    // Both records are well formed; the 700 spaces between them alone make the read fail.
    std::string mos = Mos(2, d4) + std::string(700, ' ') + ";0000010001";
    f = fmemopen(mos.data(), mos.size(), "rb");
    MemoryImage image2;
    EXPECT_EQ(qv::formats::ReadMosHex(f, image2, p, base), 0); // over 515 characters before ';'
    std::fclose(f);
}

TEST(ReaderInput, ControlCharactersInsideARecordAreDropped)
{
    qvtest::MessageRecorder rec;
    MemoryImage image;
    std::string line = Ih(0, 0, {1, 2, 3, 4, 5, 6, 7, 8});
    // Position 12 lies between the two digits of the second data byte: the colon is 0, the header
    // digits are 1 to 8, the first byte is 9 and 10. The reader has to join the digits 0 and 2
    // again across the dropped characters.
    line.insert(12, "\x13\t");
    ASSERT_EQ(ReadString(qv::formats::ReadIntelHex, line, image).ok, 1) << rec.AllText();
    EXPECT_EQ(image.bytes, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

} // namespace

namespace {

// About 3 MiB of records of each reader's format (16-bit formats wrap their addresses).
struct LongFile {
    const char* name;
    Reader reader;
    // A plain function pointer, so the lambdas in LongFiles cannot capture anything; they reach
    // d32 because it has namespace scope.
    std::string (*record)(uint32_t address);
    // Text in front of the first record, empty for formats that need none.
    std::string head;
};

const std::vector<int> d32(32, 0x5A);

std::vector<LongFile> LongFiles()
{
    using namespace qv::formats;
    // None of the files has an end record, so the reader goes on to the end of the text. Addresses
    // step by 32, and the last one below 64K is 0xFFE0, so no record of the 16-bit formats crosses
    // the border; after it they start again at 0.
    return {
        {"Intel", ReadIntelHex, [](uint32_t a) { return Ih(0, static_cast<int>(a & 0xFFFF), d32); }, ""},
        {"Motorola", ReadMotorolaS, [](uint32_t a) { return Sr(3, a, d32); }, ""},
        {"Mos", ReadMosHex, [](uint32_t a) { return Mos(static_cast<int>(a & 0xFFE0), d32); }, ""},
        {"Tek", ReadTekHex, [](uint32_t a) { return Tek(static_cast<int>(a & 0xFFE0), d32); }, ""},
        {"Straight", ReadStraightHex, [](uint32_t) { return Hex(d32) + "\n"; }, ""},
        {"Hp", ReadHp64000Abs, [](uint32_t a) { return HpRecord(a, d32); }, HpHeader()},
    };
}

// Reads take a progress step per megabyte of input; Cancel stops the reader at the next
// step as a failure without an error of its own, keeping the records placed before it.
TEST(ReaderProgress, StepsAlongAndStopsOnCancel)
{
    for (const LongFile& f : LongFiles()) {
        std::string text = f.head;
        // The loop stops at the first record that reaches 3 MiB, so each text is over that size by
        // less than one record.
        for (uint32_t a = 0; text.size() < (3u << 20); a += 32)
            text += f.record(a);
        {
            // The inner block ends this recorder and progress before the cancelled run makes its
            // own, so that run starts with no messages and a step count of 0.
            qvtest::MessageRecorder rec;
            qvtest::StoppingProgress progress;
            ShowProgressMessage("load", 0);
            MemoryImage image;
            EXPECT_EQ(ReadString(f.reader, text, image).ok, 1) << f.name << rec.AllText();
            EXPECT_GE(progress.steps, 2) << f.name;
            EXPECT_LE(progress.advanced, static_cast<int64_t>(text.size())) << f.name;
            // Steps come per megabyte, so up to 1 << 20 bytes at the end may never be reported;
            // the check allows 600 more on top.
            EXPECT_GE(progress.advanced, static_cast<int64_t>(text.size()) - (1 << 20) - 600) << f.name;
        }
        qvtest::MessageRecorder rec;
        // Cancels at the first step. The count must still be 1 afterwards, which shows that the
        // reader took no further step.
        qvtest::StoppingProgress progress(1);
        ShowProgressMessage("load", 0);
        MemoryImage image;
        EXPECT_EQ(ReadString(f.reader, text, image).ok, 0) << f.name;
        EXPECT_EQ(progress.steps, 1) << f.name;
        EXPECT_TRUE(rec.lines.empty() || rec.lines.back().level < 3) << f.name << rec.AllText();
        // The files begin at address 0, so the first 32-byte record has to be there; the ASSERT
        // also guards the index below.
        ASSERT_GE(image.bytes.size(), 32u) << f.name;
        EXPECT_EQ(image.bytes[0], 0x5A) << f.name;
        // Only these three images keep growing with the input. The others wrap at 64K, so their
        // size does not tell how much was read.
        if (f.reader == qv::formats::ReadMotorolaS || f.reader == qv::formats::ReadStraightHex
            || f.reader == qv::formats::ReadHp64000Abs) {
            EXPECT_LT(image.bytes.size(), text.size() / 2) << f.name; // the rest was never read
        }
    }
}

} // namespace
