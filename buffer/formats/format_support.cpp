#include "buffer/formats/format_support.h"

#include "app/core/messages.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <sys/stat.h>

namespace formats {
namespace {

constexpr size_t InputBlock = 1 << 20;
constexpr size_t InputKeep = 1 << 16; // longest piece kept; longer ones are cut
constexpr size_t OutputBlockSize = 1 << 20;
constexpr size_t SourceChunk = 0x400000;

} // namespace


DigitRun ReadDigits(const char* text, size_t length, const uint8_t* table, uint8_t* values, size_t capacity)
{
    DigitRun run;
    for (size_t i = 0; i < length; ++i) {
        uint8_t v = table[static_cast<unsigned char>(text[i])];
        if (v == Skip) continue;
        if (v == NotDigit) {
            run.bad = 1;
            continue;
        }
        if (run.count < capacity) values[run.count] = v;
        ++run.count;
    }
    return run;
}

namespace {

// Byte value of two folded digits, indexed by the two characters (first in the low byte);
// 0xFFFF when either is not a digit.
struct PairValues {
    uint16_t v[65536];
    PairValues()
    {
        for (int a = 0; a < 256; ++a)
            for (int b = 0; b < 256; ++b) {
                uint8_t hi = DigitFolded.v[a], lo = DigitFolded.v[b];
                v[a | b << 8] = (hi | lo) > 15 ? 0xFFFF : static_cast<uint16_t>(hi << 4 | lo);
            }
    }
};
const PairValues& FoldedPairs()
{
    static const PairValues* pairs = new PairValues;
    return *pairs;
}

// Eight folded digits at once into four bytes; false when one of them is no digit.
inline bool DecodeEightDigits(const unsigned char* p, uint8_t* out)
{
    if constexpr (std::endian::native != std::endian::little) return false;
    constexpr uint64_t ones = 0x0101010101010101ull, high = 0x8080808080808080ull;
    uint64_t x;
    std::memcpy(&x, p, 8);
    if (x & high) return false;
    // High bit of each byte strictly between m and n (bytes below 0x80).
    auto between = [](uint64_t v, uint64_t m, uint64_t n) {
        return (ones * (127 + n) - v) & ~v & (v + ones * (127 - m)) & high;
    };
    uint64_t valid = between(x, '0' - 1, '9' + 1) | between(x | 0x2020202020202020ull, 'a' - 1, 'f' + 1);
    if (valid != high) return false;
    uint64_t v = (x & 0x0F0F0F0F0F0F0F0Full) + 9 * ((x >> 6) & ones);
    uint64_t r = ((v << 4) | (v >> 8)) & 0x00FF00FF00FF00FFull;
    r = (r | (r >> 8)) & 0x0000FFFF0000FFFFull;
    r = (r | (r >> 16)) & 0xFFFFFFFFull;
    uint32_t four = static_cast<uint32_t>(r);
    std::memcpy(out, &four, 4);
    return true;
}

} // namespace

ByteRun ReadBytes(const char* text, size_t length, const uint8_t* table, uint8_t* bytes, size_t capacity)
{
    ByteRun run;
    const unsigned char* t = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0, n = 0;
    // Clean pairs of digits first.
    if (table == DigitFolded.v) {
        while (i + 8 <= length && n + 4 <= capacity && DecodeEightDigits(t + i, bytes + n)) {
            i += 8;
            n += 4;
        }
        const uint16_t* pairs = FoldedPairs().v;
        while (i + 1 < length && n < capacity) {
            uint16_t v = pairs[t[i] | t[i + 1] << 8];
            if (v > 0xFF) break;
            bytes[n++] = static_cast<uint8_t>(v);
            i += 2;
        }
    }
    while (i + 1 < length && n < capacity) {
        uint8_t hi = table[t[i]], lo = table[t[i + 1]];
        if ((hi | lo) > 15) break;
        bytes[n++] = static_cast<uint8_t>(hi << 4 | lo);
        i += 2;
    }
    run.digits = 2 * n;
    // The rest one character at a time.
    for (; i < length; ++i) {
        uint8_t v = table[t[i]];
        if (v == Skip) continue;
        if (v == NotDigit) {
            run.bad = 1;
            continue;
        }
        size_t k = run.digits / 2;
        if (k < capacity) {
            if (run.digits % 2 == 0)
                bytes[k] = static_cast<uint8_t>(v << 4);
            else
                bytes[k] = static_cast<uint8_t>(bytes[k] | v);
        }
        ++run.digits;
    }
    return run;
}

// ---- TextInput ----

TextInput::TextInput(std::FILE* file) : file_(file), buf_(nullptr)
{
    // A regular file is mapped whole; anything else is read in blocks.
    struct stat st {};
    off_t at = ftello(file);
    int fd = fileno(file);
    if (at >= 0 && fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > at) {
        void* map = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED) {
            madvise(map, static_cast<size_t>(st.st_size), MADV_SEQUENTIAL | MADV_WILLNEED);
            buf_ = static_cast<char*>(map);
            mapped_ = static_cast<size_t>(st.st_size);
            pos_ = static_cast<size_t>(at);
            len_ = mapped_;
            eof_ = true;
            return;
        }
    }
    buf_ = static_cast<char*>(std::malloc(InputBlock + InputKeep));
}

