// The file image of a text-format load, written through the lanes into the buffer.
#include "buffer/buffer_image_sink.h"

#include "buffer/file_lane_math.h"

#include "core/messages.h"

#include <algorithm>
#include <cstring>

BufferImageSink::BufferImageSink(TBuffer& buffer, const FileIOParam& param, uint64_t skip)
    : buffer_(buffer), to_(param.toBufferAddress), limit_(param.bufferSize), skip_(skip)
{
    const LaneShape file = LaneOf(param.fromFileMode);
    const LaneShape lane = LaneOf(param.toBufferMode);
    g_ = file.stride;
    h_ = file.index;
    l_ = lane.stride;
    k_ = lane.index;
    Reset(skip_ + ImageLaneGroups(buffer, param) * g_);
}

int BufferImageSink::Reach(uint64_t end)
{
    if (to_ + end > buffer_.size && !buffer_.SetSize(to_ + end))
        return 0;
    return 1;
}

namespace {

// File lane bytes j below this reach a buffer byte.
uint64_t LaneBytesInRoom(uint64_t limit, uint64_t to, uint64_t k, uint64_t l)
{
    uint64_t room = std::min(limit, to < TBuffer::kMaxSize ? TBuffer::kMaxSize - to : 0);
    return room > k ? (room - k - 1) / l + 1 : 0;
}

} // namespace

uint64_t BufferImageSink::Capacity()
{
    const uint64_t jEnd = LaneBytesInRoom(limit_, to_, k_, l_);
    return jEnd == 0 ? skip_ : skip_ + jEnd * g_ + h_;
}

int BufferImageSink::Place(uint64_t offset, const uint8_t* data, size_t count)
{
    // The image before skip is never loaded.
    if (offset + count <= skip_)
        return 1;
    if (offset < skip_) {
        const size_t cut = static_cast<size_t>(skip_ - offset);
        data += cut;
        count -= cut;
        offset = skip_;
    }
    const uint64_t p = offset - skip_;
    const uint64_t last = p + count - 1;
    if (last < h_)
        return 1;
    // File lane bytes j in [j0, j1) of this piece, cut where the buffer bytes end.
    const uint64_t j0 = p <= h_ ? 0 : (p - h_ + g_ - 1) / g_;
    const uint64_t jEnd = LaneBytesInRoom(limit_, to_, k_, l_);
    const uint64_t j1 = std::min((last - h_) / g_ + 1, jEnd);
    if (j0 >= j1)
        return 1;
    const uint64_t first = j0 * l_ + k_;
    const uint64_t end = (j1 - 1) * l_ + k_ + 1;
    if (!Reach(end))
        return 0;
    const uint32_t n = static_cast<uint32_t>(j1 - j0);
    if (g_ == 1 && l_ == 1)
        return buffer_.Write(data + (j0 - p), to_ + first, n) == n;

    const uint32_t bytes = static_cast<uint32_t>(end - first);
    if (workCapacity_ < bytes) {
        work_.reset(new uint8_t[bytes]);
        workCapacity_ = bytes;
    }
    uint8_t* w = work_.get();
    // With a buffer stride the bytes between the lane bytes keep their values.
    if (l_ > 1 && buffer_.Read(w, to_ + first, bytes) != bytes)
        return 0;
    const uint8_t* src = data + (j0 * g_ + h_ - p);
    for (uint32_t j = 0; j < n; ++j)
        w[static_cast<size_t>(j) * l_] = src[static_cast<size_t>(j) * g_];
    return buffer_.Write(w, to_ + first, bytes) == bytes;
}

int BufferImageSink::Finish()
{
    int ok = FlushPending();
    const uint64_t span = ImageLoadSpan(size_ - skip_, LaneShape{static_cast<uint32_t>(g_), static_cast<uint32_t>(h_)},
                                        LaneShape{static_cast<uint32_t>(l_), static_cast<uint32_t>(k_)}, limit_);
    if (span > 0 && (to_ >= TBuffer::kMaxSize || span > TBuffer::kMaxSize - to_)) {
        ReportSpanLimit(to_, span);
        return 0;
    }
    if (!Reach(span))
        return 0;
    buffer_.Flush();
    return ok;
}
