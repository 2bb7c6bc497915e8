// The memory buffer: a byte array with 64-bit addresses whose contents live in segment
// files "<name>.000", "<name>.001", ... in the data directory. A segment file holds at
// least the bytes of its segment below the buffer's size (rounded up to whole sum blocks);
// bytes added to reach that are 0xFF. Segment files are never deleted or shortened, so a
// buffer of a name shows what was last stored under that name, at any size.
//
// Sums are cached per block (byte sum, internal xor-difference sum, first and last byte),
// so Checksum and range sums after a small edit only read the edited blocks again.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// Range of the buffer checksum (saved in projects: 20 bytes).
#pragma pack(push, 1)
struct ChecksumRange {
    uint64_t from = 0;
    uint64_t to = 0;      // inclusive
    uint32_t options = 0; // bit 0: checksum is the sum of [from, to]; bit 1: user may change bit 0
};
#pragma pack(pop)
static_assert(sizeof(ChecksumRange) == 20);

// Argument of Fill (value = fill byte) and SwapBytes (value = group width).
struct BufferRange {
    uint64_t from = 0;
    uint64_t to = 0; // inclusive
    uint32_t value = 0;
};

// Argument of Search.
struct BufferSearch {
    int32_t forward = 1;   // 1 forward, 0 backward
    uint64_t position = 0; // first byte compared; after a hit: where the next search goes on
    int32_t length = 0;    // pattern length (at most 50)
    int32_t caretCell = 0;
    int32_t firstCell = 0;
    uint8_t pattern[50] = {};
    // Address of the first byte of the last hit. A backward hit at address 0 leaves
    // `position` at 0 (there is no address before it); `match` tells where the hit is.
    uint64_t match = 0;
};

// Argument of Copy.
struct BufferCopy {
    uint64_t from = 0;
    uint64_t to = 0; // inclusive
    uint64_t destination = 0;
};

// Told the bytes done so far between the chunks of a long operation (Fill, SwapBytes,
// Copy, Search); returning false stops the operation there, which then returns 0.
using BufferProgress = std::function<bool(uint64_t done)>;

class TBuffer;

// One segment file, held open (and, for segment 0, locked) while the buffer exists.
class TBufferSegment {
public:
    // Opens the file as it is; IsOpen() tells whether that worked.
    TBufferSegment(TBuffer* owner, uint64_t base, const char* fileName);
    ~TBufferSegment();
    TBufferSegment(const TBufferSegment&) = delete;
    TBufferSegment& operator=(const TBufferSegment&) = delete;

    int IsOpen() const { return fd >= 0; }
    // Whole-range transfers at a segment offset; 1 when every byte moved.
    int ReadAt(void* destination, uint64_t offset, size_t count) const;
    int WriteAt(const void* source, uint64_t offset, size_t count);
    static int ReadFd(int fd, void* destination, uint64_t offset, size_t count);
    static int WriteFd(int fd, const void* source, uint64_t offset, size_t count);
    // Opens (creating) a segment file read-write; with `lock`, also takes the buffer's
    // exclusive lock. The descriptor, or -1 (logged) on failure.
    static int OpenFile(const char* fileName, bool lock);
    // Appends 0xFF bytes up to `length` (a longer file stays as it is); 1, or 0 (logged
    // with `fileName`) when the disk refuses, the file back at its old length.
    int Lengthen(uint64_t length, const char* fileName);

    TBuffer* owner;
    uint64_t base;
    int fd = -1;
    uint64_t fileLength = 0; // bytes in the file
};

class TBuffer {
public:
    static constexpr uint32_t kSegmentSize = 0x8000000; // 128 MiB
    // Largest buffer size accepted (32 GiB, 257 segment files at most).
    static constexpr uint64_t kMaxSize = 0x800000000ULL;
    // Bytes per cached sum block (a smaller segment size uses its own size).
    static constexpr uint32_t kBlockSize = 0x10000;

