// Format detection from the first record of a file.
#include "buffer/formats/format_support.h"

#include <cstring>

namespace {

constexpr size_t Window = 2048;

// The text from `from` up to the next `c` (or the end of what was read, at most `limit`).
size_t TextTo(const char* text, size_t length, size_t from, char c, size_t limit)
{
    size_t end = from;
    while (end < length && end - from < limit && text[end] != c)
        ++end;
    return end - from;
}

} // namespace

int DetectFileFormat(const char* path)
{
    std::FILE* f = std::fopen(path, "rb");
    if (!f)
        return FormatBinary;
    char text[Window];
    size_t length = std::fread(text, 1, sizeof text, f);
    std::fclose(f);
    if (length == 0)
        return FormatBinary;
    RecordInfo info;
    switch (text[0]) {
    case '/': return ParseTekRecord(text + 1, TextTo(text, length, 1, '/', 515), info) ? FormatTekHex : FormatBinary;
    case ':': {
        // The line up to the next record must hold nothing but digits.
        size_t n = TextTo(text, length, 1, ':', 1025);
        qv::formats::DigitRun run = qv::formats::ReadDigits(text + 1, n, qv::formats::DigitFolded.v, nullptr, 0);
        return !run.bad && run.count > 0 ? FormatIntelHex : FormatBinary;
    }
    case ';': return ParseMosRecord(text + 1, TextTo(text, length, 1, ';', 515), info) ? FormatMosHex : FormatBinary;
    case 'S': return ParseSRecord(text, 1 + TextTo(text, length, 1, 'S', 515), info) ? FormatMotorolaS : FormatBinary;
    default: break;
    }
    const uint8_t* b = reinterpret_cast<const uint8_t*>(text);
    if (length >= 30 && b[19] == 7 && b[18] == 0 && b[28] == 0)
        return FormatHp64000Abs;
    return FormatBinary;
}
