// Motorola S reader.
#include "buffer/formats/format_support.h"

#include "core/messages.h"

namespace qv::formats {
namespace {

// Loads S records line by line: IsSLine picks the lines, ParseSRecord checks them, and the data of
// types 1 to 3 is placed in the image. Other lines are skipped, a type from 7 up ends the load,
// and a bad record stops it. The end record is optional, but input without a single S line is
// refused.
constexpr size_t LineLimit = 516;

// True when the cleaned line starts with 'S' and a digit.
bool IsSLine(const char* text, size_t length)
{
    size_t i = 0;
    while (i < length && IsCleaned(static_cast<unsigned char>(text[i])))
        ++i;
    if (i == length || text[i] != 'S')
        return false;
    ++i;
    while (i < length && IsCleaned(static_cast<unsigned char>(text[i])))
        ++i;
    return i < length && text[i] >= '0' && text[i] <= '9';
}

} // namespace

int ReadMotorolaS(std::FILE* in, ImageSink& image, const ReadParams& params, uint64_t& fileBase)
{
    fileBase = 0;
    StartReadProgress(in, "Convert Motorola S file ...");
    TextInput input(in);
    ImagePlacer placer(image, params.blankIsOnes);
    RecordInfo rec;
    TextInput::Piece line;
    bool seenRecord = false;
    while (input.Next("\r\n", LineLimit, line, true)) {
        if (!IsSLine(line.text, line.length))
            continue;
        seenRecord = true;
        if (line.tooLong) {
            LogMessage(LOG_Warning, "Record length error !");
            LogLinePlace(input);
            return 0;
        }
        if (!ParseSRecord(line.text, line.length, rec)) {
            LogRecordError(rec);
            LogRecordPlace(input, rec);
            return 0;
        }
        if (rec.type >= 1 && rec.type <= 3) {
            fileBase = params.fromFileAddress;
            ImagePlacer::Result r = placer.PutBased(fileBase, rec.address, rec.data, rec.count);
            if (r == ImagePlacer::Failed)
                return 0;
        } else if (rec.type >= 7) {
            return NoteRecordsAfterEnd(input, LineLimit, IsSLine);
        }
    }
    if (InputFailed(input))
        return 0;
    if (!seenRecord) {
        LogMessage(LOG_Warning, "No Motorola S record found !");
        return 0;
    }
    return 1;
}

} // namespace qv::formats