    // segmentSize 0 takes DefaultSegmentSize(). A segment size must be a power of two of
    // at least 4096 bytes. A size above kMaxSize is refused: the buffer gets size 0.
    TBuffer(uint64_t size, const char* name, uint32_t segmentSize = 0);
    virtual ~TBuffer();
    TBuffer(const TBuffer&) = delete;
    TBuffer& operator=(const TBuffer&) = delete;

    // Segment size of buffers created with 0 (tests make it small); 0 restores 128 MiB.
    static void SetDefaultSegmentSize(uint32_t segmentSize);
    static uint32_t DefaultSegmentSize();

    // 1 when every segment file is open and lengthened and the files are locked for this
    // buffer; a buffer that is not open reads and writes nothing.
    int IsOpen() const { return open_; }

    // Growing lengthens the files the new size reaches; bytes coming back into the size
    // show what their files hold. Shrinking changes no file. 1, or 0 when refused (too
    // large, or a file the disk would not lengthen): the buffer keeps its old size.
    int SetSize(uint64_t newSize);
    uint32_t Read(void* destination, uint64_t address, uint32_t count);
    uint32_t Write(const void* source, uint64_t address, uint32_t count, int flushEach = 0);
    int Flush();
    int Fill(BufferRange& fill, const BufferProgress& progress = {});
    uint32_t Sum(uint64_t a, uint64_t b);
    uint32_t Checksum();
    int SwapBytes(BufferRange& swap, const BufferProgress& progress = {});
    int Search(BufferSearch& search, const BufferProgress& progress = {});
    // Copies [from, to] (put in order in the caller's record) to destination as if
    // through a separate area, so the ranges may overlap; cut at the size at both ends.
    // Goes through Read and Write, so the cached sums stay right.
    int Copy(BufferCopy& copy, const BufferProgress& progress = {});

    // Moves the buffer to data directory + name (copies every segment file's contents).
    int Rename(const char* name);

    // Owner-visible state (read and set directly by the device group and the editor).
    ChecksumRange* range = nullptr; // not owned
    int modified = 0;
    int checksumDirty = 1;
    int rangeChanged = 1;
    ChecksumRange* lastRange = nullptr; // owned
    uint64_t size = 0;
    uint32_t segmentSize = kSegmentSize;
    uint32_t segmentCount = 0;
    TBufferSegment** segments = nullptr; // owned
    uint32_t checksum = 0;
    uint32_t diffSum = 0;
    char path[1024] = {};

private:
    struct Block {
        uint32_t sum = 0;
        uint32_t diff = 0; // sum of b[i] ^ b[i-1] inside the block
        uint8_t first = 0;
        uint8_t last = 0;
        uint8_t valid = 0;
    };
    int AddSegments(uint32_t count);
    int Reach(uint64_t newSize);
    int ReadRaw(void* destination, uint64_t address, size_t count);
    int WriteRaw(const void* source, uint64_t address, size_t count);
    void NoteWrite(const uint8_t* data, uint64_t address, size_t count);
    void NoteFill(uint8_t value, uint64_t address, uint64_t count);
    template <class Known>
    void NoteBlocks(uint64_t address, uint64_t count, Known known);
    int CacheBlocks(uint64_t firstBlock, uint64_t endBlock);
    int SumDirect(uint64_t address, uint64_t count, uint32_t& sum);
    int TotalSums(uint32_t& sum, uint32_t& diff);
    uint8_t* WorkArea();

    int open_ = 0;
    uint32_t blockSize_ = kBlockSize;
    std::vector<Block> blocks_;
    std::vector<uint8_t> work_;
    std::vector<uint8_t> flipped_; // backward searches over dense candidates
};

extern TBuffer* theMainBuffer;

// Renames theMainBuffer (data directory + name); nothing when it already has that path.
int RenameMainBuffer(const char* name);

// Byte sum and xor-difference sum kernels (prev = the byte before data[0]).
uint32_t ByteSum(const uint8_t* data, size_t count);
uint32_t XorDiffSum(const uint8_t* data, size_t count, uint8_t prev);
// Both in one pass.
void SumAndDiff(const uint8_t* data, size_t count, uint8_t prev, uint32_t& sum, uint32_t& diff);
