// HP64000ABS reader.
#include "buffer/formats/format_support.h"

#include "core/messages.h"

#include <cstring>
#include <string>

namespace qv::formats {
int ReadHp64000Abs(std::FILE* in, ImageSink& image, const ReadParams& params, uint64_t& fileBase)
{
    fileBase = 0;
    StartReadProgress(in, "Convert HP6400ABS file ...");
    uint8_t header[28];
    if (std::fread(header, 1, sizeof header, in) != sizeof header) {
        LogMessage(LOG_Warning, "Unexpected end of file reached !");
        return 0;
    }
    if (header[19] != 7 || header[18] != 0) {
        LogMessage(LOG_Warning, "Unexpected code reached !");
        return 0;
    }
    size_t nameLength = 0;
    while (nameLength < 18 && header[nameLength] != 0)
        ++nameLength;
    LogText(LOG_Info, std::string(reinterpret_cast<const char*>(header), nameLength));
    LogMessage(LOG_Info, "Data bus width   : %d", static_cast<int>(GetBe16(header + 20)));
    LogMessage(LOG_Info, "Data width base  : %d", static_cast<int>(GetBe16(header + 22)));
    LogMessage(LOG_Info, "Transfer address : %lxh",
               static_cast<unsigned long>(GetBe16(header + 26) << 16 | GetBe16(header + 24)));

    ImagePlacer placer(image, params.blankIsOnes);
    uint8_t record[513];
    uint64_t offset = sizeof header;
    ProgressTicker ticker(offset);
    for (uint64_t number = 1;; ++number) {
        if (!ticker.At(offset))
            return 0; // stopped by the user
        uint8_t lengthWord[2];
        if (std::fread(lengthWord, 1, 2, in) < 2)
            break; // end of the file
        uint32_t l = GetBe16(lengthWord);
        if (l > 256 || l < 5) {
            LogMessage(LOG_Warning, "Record length error !");
            LogRecordAt(number, offset);
            return 0;
        }
        if (std::fread(record, 1, l + 1, in) != l + 1) {
            LogMessage(LOG_Warning, "Unexpected end of file reached !");
            LogRecordAt(number, offset);
            return 0;
        }
        uint32_t n = GetBe16(record);
        uint64_t address = static_cast<uint64_t>(GetBe16(record + 4)) << 16 | GetBe16(record + 2);
        if (n > l - 5) { // the data would lie past the record
            LogMessage(LOG_Warning, "Record length error !");
            LogRecordAt(number, offset, address);
            return 0;
        }
        fileBase = params.fromFileAddress;
        if (address >= fileBase && address - fileBase > placer.End() && address - fileBase > FarLimit) {
            LogMessage(LOG_Warning, "Record address out of range !");
            LogRecordAt(number, offset, address);
            return 0;
        }
        offset += 2 + l + 1;
        ImagePlacer::Result r = placer.PutBased(fileBase, address, record + 6, n);
        if (r != ImagePlacer::Placed)
            return 0;
    }
    if (std::ferror(in)) {
        LogMessage(LOG_Warning, "Unexpected end of file reached !");
        return 0;
    }
    return 1;
}

} // namespace qv::formats
