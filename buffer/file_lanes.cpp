// FileIO steps that move bytes through the lanes: binary load and save, the file image,
// clearing and the lane work buffer.
#include "buffer/file_io.h"

#include "buffer/file_lane_math.h"

#include "core/messages.h"
#include "core/system_state.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Every stride (1, 2 or 4) divides a chunk, so each chunk starts at the same lane phase and the
// loops can begin again at lane.index. LoadImage divides it by the file stride and still needs
// whole buffer lanes, so a new value must stay a multiple of 16.
constexpr uint64_t kChunk = 0x400000;

// "%s (%Xh)" with the decimal text, or the high and low halves above 32 bits.
void ReportCount(int (*box)(const char*, ...), const char* low, const char* high, uint64_t value)
{
    std::string text = std::to_string(value);
    if (value > 0xFFFFFFFFull)
        box(high, text.c_str(), static_cast<unsigned>(value >> 32), static_cast<unsigned>(value));
    else
        box(low, text.c_str(), static_cast<unsigned>(value));
}

bool IsAddressFormat(uint16_t format) { return format == 1 || format == 2 || format == 4 || format == 7; }

// A work area of `bytes` (at most one chunk), left uninitialised.
std::unique_ptr<uint8_t[]> WorkChunk(uint64_t bytes)
{
    return std::unique_ptr<uint8_t[]>(new uint8_t[std::min(bytes, kChunk)]);
}

} // namespace

uint64_t ImageLaneGroups(const TBuffer& buffer, const FileIOParam& param)
{
    const LaneShape lane = LaneOf(param.toBufferMode);
    const uint64_t from = param.toBufferAddress;
    const uint64_t limit = from >= buffer.size ? 0 : std::min(buffer.size - from, param.bufferSize);
    // Counts the j with j * stride + index below limit. With limit 10 and the 2nd byte of 4 that
    // is (10 - 1 - 1) / 4 + 1 = 3, for bytes 1, 5 and 9. The comparison keeps the unsigned
    // subtraction from wrapping when the range ends before the first lane byte.
    return limit > lane.index ? (limit - lane.index - 1) / lane.stride + 1 : 0;
}

uint64_t ImageLoadSpan(uint64_t avail, LaneShape file, LaneShape lane, uint64_t bufferSize)
{
    const uint64_t g = file.stride, h = file.index, l = lane.stride, k = lane.index;
    const uint64_t fileLaneBytes = avail / g + (avail % g > h ? 1 : 0);
    // The proportional span can stop short of the last lane byte. With 9 file bytes, file lane 1st
    // of 2 and buffer lane 4th of 4, it gives 18 + 1 = 19, but the fifth lane byte goes to offset
    // 4 * 4 + 3, so the step below raises the span to 20.
    uint64_t span = avail * l / g + (avail % g > h ? 1 : 0);
    // Reach the buffer byte of the last file lane byte (both strides above 1).
    if (fileLaneBytes > 0)
        span = std::max(span, (fileLaneBytes - 1) * l + k + 1);
    return std::min(span, bufferSize);
}

void ReportSpanLimit(uint64_t to, uint64_t span)
{
    LogMessage(LOG_Error, "Buffer size %llXh exceeds the limit %llXh !",
               static_cast<unsigned long long>(to + std::min(span, ~to)),
               static_cast<unsigned long long>(TBuffer::kMaxSize));
}

void ReportLeftOut(uint64_t bytes)
{
    if (bytes > 0)
        LogMessage(LOG_Warning, "File bytes beyond the buffer end left out: %llu bytes !",
                   static_cast<unsigned long long>(bytes));
}

uint64_t FileIO::ImageSkip() const { return IsAddressFormat(param->fileFormat) ? 0 : param->fromFileAddress; }

