// The frame every range worker runs in: a range walked in pieces with the progress dialog,
// one window event and the Escape key per piece, the abort flag and the user-break line.
// Each worker gives the step that moves one piece over its bus. The sector and
// configuration passes run in it too: a source places the pieces (consecutive words or
// the segments of an address table), the sizes come from a layout or a uniform size.
#pragma once
#include "buffer/buffer.h"
#include "core/messages.h"
#include "engine/groups/bound_access.h"
#include "engine/groups/device_group.h"
#include "engine/groups/operation_frame.h"
#include "hardware/cspi25xx.h"
#include "platform/events.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace qv::rangewalk {

constexpr uint64_t kByteChunk = 0x8000;

// What a step did: failed (the worker fails), moved its piece, or stopped the walk after
// a report (the worker still succeeds; the report set the error state).
enum StepResult { StepFailed = 0, StepDone = 1, StepStop = 2 };

// The progress a walk reports: by default the running operation's dialog, whose Cancel
// and Escape set the abort flag.
class WalkProgress {
public:
    virtual ~WalkProgress() = default;
    virtual void Begin(const char* caption, uint16_t socketPins, int64_t total, int step)
    {
        ShowProgressMessage(caption, socketPins);
        SetProgressTotal(total, step);
    }
    virtual void Advance(int64_t n) { ProgressChunkEnd(n); }
    // The dialog goes unless Program holds it.
    virtual void End() { ProgressRangeEnd(); }
};

// What a walk works on: the buffer it fills or programs from, the hardware link its steps
// move bytes over, the progress it reports to and the flags that stop it (the operation's
// error and the operator's abort).
struct WalkContext {
    TBuffer* buffer = nullptr;
    CSPI25XX* link = nullptr;
    WalkProgress* progress = nullptr;
    const int32_t* error = nullptr;
    const int32_t* abort = nullptr;
    bool Stopped() const { return *error != 0 || *abort != 0; }
};

// The running operation's: the main buffer, the process's link, the progress dialog, the
// operation flags.
inline WalkContext OperationContext()
{
    static WalkProgress dialog;
    return {theMainBuffer, theProgrammer, &dialog, &operationError, &operationAbort};
}

struct RangeWalk {
    WalkContext context = OperationContext();
    const char* caption = "";
    const char* breakText = "User Break Address ";
    uint64_t first = 0;
    uint64_t count = 0;
    uint64_t piece = kByteChunk; // most units a step moves
    uint64_t align = 0;          // a piece never crosses a multiple of it (0: no alignment)
    uint64_t progressStep = kByteChunk;
};

inline uint64_t RangeCount(uint64_t first, uint64_t last) { return last >= first ? last - first + 1 : 0; }

// The piece of a walk that counts bytes: a chunk, or the whole count when it is less.
inline uint64_t BytePiece(uint64_t count) { return std::max<uint64_t>(1, std::min(count, kByteChunk)); }

inline void BeginWalk(const RangeWalk& walk, uint16_t socketPins)
{
    walk.context.progress->Begin(walk.caption, socketPins, static_cast<int64_t>(walk.count),
                                 static_cast<int>(walk.progressStep));
}

// The dialog goes unless Program holds it; after an abort the break line names `reached`.
inline void EndWalk(const RangeWalk& walk, uint64_t reached)
{
    walk.context.progress->End();
    if (*walk.context.abort)
        LogMessage(LOG_Info, "%s%sh", walk.breakText, HexText(reached).c_str());
}

// Walks [first, first + count) in pieces; place(address) runs before the first piece and
// after each one (the bound address variables), step(address, n) moves a piece. `reached`
// is where the walk ended.
template <class Step, class Place>
StepResult WalkPieces(const RangeWalk& walk, uint64_t first, uint64_t count, Step&& step, Place&& place,
                      uint64_t& reached)
{
    uint64_t address = first;
    place(address);
    StepResult result = StepDone;
    while (count != 0 && !walk.context.Stopped()) {
        uint64_t n = std::min(count, walk.piece);
        if (walk.align != 0)
            n = std::min(n, walk.align - address % walk.align);
        result = step(address, n);
        if (result != StepDone)
            break;
        walk.context.progress->Advance(static_cast<int64_t>(n));
        address += n;
        count -= n;
        place(address);
    }
    reached = address;
    return result;
}

// One walk over walk.first.. with "_BUF_Address" following it (in units of `perAddress`
// walk units: bytes per word when the walk counts bytes of a wider device). 1 unless a
// step failed.
template <class Step>
int WalkRange(const RangeWalk& walk, uint16_t socketPins, Step&& step, uint64_t perAddress = 1)
{
    BeginWalk(walk, socketPins);
    uint64_t reached = walk.first;
    const StepResult r = WalkPieces(
        walk, walk.first, walk.count, step, [perAddress](uint64_t a) { SetBoundAddress(a / perAddress); }, reached);
    EndWalk(walk, reached / perAddress);
    return r != StepFailed ? 1 : 0;
}

// The buffer bytes of a programming walk, read a chunk at a time: for the first piece and
// whenever a piece reaches past what is loaded, so a range that starts off a chunk
// multiple is loaded too.
class BufferChunk {
public:
    // end: one past the last byte of `buffer` the walk programs.
    BufferChunk(TBuffer* buffer, uint64_t end) : buffer_(buffer), end_(end) {}
    const uint8_t* At(uint64_t address, uint64_t n)
    {
        if (data_.empty() || address < start_ || address + n > start_ + data_.size()) {
            const uint64_t left = end_ > address ? end_ - address : 0;
            const uint64_t want = std::max(n, std::min(kByteChunk, left));
            data_.assign(want, 0xFF);
            start_ = address;
            if (buffer_ != nullptr)
                buffer_->Read(data_.data(), address, static_cast<uint32_t>(want));
        }
        return data_.data() + (address - start_);
    }

private:
    TBuffer* buffer_;
    uint64_t end_;
    uint64_t start_ = 0;
    std::vector<uint8_t> data_;
};

