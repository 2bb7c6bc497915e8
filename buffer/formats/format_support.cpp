#include "buffer/formats/format_support.h"

#include "core/messages.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <sys/stat.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv::formats {
namespace {

// The input buffer holds InputBlock + InputKeep bytes. Next carries at most InputKeep characters
// over into a refill, so at least InputBlock bytes of room are left for each read.
constexpr size_t InputBlock = 1 << 20;
constexpr size_t InputKeep = 1 << 16; // longest piece kept; longer ones are cut
constexpr size_t OutputBlockSize = 1 << 20;
constexpr size_t SourceChunk = 0x100000; // also the writers' progress step

} // namespace

DigitRun ReadDigits(const char* text, size_t length, const uint8_t* table, uint8_t* values, size_t capacity)
{
    DigitRun run;
    for (size_t i = 0; i < length; ++i) {
        uint8_t v = table[static_cast<unsigned char>(text[i])];
        if (v == Skip)
            continue;
        if (v == NotDigit) {
            run.bad = 1;
            continue;
        }
        if (run.count < capacity)
            values[run.count] = v;
        ++run.count;
    }
    return run;
}

namespace {

#if defined(__SSE2__)
// Values of 16 digits; false when one of them is no digit (`fold`: lower case too).
inline bool DigitValues16(__m128i c, bool fold, __m128i& v)
{
    const __m128i digit =
        _mm_and_si128(_mm_cmpgt_epi8(c, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(c, _mm_set1_epi8('9' + 1)));
    const __m128i l = fold ? _mm_or_si128(c, _mm_set1_epi8(0x20)) : c;
    const char first = fold ? 'a' : 'A';
    const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(l, _mm_set1_epi8(static_cast<char>(first - 1))),
                                         _mm_cmplt_epi8(l, _mm_set1_epi8(static_cast<char>(first + 6))));
    if (_mm_movemask_epi8(_mm_or_si128(digit, letter)) != 0xFFFF)
        return false;
    v = _mm_add_epi8(_mm_and_si128(c, _mm_set1_epi8(0x0F)), _mm_and_si128(letter, _mm_set1_epi8(9)));
    return true;
}

// Pairs of digit values (high first) as bytes, in the low byte of each 16-bit lane.
inline __m128i PairBytes(__m128i v)
{
    // The first character sits in the low byte of its lane. For "3A" the lane is 0x0A03: shifted
    // left by 4 it is 0xA030, shifted right by 8 it is 0x000A, and the low byte of both together
    // is 0x3A.
    return _mm_and_si128(_mm_or_si128(_mm_slli_epi16(v, 4), _mm_srli_epi16(v, 8)), _mm_set1_epi16(0xFF));
}

// 32 digits into 16 bytes; false when one of them is no digit.
inline bool Decode32(const unsigned char* p, bool fold, uint8_t* out)
{
    __m128i a, b;
    if (!DigitValues16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), fold, a)
        || !DigitValues16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)), fold, b))
        return false;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(PairBytes(a), PairBytes(b)));
    return true;
}

// 16 digits into 8 bytes.
inline bool Decode16(const unsigned char* p, bool fold, uint8_t* out)
{
    __m128i a;
    if (!DigitValues16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), fold, a))
        return false;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(PairBytes(a), _mm_setzero_si128()));
    return true;
}
#endif

} // namespace