int FileIO::LoadImage(std::FILE* in, int report)
{
    if (!ValidFileIOParam(*param) || !buffer->IsOpen())
        return 0;
    off_t start = ::ftello(in);
    off_t end = -1;
    if (start >= 0 && ::fseeko(in, 0, SEEK_END) == 0)
        end = ::ftello(in);
    if (end < start || ::fseeko(in, start, SEEK_SET) != 0) {
        LogMessage(LOG_Error, "File read error : %s !", param->path);
        return 0;
    }
    const uint64_t length = static_cast<uint64_t>(end - start);
    const uint64_t skip = param->fromFileAddress >= fileBase ? param->fromFileAddress - fileBase : 0;
    if (length < skip) {
        ReportCount(ShowError, "The file address must be less the file size (%s, %Xh) !",
                    "The file address must be less the file size (%s, %X%08Xh) !", length);
        return 0;
    }
    const uint64_t avail = std::min<uint64_t>(length - skip, 1ull << 60);
    if (::fseeko(in, start + static_cast<off_t>(skip), SEEK_SET) != 0)
        return 0;

    const LaneShape file = LaneOf(param->fromFileMode);
    const LaneShape lane = LaneOf(param->toBufferMode);
    const uint64_t g = file.stride, h = file.index, l = lane.stride, k = lane.index;
    uint64_t fileLaneBytes = avail / g + (avail % g > h ? 1 : 0);
    const uint64_t span = ImageLoadSpan(avail, file, lane, param->bufferSize);
    const uint64_t to = param->toBufferAddress;
    if (span > 0 && (to >= TBuffer::kMaxSize || span > TBuffer::kMaxSize - to)) {
        ReportSpanLimit(to, span);
        return 0;
    }
    if (to + span > buffer->size && !buffer->SetSize(to + span))
        return 0;

    int ok = 1;
    if (span > 0) {
        const uint64_t u = kChunk / g; // buffer bytes per chunk, a whole number of lanes
        ShowProgressMessage("Read a binary file to buffer", 0);
        SetProgressTotal(static_cast<int64_t>(span), static_cast<int>(u));
        // Uninitialised and no larger than the load: small loads touch little memory.
        const uint64_t fileBytes = std::min<uint64_t>(kChunk, fileLaneBytes * g);
        std::unique_ptr<uint8_t[]> fileData(new uint8_t[fileBytes]);
        std::unique_ptr<uint8_t[]> bufferData(g > 1 || l > 1 ? new uint8_t[std::min(u, span)] : nullptr);
        uint64_t n = to;
        uint64_t& laneLeft = fileLaneBytes;
        for (uint64_t left = span; left > 0 && ok;) {
            const uint64_t c = std::min(u, left);
            // Lane positions in the chunk that a file byte still fills.
            const uint64_t m = std::min(c > k ? (c - k - 1) / l + 1 : 0, laneLeft);
            laneLeft -= m;
            const uint64_t need = m > 0 ? (m - 1) * g + h + 1 : 0;
            const size_t got = std::fread(fileData.get(), 1, static_cast<size_t>(m * g), in);
            if (got < need) {
                LogMessage(LOG_Error, "File read error : %s !", param->path);
                ok = 0;
                break;
            }
            const uint8_t* out = fileData.get();
            if (l > 1) {
                if (buffer->Read(bufferData.get(), n, static_cast<uint32_t>(c)) != c) {
                    ok = 0;
                    break;
                }
                for (uint64_t j = 0; j < m; ++j)
                    bufferData[k + j * l] = fileData[j * g + h];
                out = bufferData.get();
            } else if (g > 1) {
                for (uint64_t j = 0; j < m; ++j)
                    bufferData[j] = fileData[j * g + h];
                out = bufferData.get();
            }
            if (buffer->Write(out, n, static_cast<uint32_t>(c), 0) != c)
                ok = 0;
            n += c;
            left -= c;
            if (!ProgressStep(static_cast<int64_t>(c)))
                ok = 0; // stopped by the user: the chunks before stay loaded
        }
        buffer->Flush();
    }
    if (!ok)
        return 0;
    ReportLeftOut(fileLaneBytes); // the lane bytes past the span
    if (report && param->fileFormat == 0)
        ReportCount(ShowInfo, "Read completed, %s (%Xh) bytes read !", "Read completed, %s (%X%08Xh) bytes read !",
                    span);
    return 1;
}

