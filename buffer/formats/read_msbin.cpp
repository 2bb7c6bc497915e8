// Microsoft BIN image reader.
#include "buffer/formats/format_support.h"

#include "core/messages.h"
#include "devlib/le_bytes.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace qv::formats {
namespace {

// Loads an image in two passes over the same records. The first reads only the 12-byte record
// headers and proves that the records fit the file, finish with an end record and reach the length
// given at the start. Only then does the second pass create the placer, sum each record and place
// it. A file with a wrong structure is thus refused before the image is touched.
bool SeekTo(std::FILE* in, uint64_t offset) { return fseeko(in, static_cast<off_t>(offset), SEEK_SET) == 0; }

} // namespace

int ReadMicrosoftBin(std::FILE* in, ImageSink& image, const ReadParams& params, uint64_t& fileBase)
{
    fileBase = 0;
    StartReadProgress(in, "Convert Microsoft BIN file ...");
    struct stat st {};
    if (fstat(fileno(in), &st) != 0 || st.st_size < 32)
        return 0;
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    uint8_t head[15];
    if (!SeekTo(in, 0) || std::fread(head, 1, sizeof head, in) != sizeof head)
        return 0;
    uint64_t pos = std::memcmp(head, "B000FF\n", 7) == 0 ? 7 : 0;
    const uint32_t imageStart = GetLe32(head + pos);
    const uint32_t imageLength = GetLe32(head + pos + 4);
    pos += 8;
    const uint64_t firstRecord = pos;

    // First pass: the records must fit the file and add up to the image length.
    uint64_t highest = 0;
    bool ended = false;
    uint8_t rh[12];
    while (size - pos > 11) {
        if (!SeekTo(in, pos) || std::fread(rh, 1, 12, in) != 12)
            return 0;
        uint32_t address = GetLe32(rh), length = GetLe32(rh + 4), checksum = GetLe32(rh + 8);
        if (address == 0 && checksum == 0) {
            ended = true;
            break;
        }
        if (length > size - pos - 12)
            return 0;
        highest = std::max<uint64_t>(highest, static_cast<uint64_t>(address) + length);
        pos += 12 + static_cast<uint64_t>(length);
    }
    if (!ended || highest < imageStart || highest - imageStart != imageLength)
        return 0;

    // Second pass: check each record's sum, then place it.
    ImagePlacer placer(image, params.blankIsOnes);
    std::vector<uint8_t> work(0x10000);
    pos = firstRecord;
    ProgressTicker ticker(pos);
    for (uint64_t number = 1;; ++number) {
        if (!ticker.At(pos))
            return 0; // stopped by the user
        if (!SeekTo(in, pos) || std::fread(rh, 1, 12, in) != 12)
            return 0;
        uint32_t address = GetLe32(rh), length = GetLe32(rh + 4), checksum = GetLe32(rh + 8);
        if (address == 0 && checksum == 0)
            return 1;
        uint32_t sum = 0;
        for (uint64_t done = 0; done < length;) {
            size_t n = static_cast<size_t>(std::min<uint64_t>(work.size(), length - done));
            if (std::fread(work.data(), 1, n, in) != n)
                return 0;
            for (size_t i = 0; i < n; ++i)
                sum += work[i];
            done += n;
        }
        if (sum != checksum) {
            LogMessage(LOG_Warning, "Record checksum error !");
            LogRecordAt(number, pos, address);
            return 0;
        }
        fileBase = params.fromFileAddress;
        if (!SeekTo(in, pos + 12))
            return 0;
        uint64_t recordAddress = address;
        for (uint64_t done = 0; done < length;) {
            size_t n = static_cast<size_t>(std::min<uint64_t>(work.size(), length - done));
            if (std::fread(work.data(), 1, n, in) != n)
                return 0;
            ImagePlacer::Result r = placer.PutBased(fileBase, recordAddress + done, work.data(), n);
            if (r == ImagePlacer::Failed)
                return 0;
            done += n;
            if (!ticker.At(pos + 12 + done))
                return 0;
        }
        pos += 12 + static_cast<uint64_t>(length);
    }
}

} // namespace qv::formats