ByteRun ReadBytes(const char* text, size_t length, const uint8_t* table, uint8_t* bytes, size_t capacity)
{
    ByteRun run;
    const unsigned char* t = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0, n = 0;
    // Clean digits first, many at a time.
#if defined(__SSE2__)
    if (table == DigitFolded.v || table == DigitUpper.v) {
        const bool fold = table == DigitFolded.v;
        while (i + 32 <= length && n + 16 <= capacity && Decode32(t + i, fold, bytes + n)) {
            i += 32;
            n += 16;
        }
        if (i + 16 <= length && n + 8 <= capacity && Decode16(t + i, fold, bytes + n)) {
            i += 16;
            n += 8;
        }
        // The last digits (before the line end) as the end of 16 digits that overlap the
        // ones already taken.
        size_t end = length;
        while (end > i && IsCleaned(t[end - 1]))
            --end;
        const size_t rest = end - i;
        // (Byte b holds characters 2b and 2b + 1, so the overlap rewrites equal bytes.)
        if (rest > 0 && rest < 16 && rest % 2 == 0 && end >= 16 && end / 2 <= capacity
            && Decode16(t + end - 16, fold, bytes + end / 2 - 8)) {
            n = end / 2;
            i = end;
        }
    }
#endif
    while (i + 1 < length && n < capacity) {
        uint8_t hi = table[t[i]], lo = table[t[i + 1]];
        if ((hi | lo) > 15)
            break;
        bytes[n++] = static_cast<uint8_t>(hi << 4 | lo);
        i += 2;
    }
    run.digits = 2 * n;
    // The rest one character at a time.
    for (; i < length; ++i) {
        uint8_t v = table[t[i]];
        if (v == Skip)
            continue;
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

uint32_t SumBytes(const uint8_t* data, size_t count)
{
    uint32_t sum = 0;
    size_t i = 0;
#if defined(__SSE2__)
    __m128i acc = _mm_setzero_si128();
    for (; i + 16 <= count; i += 16)
        acc = _mm_add_epi64(
            acc, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i)), _mm_setzero_si128()));
    sum = static_cast<uint32_t>(_mm_cvtsi128_si32(acc) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(acc, acc)));
#endif
    for (; i < count; ++i)
        sum += data[i];
    return sum;
}

// ---- TextInput ----

TextInput::TextInput(std::FILE* file) : file_(file), buf_(nullptr)
{
    // A regular file is mapped whole; anything else is read in blocks.
    struct stat st {};
    // Reading starts at the stream's current position, not at 0. A stream that cannot seek gives
    // -1 here and is read in blocks.
    off_t at = ftello(file);
    int fd = fileno(file);
    if (at >= 0 && fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > at) {
        // The mapping starts at offset 0 because mmap wants a page-aligned offset; `pos_` skips to
        // the start position instead. That is why `bufStart_` stays 0 for a mapped file.
        void* map = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED) {
            madvise(map, static_cast<size_t>(st.st_size), MADV_SEQUENTIAL | MADV_WILLNEED);
            buf_ = static_cast<char*>(map);
            // Kept apart from `len_`, which Next may lower when it cuts a long piece; munmap needs
            // the full length.
            mapped_ = static_cast<size_t>(st.st_size);
            pos_ = static_cast<size_t>(at);
            len_ = mapped_;
            // Makes Fill return at once. It must not run on a mapping, since it moves text within
            // the buffer and these pages are read-only.
            eof_ = true;
            ticker_.Restart(static_cast<uint64_t>(at));
            return;
        }
    }
    buf_ = static_cast<char*>(std::malloc(InputBlock + InputKeep));
    if (at > 0)
        bufStart_ = static_cast<uint64_t>(at);
    ticker_.Restart(bufStart_);
}

// Reports the whole distance since the last step, which may exceed ReadProgressBlock after a long
// piece. The next step counts from this offset. Restart does not clear `cancelled_`, so a stop is
// final.
void ProgressTicker::Step(uint64_t offset)
{
    if (ProgressStep(static_cast<int64_t>(offset - reported_)) == 0)
        cancelled_ = true;
    Restart(offset);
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
    if (eof_ || !buf_)
        return false;
    if (pos_ > 0) {
        std::memmove(buf_, buf_ + pos_, len_ - pos_);
        len_ -= pos_;
        bufStart_ += pos_;
        pos_ = 0;
    }
    size_t room = InputBlock + InputKeep - len_;
    if (room == 0)
        return false;
    size_t got = std::fread(buf_ + len_, 1, room, file_);
    if (got < room) {
        eof_ = true;
        if (std::ferror(file_))
            failed_ = true;
    }
    len_ += got;
    return got > 0;
}

int TextInput::Peek()
{
    TakePendingLf();
    if (pos_ >= len_ && !Fill())
        return -1;
    return static_cast<unsigned char>(buf_[pos_]);
}

