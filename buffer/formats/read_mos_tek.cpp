// MOS Technology and Tektronix hex readers: records between lead characters, 16-bit
// addresses used as image offsets.
#include "buffer/formats/format_support.h"

#include "core/messages.h"

#include <string>

namespace qv::formats {
namespace {

constexpr size_t RecordLimit = 515;

using Parser = int (*)(const char*, size_t, RecordInfo&);

int ReadLeadRecords(std::FILE* in, ImageSink& image, const ReadParams& params, char lead, Parser parse)
{
    TextInput input(in);
    ImagePlacer placer(image, params.blankIsOnes);
    if (!input.SkipTo(lead, RecordLimit + 2)) {
        LogMessage(LOG_Warning, input.Peek() < 0 ? "Unexpected end of file reached !" : "Unexpected code reached !");
        return 0;
    }
    input.Peek();
    TextInput::Piece skip;
    const char stops[2] = {lead, 0};
    input.Next(stops, 1, skip); // the first lead character
    bool ended = false;
    RecordInfo rec;
    TextInput::Piece piece;
    for (;;) {
        if (!input.Next(stops, RecordLimit, piece))
            return InputFailed(input) ? 0 : 1;
        if (piece.length == 0 && !piece.tooLong) {
            if (piece.stop < 0)
                return InputFailed(input) ? 0 : 1;
            // An empty record: show what follows on its line.
            TextInput::Piece rest;
            input.Next("\r\n", 511, rest);
            LogText(LOG_Warning, std::string(rest.text ? rest.text : "", rest.length));
            return 0;
        }
        if (piece.tooLong) {
            // The first characters taken cannot hold the whole record.
            LogMessage(LOG_Warning, "Record length error !");
            LogLinePlace(input);
            return 0;
        }
        if (!parse(piece.text, piece.length, rec)) {
            LogRecordError(rec);
            LogRecordPlace(input, rec);
            return 0;
        }
        if (rec.count > 0) {
            if (!placer.Put(rec.address, rec.data, rec.count))
                return 0;
        } else {
            ended = true;
        }
        if (piece.stop < 0)
            return InputFailed(input) ? 0 : 1;
        if (ended)
            return 0; // a record after the end record
    }
}

} // namespace

int ReadMosHex(std::FILE* in, ImageSink& image, const ReadParams& params, uint64_t& fileBase)
{
    fileBase = 0;
    StartReadProgress(in, "Convert MOS Technology Hex file ...");
    return ReadLeadRecords(in, image, params, ';', ParseMosRecord);
}

int ReadTekHex(std::FILE* in, ImageSink& image, const ReadParams& params, uint64_t& fileBase)
{
    fileBase = 0;
    StartReadProgress(in, "Convert Tekronic Hex file ...");
    return ReadLeadRecords(in, image, params, '/', ParseTekRecord);
}

} // namespace qv::formats