TextInput::~TextInput()
{
    if (mapped_)
        munmap(buf_, mapped_);
    else
        std::free(buf_);
}

bool TextInput::Fill()
{
    for (bool& k : hitKnown_) k = false;
    if (eof_ || !buf_) return false;
    if (pos_ > 0) {
        std::memmove(buf_, buf_ + pos_, len_ - pos_);
        len_ -= pos_;
        pos_ = 0;
    }
    size_t room = InputBlock + InputKeep - len_;
    if (room == 0) return false;
    size_t got = std::fread(buf_ + len_, 1, room, file_);
    if (got < room) {
        eof_ = true;
        if (std::ferror(file_)) failed_ = true;
    }
    len_ += got;
    return got > 0;
}

int TextInput::Peek()
{
    TakePendingLf();
    if (pos_ >= len_ && !Fill()) return -1;
    return static_cast<unsigned char>(buf_[pos_]);
}

int TextInput::SkipTo(char c, size_t maxLook)
{
    TakePendingLf();
    size_t looked = 0;
    while (looked < maxLook) {
        if (pos_ >= len_ && !Fill()) return 0;
        size_t n = std::min(len_ - pos_, maxLook - looked);
        const void* hit = std::memchr(buf_ + pos_, c, n);
        if (hit) {
            pos_ = static_cast<size_t>(static_cast<const char*>(hit) - buf_);
            return 1;
        }
        pos_ += n;
        looked += n;
    }
    return 0;
}

void TextInput::TakePendingLf()
{
    if (!pendingLf_) return;
    pendingLf_ = false;
    if (pos_ >= len_ && !Fill()) return;
    if (buf_[pos_] == '\n') ++pos_;
}

int TextInput::Next(const char* stops, size_t limit, Piece& piece, bool pairCrLf)
{
    TakePendingLf();
    piece = Piece();
    size_t stopCount = std::min<size_t>(std::strlen(stops), sizeof stops_ - 1);
    if (stopCount != stopCount_ || std::memcmp(stops, stops_, stopCount) != 0) {
        std::memcpy(stops_, stops, stopCount);
        stopCount_ = stopCount;
        for (bool& k : hitKnown_) k = false;
    }
    limit = std::min(limit, InputKeep);
    size_t rel = 0;
    bool tooLong = false;
    for (;;) {
        size_t avail = len_ - pos_;
        size_t from = pos_ + rel;
        size_t best = len_;
        for (size_t k = 0; k < stopCount; ++k) {
            if (!hitKnown_[k] || hit_[k] < from) {
                const void* h = std::memchr(buf_ + from, stops_[k], len_ - from);
                hit_[k] = h ? static_cast<size_t>(static_cast<const char*>(h) - buf_) : len_;
                hitKnown_[k] = true;
            }
            best = std::min(best, hit_[k]);
        }
        if (best < len_) {
            rel = best - pos_;
            break;
        }
        rel = avail;
        if (rel > limit) {
            // Keep the first `limit` characters, drop the rest up to the stop.
            tooLong = true;
            len_ = pos_ + limit;
            rel = limit;
            for (bool& k : hitKnown_) k = false;
        }
        if (!Fill()) break;
    }
    if (pos_ + rel >= len_ && rel == 0 && !tooLong) return 0;
    piece.text = buf_ + pos_;
    piece.length = std::min(rel, limit);
    piece.tooLong = (tooLong || rel > limit) ? 1 : 0;
    if (pos_ + rel < len_) {
        piece.stop = static_cast<unsigned char>(buf_[pos_ + rel]);
        pos_ += rel + 1;
        pendingLf_ = pairCrLf && piece.stop == '\r';
    } else {
        pos_ = len_;
    }
    return 1;
}

// ---- ImagePlacer ----