inline bool AllErased(const uint8_t* data, uint64_t n)
{
    return std::all_of(data, data + n, [](uint8_t b) { return b == 0xFF; });
}

// Writes read bytes into a buffer without flushing, clipped at its end.
inline void StoreInBuffer(TBuffer* buffer, const uint8_t* data, uint64_t address, uint64_t n)
{
    if (buffer == nullptr || address >= buffer->size)
        return;
    const uint64_t room = buffer->size - address;
    buffer->Write(data, address, static_cast<uint32_t>(std::min(n, room)));
}

// One piece of a sector or configuration pass: its first device word, the buffer byte
// address its reports name, and its words.
struct SectorPiece {
    uint64_t device = 0;
    uint64_t buffer = 0;
    uint64_t words = 0;
};

// Sector sizes in words, in order: a layout's from sector `first` on, or the uniform size
// when the layout is empty. With `lastEnd` (bytes, 0: none) the layout's last sector ends
// there instead of at its own end.
class SectorSizes {
public:
    SectorSizes(const SectorLayout& layout, uint64_t uniformWords, int16_t bytesPerWord, uint64_t first = 1,
                uint64_t lastEnd = 0)
        : layout_(layout), sectors_(layout.Sectors()), uniform_(uniformWords),
          width_(static_cast<uint64_t>(bytesPerWord)), k_(first), lastEnd_(lastEnd)
    {
    }
    // The next size; false when the layout has no further sector.
    bool Next(uint64_t& words)
    {
        if (layout_.empty()) {
            words = uniform_;
            return true;
        }
        if (k_ > sectors_)
            return false;
        uint64_t bytes = layout_.Bytes(k_);
        if (k_ == sectors_ && lastEnd_ != 0) {
            const uint64_t start = layout_.Boundary(k_);
            if (lastEnd_ < start)
                return false;
            bytes = lastEnd_ - start;
        }
        words = bytes / width_;
        ++k_;
        return true;
    }

private:
    const SectorLayout& layout_;
    uint64_t sectors_;
    uint64_t uniform_;
    uint64_t width_;
    uint64_t k_;
    uint64_t lastEnd_;
};

// Where the pieces of a pass lie; the bound addresses follow it.
class PieceSource {
public:
    virtual ~PieceSource() = default;
    // Some of the range is left.
    virtual bool More() const = 0;
    // The piece of `words` at the current place, clipped to what is left.
    virtual SectorPiece Take(uint64_t words) const = 0;
    // Past a piece: the bound addresses move to the place after it.
    virtual void Past(const SectorPiece& piece) = 0;
    // Where a configuration layout's last item ends, in bytes (0: at the layout's own end).
    virtual uint64_t LayoutEnd() const { return 0; }
    // Refuses a configuration item beyond the source or its layout: a level-4 line, 0.
    virtual int PastTheEnd(const char* name) const = 0;
};

// Consecutive device words from `start`, `count` of them (0: no end). A pass over the
// buffer's range names the device word as the buffer address; a configuration pass has
// none (0).
class LinearSource : public PieceSource {
public:
    LinearSource(uint64_t start, uint64_t count, bool buffered)
        : device_(start), left_(count), bounded_(count != 0), buffered_(buffered)
    {
    }
    bool More() const override { return !bounded_ || left_ != 0; }
    SectorPiece Take(uint64_t words) const override
    {
        return {device_, buffered_ ? device_ : 0, bounded_ ? std::min(words, left_) : words};
    }
    void Past(const SectorPiece& piece) override
    {
        device_ = piece.device + piece.words;
        if (bounded_)
            left_ -= piece.words;
        SetBoundAddress(device_);
    }
    int PastTheEnd(const char* name) const override
    {
        LogMessage(LOG_Error, "%s: configuration table ends before address %sh !", name, HexText(device_).c_str());
        MarkOperationFailed();
        return 0;
    }

private:
    uint64_t device_;
    uint64_t left_;
    bool bounded_;
    bool buffered_;
};

// Runs the pieces of a sector pass: `run(piece)` for each size placed by the source (0
// ends the pass) with the progress dialog, or with the wait cursor and no dialog when
// `dialog` is false. A layout that ends before the range fails with a level-4 line.
template <class Run>
int WalkSectors(const RangeWalk& walk, uint16_t socketPins, bool dialog, SectorSizes& sizes, PieceSource& source,
                Run&& run)
{
    if (dialog)
        BeginWalk(walk, socketPins);
    else
        qv::CurrentEventPump().ShowWaitCursor(true);
    int ok = 1;
    while (ok && !walk.context.Stopped() && source.More()) {
        uint64_t words = 0;
        if (!sizes.Next(words)) {
            LogMessage(LOG_Error, "%s: sector table ends before address %sh !", walk.caption,
                       HexText(BoundAddress()).c_str());
            MarkOperationFailed();
            ok = 0;
            break;
        }
        const SectorPiece piece = source.Take(words);
        ok = run(piece);
        if (dialog)
            walk.context.progress->Advance(static_cast<int64_t>(piece.words));
        source.Past(piece);
    }
    if (dialog)
        walk.context.progress->End();
    else
        qv::CurrentEventPump().ShowWaitCursor(false);
    return ok;
}

} // namespace qv::rangewalk
