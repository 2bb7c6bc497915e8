// Data-file format readers and writers, their record parsers and formatters, and format
// detection. FileIO (buffer/) drives them: it opens the input or creates the output and
// hands over the file image (kept in the buffer); the code here only converts between a
// data file and the file image (reading) or an image source (writing).
//
// Readers: called with the data file open for binary reading and the file image as an
// ImageSink. Each places the records' data in the image (blank-filling gaps), logs its
// messages at level 3 and returns 1 for success, 0 for failure. Records placed before a
// failure stay in the image and so reach the buffer (`fileBase` is set in any case).
//
// Writers: called with the created output file and a WriteJob naming where the data is
// read from (the buffer or a lane work buffer) and the first file address. They return 1
// or 0. The caller has already cut the count at the buffer's end and built the lane.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// FileFormat codes as FileIOParam stores them.
enum FileFormat : uint16_t {
    FormatBinary = 0,
    FormatHp64000Abs = 1,
    FormatIntelHex = 2,
    FormatMosHex = 3,
    FormatMotorolaS = 4,
    FormatTekHex = 5,
    FormatStraightHex = 6,
    FormatMicrosoftBin = 7,
};

// One parsed text record. `data` is the parser's work area.
struct RecordInfo {
    int valid = 0;
    int lengthError = 0;
    int checksumError = 0;
    int digitError = 0; // a character that is not a hexadecimal digit
    uint32_t count = 0; // data bytes
    uint64_t address = 0;
    uint32_t type = 0; // Intel TT, Motorola S type digit; 0 for MOS and Tektronix
    uint32_t checksum = 0;
    uint8_t data[256] = {};
};

// Record parsers: `text` is the record from its lead character (':', 'S', ';', '/') on,
// `length` characters, not necessarily zero-terminated; line ends and other characters
// outside '!'..0x7F are ignored. Return info.valid.
int ParseIntelRecord(const char* text, size_t length, RecordInfo& info);
int ParseSRecord(const char* text, size_t length, RecordInfo& info);
int ParseMosRecord(const char* text, size_t length, RecordInfo& info);
int ParseTekRecord(const char* text, size_t length, RecordInfo& info);

// Record formatters: write one record, lead character and CR LF included, to `out`
// (at least 2 * count + 32 characters); return the number of characters written.
// Intel: type 00 data or 04 extended linear address (data = the two bytes, high first).
size_t FormatIntelRecord(char* out, uint32_t type, uint16_t address, const uint8_t* data, uint32_t count);
// Motorola: type 1, 2 or 3 with a 2-, 3- or 4-byte address.
size_t FormatSRecord(char* out, uint32_t type, uint32_t address, const uint8_t* data, uint32_t count);
size_t FormatMosRecord(char* out, uint16_t address, const uint8_t* data, uint32_t count);
size_t FormatTekRecord(char* out, uint16_t address, const uint8_t* data, uint32_t count);

// Proposes the format of a file: FileFormat 0 to 5 (straight hex and Microsoft BIN are
// never proposed; a file that cannot be opened is Binary).
int DetectFileFormat(const char* path);