ImagePlacer::ImagePlacer(ImageSink& image, int blankIsOnes)
    : image_(image), blank_(blankIsOnes ? 0xFF : 0x00), end_(image.Size())
{
}

int ImagePlacer::Put(uint64_t offset, const uint8_t* data, size_t count)
{
    if (count == 0) return 1;
    if (offset > end_) {
        uint8_t fill[65536];
        std::memset(fill, blank_, sizeof fill);
        while (end_ < offset) {
            size_t n = static_cast<size_t>(std::min<uint64_t>(sizeof fill, offset - end_));
            if (!image_.Write(end_, fill, n)) {
                LogMessage(3, "File image write error !");
                return 0;
            }
            end_ += n;
        }
    }
    if (!image_.Write(offset, data, count)) {
        LogMessage(3, "File image write error !");
        return 0;
    }
    end_ = std::max(end_, offset + count);
    return 1;
}

ImagePlacer::Result ImagePlacer::PutBased(uint64_t base, uint64_t address, const uint8_t* data, size_t count)
{
    uint64_t recordEnd = address + count;
    if (recordEnd <= base && count > 0) return Below;
    if (address < base) {
        size_t from = static_cast<size_t>(base - address);
        if (from >= count) return Below;
        return Put(0, data + from, count - from) ? Cut : Failed;
    }
    uint64_t offset = address - base;
    if (offset > end_ && offset > FarLimit) {
        LogMessage(3, "Record address out of range !");
        return TooFar;
    }
    return Put(offset, data, count) ? Placed : Failed;
}

void StartReadProgress(std::FILE* in, const char* text)
{
    struct stat st {};
    int64_t total = 0;
    if (fstat(fileno(in), &st) == 0) total = st.st_size;
    ShowProgressMessage(text, 0);
    SetProgressTotal(total, 1);
}

void StartWriteProgress(const char* text, uint64_t count, int step)
{
    ShowProgressMessage(text, 0);
    SetProgressTotal(static_cast<int64_t>(count), step);
}

// ---- OutputBlock ----

OutputBlock::OutputBlock(std::FILE* file) : file_(file), buf_(static_cast<char*>(std::malloc(OutputBlockSize + 4096)))
{
    if (!buf_) failed_ = true;
}

OutputBlock::~OutputBlock() { std::free(buf_); }

void OutputBlock::Flush()
{
    if (len_ > 0 && !failed_) {
        if (std::fwrite(buf_, 1, len_, file_) != len_) failed_ = true;
    }
    len_ = 0;
}

char* OutputBlock::Reserve(size_t n)
{
    static char sink[4096];
    if (failed_) return sink;
    if (len_ + n > OutputBlockSize + 4096 || len_ >= OutputBlockSize) Flush();
    return failed_ ? sink : buf_ + len_;
}

void OutputBlock::Append(const char* text, size_t n)
{
    char* p = Reserve(n);
    std::memcpy(p, text, n);
    Commit(failed_ ? 0 : n);
}

int OutputBlock::Finish()
{
    Flush();
    if (!failed_ && std::fflush(file_) != 0) failed_ = true;
    return failed_ ? 0 : 1;
}

// ---- SourceWindow ----

SourceWindow::SourceWindow(const WriteJob& job)
    : source_(job.source), next_(job.sourceAddress), left_(job.count),
      buf_(static_cast<uint8_t*>(std::malloc(SourceChunk + 4096)))
{
}

SourceWindow::~SourceWindow() { std::free(buf_); }

const uint8_t* SourceWindow::Take(size_t n)
{
    if (!buf_ || !source_) return nullptr;
    if (len_ - pos_ < n) {
        std::memmove(buf_, buf_ + pos_, len_ - pos_);
        len_ -= pos_;
        pos_ = 0;
        uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(SourceChunk, left_));
        if (want > 0) {
            uint32_t got = source_->Read(buf_ + len_, next_, want);
            next_ += got;
            left_ -= got;
            len_ += got;
        }
        if (len_ < n) return nullptr;
    }
    const uint8_t* p = buf_ + pos_;
    pos_ += n;
    return p;
}

} // namespace formats

namespace formats {

void LogRecordError(const RecordInfo& info)
{
    if (info.lengthError)
        LogMessage(3, "Record length error !");
    else if (info.checksumError)
        LogMessage(3, "Record checksum error !");
    else
        LogMessage(3, "Unexpected code reached !");
}

int InputFailed(const TextInput& input)
{
    if (!input.Failed()) return 0;
    LogMessage(3, "Unexpected end of file reached !");
    return 1;
}

} // namespace formats