int TextInput::SkipTo(char c, size_t maxLook)
{
    TakePendingLf();
    size_t looked = 0;
    while (looked < maxLook) {
        if (pos_ >= len_ && !Fill())
            return 0;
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
    if (!pendingLf_)
        return;
    pendingLf_ = false;
    if (pos_ >= len_ && !Fill())
        return;
    if (buf_[pos_] == '\n')
        ++pos_;
}

namespace {

// Place of the first stop character in [from, end), or end.
size_t FindStop(const char* buf, size_t from, size_t end, const char* stops, size_t count)
{
    if (from >= end)
        return end;
    if (count == 1) {
        const void* hit = std::memchr(buf + from, stops[0], end - from);
        return hit ? static_cast<size_t>(static_cast<const char*>(hit) - buf) : end;
    }
#if defined(__SSE2__)
    if (count == 2) {
        const __m128i a = _mm_set1_epi8(stops[0]), b = _mm_set1_epi8(stops[1]);
        size_t i = from;
        for (; i + 16 <= end; i += 16) {
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + i));
            const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(c, a), _mm_cmpeq_epi8(c, b)));
            if (mask)
                return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        }
        for (; i < end; ++i)
            if (buf[i] == stops[0] || buf[i] == stops[1])
                return i;
        return end;
    }
#endif
    size_t best = end;
    for (size_t k = 0; k < count; ++k) {
        const void* hit = std::memchr(buf + from, stops[k], best - from);
        if (hit)
            best = static_cast<size_t>(static_cast<const char*>(hit) - buf);
    }
    return best;
}

} // namespace

