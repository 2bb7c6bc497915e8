// The file image of a text-format load kept in the buffer itself: a reader's writes go
// straight through the lanes into the buffer instead of into "QvFileIO.tmp" and back.
#pragma once
#include "buffer/buffer.h"
#include "buffer/file_io_param.h"
#include "buffer/formats/formats.h"

#include <cstdint>
#include <memory>

// The image it stands for is the one FileIO::BuildFileImage writes: image offset
// skip + j*g + i (0 <= i < g) holds buffer byte toBufferAddress + j*l + k, and a load
// takes image byte skip + j*g + h into that buffer byte. So a write to image offset
// skip + j*g + h goes to the buffer byte, a write to any other offset is never loaded,
// and Finish grows the buffer to the span FileIO::LoadImage would give the image.
class BufferImageSink : public qv::formats::BlockImageSink {
public:
    BufferImageSink(TBuffer& buffer, const FileIOParam& param, uint64_t skip);
    BufferImageSink(const BufferImageSink&) = delete;
    BufferImageSink& operator=(const BufferImageSink&) = delete;

    // Writes what is pending and grows the buffer to the image's span; 1 when every byte
    // reached the buffer.
    int Finish();

    // The image offset of the first file lane byte past the buffer's end.
    uint64_t Capacity() override;

protected:
    int Place(uint64_t offset, const uint8_t* data, size_t count) override;

private:
    int Reach(uint64_t end); // grows the buffer to toBufferAddress + end

    TBuffer& buffer_;
    uint64_t to_, limit_, skip_;
    uint64_t g_, h_, l_, k_;
    std::unique_ptr<uint8_t[]> work_; // lane gathering
    size_t workCapacity_ = 0;
};
