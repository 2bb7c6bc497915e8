// Shared pieces of the readers and writers: digit tables, block input, record placement
// in the file image and block output.
#pragma once
#include "buffer/formats/formats.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace qv::formats {

// Digit values: 0..15, NotDigit for a character that is no hexadecimal digit, Skip for one
// outside '!'..0x7F (removed by the text cleaning).
constexpr uint8_t NotDigit = 0xFE;
constexpr uint8_t Skip = 0xFF;
inline constexpr bool IsCleaned(unsigned char c) { return c < '!' || c > 0x7F; }

struct DigitTable {
    uint8_t v[256];
};
// Folded: lower-case letters count as digits. Unfolded: only '0'-'9' and 'A'-'F'.
constexpr DigitTable MakeDigitTable(bool fold)
{
    DigitTable t{};
    for (int c = 0; c < 256; ++c) {
        uint8_t v = IsCleaned(static_cast<unsigned char>(c)) ? Skip : NotDigit;
        if (c >= '0' && c <= '9')
            v = static_cast<uint8_t>(c - '0');
        if (c >= 'A' && c <= 'F')
            v = static_cast<uint8_t>(c - 'A' + 10);
        if (fold && c >= 'a' && c <= 'f')
            v = static_cast<uint8_t>(c - 'a' + 10);
        t.v[c] = v;
    }
    return t;
}
inline constexpr DigitTable DigitFolded = MakeDigitTable(true);
inline constexpr DigitTable DigitUpper = MakeDigitTable(false);

// Two digits per byte value.
struct PairTable {
    char p[256][2];
};
constexpr PairTable MakePairTable(const char* digits)
{
    PairTable t{};
    for (int c = 0; c < 256; ++c) {
        t.p[c][0] = digits[c >> 4];
        t.p[c][1] = digits[c & 15];
    }
    return t;
}
inline constexpr PairTable HexPairUpper = MakePairTable("0123456789ABCDEF");
inline constexpr PairTable HexPairLower = MakePairTable("0123456789abcdef");

// The digits of a text as values; counts every digit but keeps at most `capacity`.
struct DigitRun {
    size_t count = 0;
    int bad = 0; // some character is not a hexadecimal digit
};
DigitRun ReadDigits(const char* text, size_t length, const uint8_t* table, uint8_t* values, size_t capacity);

// The digit pairs of a text as bytes: `digits` counts every digit, `bytes` receives
// digits / 2 bytes (at most `capacity`), high digit first.
struct ByteRun {
    size_t digits = 0;
    int bad = 0;
};
ByteRun ReadBytes(const char* text, size_t length, const uint8_t* table, uint8_t* bytes, size_t capacity);

// Byte sum, modulo 2^32.
uint32_t SumBytes(const uint8_t* data, size_t count);

// Big-endian 16-bit fields of the records and headers.
inline uint32_t GetBe16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 8 | p[1]; }
inline void PutBe16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}

// Copies a record's few bytes in 16-byte moves (a variable-length copy of a few dozen
// bytes costs more than the record's parsing).
inline void CopyRecordBytes(uint8_t* to, const uint8_t* from, size_t count)
{
    if (count < 16) {
        for (size_t i = 0; i < count; ++i)
            to[i] = from[i];
        return;
    }
    size_t i = 0;
    for (; i + 16 <= count; i += 16)
        std::memcpy(to + i, from + i, 16);
    if (i < count)
        std::memcpy(to + count - 16, from + count - 16, 16);
}

// Bytes of input between two progress steps of a reader.
constexpr uint64_t ReadProgressBlock = 1 << 20;

// A reader's progress steps by input offset: one step (bar, events, the user's stop)
// whenever ReadProgressBlock more bytes were taken.
class ProgressTicker {
public:
    explicit ProgressTicker(uint64_t start = 0) { Restart(start); }
    void Restart(uint64_t start)
    {
        reported_ = start;
        next_ = start + ReadProgressBlock;
    }
    // false once the user asked to stop.
    bool At(uint64_t offset)
    {
        if (offset >= next_ && !cancelled_)
            Step(offset);
        return !cancelled_;
    }
    bool Cancelled() const { return cancelled_; }

private:
    void Step(uint64_t offset);
    uint64_t reported_ = 0, next_ = 0;
    bool cancelled_ = false;
};

// Reads a file in large blocks and hands out the text between stop characters.
class TextInput {
public:
    explicit TextInput(std::FILE* file);
    ~TextInput();
    TextInput(const TextInput&) = delete;
    TextInput& operator=(const TextInput&) = delete;