int FileIO::WriteBinary(std::FILE* out, int report)
{
    if (!ValidFileIOParam(*param) || !buffer->IsOpen())
        return 0;
    const uint64_t from = param->toBufferAddress;
    const uint64_t count = from >= buffer->size ? 0 : std::min(param->bufferSize, buffer->size - from);
    const LaneShape lane = LaneOf(param->toBufferMode);
    const off_t start = ::ftello(out);
    ShowProgressMessage("Write buffer to a binary file", 0);
    SetProgressTotal(static_cast<int64_t>(count), static_cast<int>(kChunk));
    std::unique_ptr<uint8_t[]> work = WorkChunk(count);
    int ok = start >= 0;
    for (uint64_t done = 0; done < count && ok;) {
        const uint32_t c = static_cast<uint32_t>(std::min(kChunk, count - done));
        if (buffer->Read(work.get(), from + done, c) != c) {
            ok = 0;
            break;
        }
        size_t n = c;
        if (lane.stride > 1) {
            n = 0;
            for (uint32_t i = lane.index; i < c; i += lane.stride)
                work[n++] = work[i];
        }
        if (std::fwrite(work.get(), 1, n, out) != n)
            ok = 0;
        done += c;
        if (!ProgressStep(static_cast<int64_t>(c)))
            ok = 0; // stopped by the user
    }
    if (std::fflush(out) != 0 || std::ferror(out))
        ok = 0;
    const off_t end = ::ftello(out);
    if (!ok || end < start)
        return 0;
    if (report)
        binaryWritten = static_cast<uint64_t>(end - start);
    return 1;
}

void FileIO::ReportBinaryWritten() const
{
    ReportCount(ShowInfo, "Write completed, %s (%Xh) bytes written !", "Write completed, %s (%X%08Xh) bytes written !",
                binaryWritten);
}

// Image layout: image offset ImageSkip() + j*g + i (0 <= i < g) holds buffer byte
// toBufferAddress + j*l + k, so loading the image back through the lanes from file
// address fromFileAddress reproduces the buffer wherever no record lands. Only the lane
// bytes a load may reach (bufferSize) are written; the prefix before ImageSkip() is a hole.
int FileIO::BuildFileImage()
{
    if (!ValidFileIOParam(*param) || !buffer->IsOpen())
        return 0;
    int fd = ::open(imagePath, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        LogMessage(LOG_Error, "Cannot not open file : %s !", imagePath);
        return 0;
    }
    const uint64_t skip = ImageSkip();
    const LaneShape file = LaneOf(param->fromFileMode);
    const LaneShape lane = LaneOf(param->toBufferMode);
    const uint64_t g = file.stride, l = lane.stride, k = lane.index;
    const uint64_t from = param->toBufferAddress;
    const uint64_t limit = from >= buffer->size ? 0 : std::min(buffer->size - from, param->bufferSize);
    const uint64_t groups = ImageLaneGroups(*buffer, *param);
    int ok = ::ftruncate(fd, static_cast<off_t>(skip)) == 0;
    const uint64_t perChunk = kChunk / std::max(g, l);
    std::unique_ptr<uint8_t[]> in = WorkChunk(groups * l), out = WorkChunk(groups * g);
    for (uint64_t j = 0; j < groups && ok;) {
        const uint64_t n = std::min(perChunk, groups - j);
        const uint64_t bytes = std::min(n * l, limit - j * l);
        if (buffer->Read(in.get(), from + j * l, static_cast<uint32_t>(bytes)) != bytes) {
            ok = 0;
            break;
        }
        for (uint64_t q = 0; q < n; ++q)
            std::memset(out.get() + q * g, in[q * l + k], g);
        ok = TBufferSegment::WriteFd(fd, out.get(), skip + j * g, n * g);
        j += n;
    }
    if (::close(fd) != 0)
        ok = 0;
    if (!ok)
        LogMessage(LOG_Error, "File write error : %s !", imagePath);
    return ok;
}

