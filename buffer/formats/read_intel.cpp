// Intel HEX reader.
#include "buffer/formats/format_support.h"

#include "core/messages.h"

#include <string>

namespace qv::formats {
namespace {

// Turns colon records into image bytes, line by line. ParseIntelRecord checks a line and
// RecordInfo carries the result to the switch: data goes to the placer, types 02 and 04 move the
// base for the data after them, and type 01 ends the load. Lines that do not start with a colon go
// to NoteOtherLine, which logs them or stops the load. The order of lines matters, since the bases
// stay set between records.
constexpr size_t LineLimit = 1024;

// A line that is no record: empty or only digits and ':' characters is logged, else refused.
int NoteOtherLine(const char* text, size_t length)
{
    std::string clean;
    clean.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (IsCleaned(c))
            continue;
        if (c != ':' && DigitFolded.v[c] > 15) {
            LogMessage(LOG_Warning, "Record checksum error !");
            return 0;
        }
        clean.push_back(static_cast<char>(c));
    }
    LogMessage(LOG_Info, "%s", clean.c_str());
    return 1;
}

// True when the cleaned line starts with ':'.
bool IsIntelLine(const char* text, size_t length)
{
    size_t lead = 0;
    while (lead < length && IsCleaned(static_cast<unsigned char>(text[lead])))
        ++lead;
    return lead < length && text[lead] == ':';
}

} // namespace

int ReadIntelHex(std::FILE* in, ImageSink& image, const ReadParams& params, uint64_t& fileBase)
{
    fileBase = 0;
    StartReadProgress(in, "Convert Intel HEX file ...");
    TextInput input(in);
    ImagePlacer placer(image, params.blankIsOnes);
    if (!input.SkipTo(':', LineLimit + 1)) {
        LogMessage(LOG_Warning, input.Peek() < 0 ? "Unexpected end of file reached !" : "Unexpected code reached !");
        return 0;
    }
    uint32_t segmentBase = 0, linearBase = 0;
    RecordInfo rec;
    TextInput::Piece line;
    while (input.Next("\r\n", LineLimit, line, true)) {
        if (!IsIntelLine(line.text, line.length)) {
            if (line.tooLong) {
                LogMessage(LOG_Warning, "Record length error !");
                LogLinePlace(input);
                return 0;
            }
            if (!NoteOtherLine(line.text, line.length)) {
                LogLinePlace(input);
                return 0;
            }
            continue;
        }
        if (line.tooLong) {
            LogMessage(LOG_Warning, "Record length error !");
            LogLinePlace(input);
            return 0;
        }
        if (!ParseIntelRecord(line.text, line.length, rec)) {
            LogRecordError(rec);
            LogRecordPlace(input, rec);
            return 0;
        }
        switch (rec.type) {
        case 0x00: {
            fileBase = params.fromFileAddress;
            uint32_t address = segmentBase + static_cast<uint32_t>(rec.address) + linearBase;
            ImagePlacer::Result r = placer.PutBased(fileBase, address, rec.data, rec.count);
            if (r == ImagePlacer::Failed)
                return 0;
            break;
        }
        case 0x01: return InputFailed(input) ? 0 : NoteRecordsAfterEnd(input, LineLimit, IsIntelLine);
        case 0x02:
        case 0x04: {
            if (rec.count < 2) {
                LogMessage(LOG_Warning, "Record length error !");
                LogRecordPlace(input, rec);
                return 0;
            }
            uint32_t value = GetBe16(rec.data);
            if (rec.type == 0x02)
                segmentBase = value * 16;
            else
                linearBase = value << 16;
            break;
        }
        default: LogMessage(LOG_Warning, " record = %d", static_cast<int>(rec.type)); break;
        }
    }
    return InputFailed(input) ? 0 : 1;
}

} // namespace qv::formats