    struct Piece {
        const char* text = nullptr;
        size_t length = 0;
        int stop = -1;   // the stop character that ended the piece, -1 at the end of the input
        int tooLong = 0; // longer than the limit: text holds the first `limit` characters
    };
    // Takes the text up to the next character of `stops` (consumed, not included) or the end
    // of the input. `pairCrLf`: an LF right after a CR stop is consumed with it. Returns 0 when
    // the input has ended and nothing was left to take.
    int Next(const char* stops, size_t limit, Piece& piece, bool pairCrLf = false);
    // Consumes characters until `c` is the next one, looking at most at `maxLook`; returns 1
    // when `c` was found (not consumed).
    int SkipTo(char c, size_t maxLook);
    int Peek(); // next character or -1
    bool Failed() const { return failed_; }
    // Once the user stopped the load under the progress dialog: Next takes nothing more.
    bool Cancelled() const { return ticker_.Cancelled(); }
    // The line (from 1) the last piece began on, counting LF and paired CR stops.
    uint64_t PieceLine() const { return pieceLine_; }

private:
    bool Fill(); // reads more; false at the end of the input
    void TakePendingLf();
    std::FILE* file_;
    char* buf_;
    size_t mapped_ = 0; // length of the mapping when buf_ maps the whole file
    size_t pos_ = 0, len_ = 0;
    bool eof_ = false, failed_ = false;
    uint64_t bufStart_ = 0; // file offset of buf_[0] (0 when mapped)
    ProgressTicker ticker_;
    bool pendingLf_ = false; // an LF right after the last CR stop is still to be dropped
    uint64_t endedLines_ = 0, pieceLine_ = 0;
};

// Common placement of record data in the file image.
// Bytes at or beyond the image's capacity are left out; the placer's end logs one line with
// their count.
class ImagePlacer {
public:
    ImagePlacer(ImageSink& image, int blankIsOnes);
    ~ImagePlacer();
    ImagePlacer(const ImagePlacer&) = delete;
    ImagePlacer& operator=(const ImagePlacer&) = delete;
    // Writes the bytes at the image offset, blank-filling from the image end; 0 on a
    // write failure (logged).
    int Put(uint64_t offset, const uint8_t* data, size_t count);
    // Base rule of the address formats. Returns Placed, Below (nothing at or above the
    // base), Cut (started below the base: the part from the base on was written) or
    // Failed (write failure, logged).
    enum Result { Placed, Below, Cut, Failed };
    Result PutBased(uint64_t base, uint64_t address, const uint8_t* data, size_t count);
    uint64_t End() const { return end_; }

private:
    ImageSink& image_;
    uint8_t blank_;
    uint64_t end_;
    uint64_t leftOut_ = 0;
};

// HP64000ABS: distance past the image end up to which a record is still placed.
constexpr uint64_t FarLimit = 0xFFFFFF;

// Opens the reader's progress with the input length.
void StartReadProgress(std::FILE* in, const char* text);

// Gathers the writer's output into large blocks.
class OutputBlock {
public:
    explicit OutputBlock(std::FILE* file);
    ~OutputBlock();
    OutputBlock(const OutputBlock&) = delete;
    OutputBlock& operator=(const OutputBlock&) = delete;
    // Room for at least `n` more characters (n <= 4096); writes out the block when needed.
    char* Reserve(size_t n);
    void Commit(size_t n) { len_ += n; }
    void Append(const char* text, size_t n);
    int Finish(); // writes the rest and flushes; 1 when every write succeeded
    bool Failed() const { return failed_; }

private:
    void Flush();
    std::FILE* file_;
    char* buf_;
    size_t len_ = 0;
    bool failed_ = false;
};

// Hands a writer the source data record by record, read in large chunks.
class SourceWindow {
public:
    explicit SourceWindow(const WriteJob& job);
    ~SourceWindow();
    SourceWindow(const SourceWindow&) = delete;
    SourceWindow& operator=(const SourceWindow&) = delete;
    // The next `n` bytes (n <= 4096, at most what is left); null when the source is short
    // or the user stopped the save under the progress dialog.
    const uint8_t* Take(size_t n);
    bool Cancelled() const { return cancelled_; }

private:
    ImageSource* source_;
    uint64_t next_; // source address of the first byte not yet read
    uint64_t left_; // bytes not yet read from the source
    uint8_t* buf_;
    size_t pos_ = 0, len_ = 0;
    bool started_ = false, cancelled_ = false;
};

// Starts a writer's progress; closes nothing (the caller's dialog handling does).
void StartWriteProgress(const char* text, uint64_t count, int step);

} // namespace qv::formats

namespace qv::formats {
// Logs why a record was refused (level 3).
void LogRecordError(const RecordInfo& info);
// The line after a record's error line: where the bad record is (level 3). A text
// record by its line and, once known, its address; a binary record by its number and
// file offset.
void LogRecordPlace(const TextInput& input, const RecordInfo& info);
void LogLinePlace(const TextInput& input);
void LogLinePlace(const TextInput& input, uint64_t address);
void LogRecordAt(uint64_t number, uint64_t offset);
void LogRecordAt(uint64_t number, uint64_t offset, uint64_t address);
// The reader's end-of-input checks: a read error of the input is a failure.
int InputFailed(const TextInput& input);
// After an end record: reads the rest of the input and, when lines that hold records
// (`isRecord`) follow, says in one level-3 line that they were not read and how many.
// Returns 1 for the reader's success, 0 when the input fails meanwhile.
int NoteRecordsAfterEnd(TextInput& input, size_t limit, bool (*isRecord)(const char* text, size_t length));
} // namespace qv::formats