int FileIO::ClearBuffer(uint16_t mode)
{
    if (mode == ClearNone)
        return 1;
    if (mode >= kClearModeCount || !buffer->IsOpen())
        return 0;
    const uint8_t value = mode == ClearBlank ? (blankIsOnes ? 0xFF : 0x00) : mode == ClearZeros ? 0x00 : 0xFF;
    const uint64_t end = std::min(param->bufferSize, buffer->size);
    if (end == 0)
        return 1;
    // A width of 0 or below would give empty words: take one byte.
    const int width = dataWidth > 0 ? dataWidth : 8;
    const size_t wordBytes = static_cast<size_t>((width + 7) / 8);
    // Keeps the used bits of a word's last byte: width 12 gives 2 bytes and 0xFF >> 4 = 0x0F, so a
    // word of ones is stored as FF 0F.
    const uint8_t lastMask = width % 8 ? static_cast<uint8_t>(0xFF >> (8 - width % 8)) : 0xFF;
    // When the mask changes nothing (zeros, or a width of whole bytes), all bytes are equal and
    // one Fill does the work.
    if ((value & lastMask) == value) {
        BufferRange all{0, end - 1, value};
        return buffer->Fill(all);
    }
    // A whole number of words, so each write starts on a word boundary and the masked bytes stay
    // in place. Width 20 has 3-byte words and gives an area of 4194303 bytes.
    const size_t areaBytes = wordBytes * std::max<size_t>(1, kChunk / wordBytes);
    std::vector<uint8_t> area(areaBytes, value);
    for (size_t w = wordBytes - 1; w < areaBytes; w += wordBytes)
        area[w] = value & lastMask;
    int ok = 1;
    for (uint64_t at = 0; at < end && ok;) {
        const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(areaBytes, end - at));
        ok = buffer->Write(area.data(), at, n, 0) == n;
        at += n;
    }
    buffer->Flush();
    return ok;
}

int FileIO::MakeLaneBuffer(TBuffer*& laneBuffer, int& owned, uint64_t& count, uint64_t address, uint64_t& laneStart)
{
    laneBuffer = buffer;
    owned = 0;
    laneStart = 0;
    if (param->toBufferMode == LaneNormal || count == 0)
        return count != 0;
    if (param->toBufferMode >= kLaneModeCount) {
        laneBuffer = nullptr;
        return 0;
    }
    const LaneShape lane = LaneOf(param->toBufferMode);
    const uint64_t laneBytes = count > lane.index ? (count - lane.index - 1) / lane.stride + 1 : 0;
    std::string name =
        theSystemState.demoMode ? std::string("workBuf") : std::string(theSystemState.machineSerial) + "_work";
    auto* work = new TBuffer(count / lane.stride + 4, name.c_str(), buffer->segmentSize);
    int ok = work->IsOpen();
    std::unique_ptr<uint8_t[]> chunk = WorkChunk(ok ? count : 0);
    uint64_t written = 0;
    for (uint64_t done = 0; done < count && ok;) {
        const uint32_t c = static_cast<uint32_t>(std::min(kChunk, count - done));
        if (buffer->Read(chunk.get(), address + done, c) != c) {
            ok = 0;
            break;
        }
        uint32_t n = 0;
        for (uint32_t i = lane.index; i < c; i += lane.stride)
            chunk[n++] = chunk[i];
        ok = work->Write(chunk.get(), written, n, 0) == n;
        written += n;
        done += c;
    }
    if (!ok) {
        delete work;
        laneBuffer = nullptr;
        return 0;
    }
    work->Flush();
    laneBuffer = work;
    owned = 1;
    count = laneBytes;
    laneStart = address;
    return count != 0;
}