namespace qv::formats {

// Where a reader puts record data: the file image.
class ImageSink {
public:
    virtual ~ImageSink() = default;
    // Current image length (the image end when the reader starts).
    virtual uint64_t Size() = 0;
    // Writes `count` bytes at `offset` (never beyond the current length); returns 1 or 0.
    virtual int Write(uint64_t offset, const uint8_t* data, size_t count) = 0;
    // The image offset from which on no byte reaches the buffer (records there are left out).
    virtual uint64_t Capacity() { return UINT64_MAX; }
};

// An ImageSink that gathers writes that follow each other into blocks (of up to 1 MiB,
// growing with the data) and hands each block to Place. The length is Size().
class BlockImageSink : public ImageSink {
public:
    BlockImageSink() = default;
    ~BlockImageSink() override;
    BlockImageSink(const BlockImageSink&) = delete;
    BlockImageSink& operator=(const BlockImageSink&) = delete;
    uint64_t Size() override { return size_; }
    int Write(uint64_t offset, const uint8_t* data, size_t count) override;

protected:
    // Puts one block where it belongs; 1 or 0.
    virtual int Place(uint64_t offset, const uint8_t* data, size_t count) = 0;
    // Places what is pending; 0 once any block failed.
    int FlushPending();
    // Starts over with an image of `size` bytes.
    void Reset(uint64_t size);
    void ReleaseBlock();
    uint64_t size_ = 0;
    int failed_ = 0;

private:
    uint8_t* pending_ = nullptr;
    size_t capacity_ = 0;
    uint64_t pendingOffset_ = 0;
    size_t pendingLength_ = 0;
};

// The file image on disk, opened for reading and writing without truncation. Close (or
// the destructor) writes what is pending.
class FileImageSink : public BlockImageSink {
public:
    FileImageSink();
    ~FileImageSink() override;
    FileImageSink(const FileImageSink&) = delete;
    FileImageSink& operator=(const FileImageSink&) = delete;
    int Open(const char* path); // 1 or 0
    int Close();                // 1 when every write reached the file

protected:
    int Place(uint64_t offset, const uint8_t* data, size_t count) override;

private:
    int fd_ = -1;
};

// What every reader needs from the load parameters.
struct ReadParams {
    uint64_t fromFileAddress = 0; // the base of the address formats
    int blankIsOnes = 1;          // blank fill 0xFF, else 0x00
};

// Readers. `fileBase` receives the file address of image offset 0 (fromFileAddress once a
// data record of an address format was read, else 0).
int ReadHp64000Abs(std::FILE* in, ImageSink& image, const ReadParams& params, uint64_t& fileBase);
int ReadIntelHex(std::FILE* in, ImageSink& image, const ReadParams& params, uint64_t& fileBase);
int ReadMotorolaS(std::FILE* in, ImageSink& image, const ReadParams& params, uint64_t& fileBase);
int ReadMicrosoftBin(std::FILE* in, ImageSink& image, const ReadParams& params, uint64_t& fileBase);
int ReadMosHex(std::FILE* in, ImageSink& image, const ReadParams& params, uint64_t& fileBase);
int ReadTekHex(std::FILE* in, ImageSink& image, const ReadParams& params, uint64_t& fileBase);
int ReadStraightHex(std::FILE* in, ImageSink& image, const ReadParams& params, uint64_t& fileBase);

// Where a writer reads the data from. Read copies up to `count` bytes at `address` and
// returns the number copied (the form of TBuffer::Read).
class ImageSource {
public:
    virtual ~ImageSource() = default;
    virtual uint32_t Read(uint8_t* destination, uint64_t address, uint32_t count) = 0;
};

// Adapts any buffer with TBuffer's Read (e.g. TBuffer) to an ImageSource.
template <class Buffer>
class BufferSource : public ImageSource {
public:
    explicit BufferSource(Buffer& buffer) : buffer_(buffer) {}
    uint32_t Read(uint8_t* destination, uint64_t address, uint32_t count) override
    {
        return buffer_.Read(destination, address, count);
    }

private:
    Buffer& buffer_;
};

struct WriteJob {
    ImageSource* source = nullptr;
    uint64_t sourceAddress = 0; // first byte in source (From Buffer Address - lane start)
    uint64_t fileAddress = 0;   // address of the first byte in the file (From Buffer Address)
    uint64_t count = 0;         // bytes to write; 0 writes nothing and succeeds
};

int WriteHp64000Abs(std::FILE* out, const WriteJob& job);
int WriteIntelHex(std::FILE* out, const WriteJob& job);
int WriteMotorolaS(std::FILE* out, const WriteJob& job);
int WriteMosHex(std::FILE* out, const WriteJob& job);
int WriteTekHex(std::FILE* out, const WriteJob& job);
int WriteStraightHex(std::FILE* out, const WriteJob& job);

} // namespace qv::formats
