// Straight hex reader: digit pairs, no addresses, appended to the image from offset 0.
#include "buffer/formats/format_support.h"

#include "core/messages.h"

namespace qv::formats {

int ReadStraightHex(std::FILE* in, ImageSink& image, const ReadParams& params, uint64_t& fileBase)
{
    fileBase = 0;
    StartReadProgress(in, "Convert ASCII HEX file ...");
    TextInput input(in);
    ImagePlacer placer(image, params.blankIsOnes);
    uint64_t offset = 0;
    uint8_t bytes[256];
    TextInput::Piece line;
    while (input.Next("\n", 511, line)) {
        if (line.tooLong) {
            LogMessage(LOG_Warning, "Record length error !");
            LogLinePlace(input, offset);
            return 0;
        }
        uint8_t digits[512];
        DigitRun run = ReadDigits(line.text, line.length, DigitFolded.v, digits, sizeof digits);
        if (run.bad) {
            LogMessage(LOG_Warning, "Unexpected code reached !");
            LogLinePlace(input, offset);
            return 0;
        }
        if (run.count % 2 != 0) {
            LogMessage(LOG_Warning, "Record length error !");
            LogLinePlace(input, offset);
            return 0;
        }
        size_t n = run.count / 2;
        for (size_t i = 0; i < n; ++i)
            bytes[i] = static_cast<uint8_t>(digits[2 * i] << 4 | digits[2 * i + 1]);
        if (!placer.Put(offset, bytes, n))
            return 0;
        offset += n;
        if (line.stop < 0)
            break;
    }
    return InputFailed(input) ? 0 : 1;
}

} // namespace qv::formats