int TextInput::Next(const char* stops, size_t limit, Piece& piece, bool pairCrLf)
{
    piece = Piece();
    if (!ticker_.At(bufStart_ + pos_))
        return 0;
    TakePendingLf();
    pieceLine_ = endedLines_ + 1;
    const size_t stopCount = !stops[0] ? 0 : !stops[1] ? 1 : !stops[2] ? 2 : std::strlen(stops);
    limit = std::min(limit, InputKeep);
    size_t rel = 0;
    bool tooLong = false;
    for (;;) {
        const size_t at = FindStop(buf_, pos_ + rel, len_, stops, stopCount);
        if (at < len_) {
            rel = at - pos_;
            break;
        }
        rel = len_ - pos_;
        if (rel > limit) {
            // Keep the first `limit` characters, drop the rest up to the stop.
            tooLong = true;
            len_ = pos_ + limit;
            rel = limit;
        }
        if (!Fill())
            break;
    }
    if (pos_ + rel >= len_ && rel == 0 && !tooLong)
        return 0;
    piece.text = buf_ + pos_;
    piece.length = std::min(rel, limit);
    piece.tooLong = (tooLong || rel > limit) ? 1 : 0;
    if (!std::memchr(stops, '\n', stopCount)) // line ends inside the piece (records between lead characters)
        endedLines_ += static_cast<uint64_t>(std::count(piece.text, piece.text + piece.length, '\n'));
    if (pos_ + rel < len_) {
        piece.stop = static_cast<unsigned char>(buf_[pos_ + rel]);
        pos_ += rel + 1;
        pendingLf_ = pairCrLf && piece.stop == '\r';
        if (piece.stop == '\n' || pendingLf_)
            ++endedLines_;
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

ImagePlacer::~ImagePlacer()
{
    if (leftOut_ > 0)
        LogMessage(LOG_Warning, "Records beyond the buffer end left out: %llu bytes !",
                   static_cast<unsigned long long>(leftOut_));
}

int ImagePlacer::Put(uint64_t offset, const uint8_t* data, size_t count)
{
    if (count == 0)
        return 1;
    // The part at or beyond the capacity is left out; the gap before it is still blank.
    const uint64_t capacity = image_.Capacity();
    const size_t placed = offset >= capacity ? 0 : static_cast<size_t>(std::min<uint64_t>(count, capacity - offset));
    leftOut_ += count - placed;
    const uint64_t fillTo = std::min(offset, capacity);
    if (fillTo > end_) {
        uint8_t fill[65536];
        std::memset(fill, blank_, sizeof fill);
        while (end_ < fillTo) {
            size_t n = static_cast<size_t>(std::min<uint64_t>(sizeof fill, fillTo - end_));
            if (!image_.Write(end_, fill, n)) {
                LogMessage(LOG_Warning, "File image write error !");
                return 0;
            }
            end_ += n;
        }
    }
    if (placed == 0)
        return 1;
    if (!image_.Write(offset, data, placed)) {
        LogMessage(LOG_Warning, "File image write error !");
        return 0;
    }
    end_ = std::max(end_, offset + placed);
    return 1;
}

ImagePlacer::Result ImagePlacer::PutBased(uint64_t base, uint64_t address, const uint8_t* data, size_t count)
{
    uint64_t recordEnd = address + count;
    if (recordEnd <= base && count > 0)
        return Below;
    if (address < base) {
        size_t from = static_cast<size_t>(base - address);
        if (from >= count)
            return Below;
        return Put(0, data + from, count - from) ? Cut : Failed;
    }
    return Put(address - base, data, count) ? Placed : Failed;
}

void StartReadProgress(std::FILE* in, const char* text)
{
    struct stat st {};
    int64_t total = 0;
    if (fstat(fileno(in), &st) == 0)
        total = st.st_size;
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
    if (!buf_)
        failed_ = true;
}

OutputBlock::~OutputBlock() { std::free(buf_); }

void OutputBlock::Flush()
{
    if (len_ > 0 && !failed_) {
        if (std::fwrite(buf_, 1, len_, file_) != len_)
            failed_ = true;
    }
    len_ = 0;
}

char* OutputBlock::Reserve(size_t n)
{
    static char sink[4096];
    if (failed_)
        return sink;
    if (len_ + n > OutputBlockSize + 4096 || len_ >= OutputBlockSize)
        Flush();
    return failed_ ? sink : buf_ + len_;
}

// `n` is bound by the 4096 limit of Reserve too, since after a failure the copy goes to the sink.
void OutputBlock::Append(const char* text, size_t n)
{
    char* p = Reserve(n);
    std::memcpy(p, text, n);
    Commit(failed_ ? 0 : n);
}

int OutputBlock::Finish()
{
    Flush();
    if (!failed_ && std::fflush(file_) != 0)
        failed_ = true;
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
    if (!buf_ || !source_ || cancelled_)
        return nullptr;
    if (len_ - pos_ < n) {
        // Each chunk taken is one progress step; the user's stop ends the source here.
        if (started_ && ProgressStep(static_cast<int64_t>(pos_)) == 0) {
            cancelled_ = true;
            return nullptr;
        }
        started_ = true;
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
        if (len_ < n)
            return nullptr;
    }
    const uint8_t* p = buf_ + pos_;
    pos_ += n;
    return p;
}

} // namespace qv::formats

namespace qv::formats {

void LogRecordError(const RecordInfo& info)
{
    if (info.lengthError)
        LogMessage(LOG_Warning, "Record length error !");
    else if (info.checksumError)
        LogMessage(LOG_Warning, "Record checksum error !");
    else
        LogMessage(LOG_Warning, "Unexpected code reached !");
}

void LogRecordPlace(const TextInput& input, const RecordInfo& info) { LogLinePlace(input, info.address); }

void LogLinePlace(const TextInput& input)
{
    LogMessage(LOG_Warning, "  at line %llu", static_cast<unsigned long long>(input.PieceLine()));
}

void LogLinePlace(const TextInput& input, uint64_t address)
{
    LogMessage(LOG_Warning, "  at line %llu, record address %llXh", static_cast<unsigned long long>(input.PieceLine()),
               static_cast<unsigned long long>(address));
}

void LogRecordAt(uint64_t number, uint64_t offset)
{
    LogMessage(LOG_Warning, "  at record %llu, file offset %llXh", static_cast<unsigned long long>(number),
               static_cast<unsigned long long>(offset));
}

void LogRecordAt(uint64_t number, uint64_t offset, uint64_t address)
{
    LogMessage(LOG_Warning, "  at record %llu, file offset %llXh, record address %llXh",
               static_cast<unsigned long long>(number), static_cast<unsigned long long>(offset),
               static_cast<unsigned long long>(address));
}

int InputFailed(const TextInput& input)
{
    if (input.Cancelled())
        return 1; // FileIO tells the user
    if (!input.Failed())
        return 0;
    LogMessage(LOG_Warning, "Unexpected end of file reached !");
    return 1;
}

int NoteRecordsAfterEnd(TextInput& input, size_t limit, bool (*isRecord)(const char*, size_t))
{
    uint64_t left = 0;
    TextInput::Piece line;
    while (input.Next("\r\n", limit, line, true))
        left += isRecord(line.text, line.length) ? 1 : 0;
    if (InputFailed(input))
        return 0;
    if (left > 0)
        LogMessage(LOG_Warning, "Records after the end record were not read: %llu line(s) !",
                   static_cast<unsigned long long>(left));
    return 1;
}

} // namespace qv::formats
