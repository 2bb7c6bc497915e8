// The steps the read, verify and blank check workers share over every bus, given the
// bus's read (`read(link, device, out, n)` over the walk's link, 1 on success), and the
// walk of a word range counted in bytes.
#pragma once
#include "engine/groups/mem_group.h"
#include "engine/groups/range_walk.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qv::rangewalk {

// Words first..last as a walk over their bytes.
inline RangeWalk ByteWalk(const char* caption, uint64_t first, uint64_t last, int16_t bytesPerWord)
{
    const uint64_t w = static_cast<uint64_t>(bytesPerWord);
    RangeWalk walk;
    walk.caption = caption;
    walk.first = first * w;
    walk.count = RangeCount(first, last) * w;
    walk.piece = walk.progressStep = BytePiece(walk.count);
    return walk;
}

// A worker refused because the device lacks what it needs: one level-4 line, a failure.
inline int MissingName(const char* name, const char* what)
{
    LogMessage(LOG_Error, "%s: the device defines no %s !", name, what);
    MarkOperationFailed();
    return 0;
}

// The scratch of one worker: the device's bytes and the bytes they are compared with, the
// buffer its walk reads into or compares with, and the link it reads over.
struct PieceBuffers {
    PieceBuffers(const RangeWalk& walk, uint64_t piece, uint8_t fill = 0)
        : buffer(walk.context.buffer), link(walk.context.link), data(piece, 0), other(piece, fill)
    {
    }
    TBuffer* buffer;
    CSPI25XX* link;
    std::vector<uint8_t> data;
    std::vector<uint8_t> other;
};

template <class Read>
StepResult ReadPiece(Read& read, PieceBuffers& b, uint64_t device, uint64_t buffer, uint64_t n)
{
    if (!read(*b.link, device, b.data.data(), n))
        return StepFailed;
    StoreInBuffer(b.buffer, b.data.data(), buffer, n);
    return StepDone;
}

// The device's bytes against the buffer's; a difference is reported with both addresses
// and stops the walk. A failed read has nothing to compare: the line names where reading
// stopped.
template <class Read>
StepResult VerifyPiece(TMemGroup& g, const char* name, Read& read, PieceBuffers& b, uint64_t device, uint64_t buffer,
                       uint64_t n)
{
    if (!read(*b.link, device, b.data.data(), n)) {
        g.ReportStopAddress(name, device);
        PublishOperationFlags();
        return StepFailed;
    }
    std::fill_n(b.other.begin(), n, 0);
    if (b.buffer != nullptr)
        b.buffer->Read(b.other.data(), buffer, static_cast<uint32_t>(n));
    if (std::memcmp(b.data.data(), b.other.data(), n) == 0)
        return StepDone;
    g.ReportMismatchAddress(name, b.data.data(), b.other.data(), n, buffer, device);
    g.ReportMismatch(name, b.data.data(), b.other.data(), n, buffer, device);
    PublishOperationFlags();
    return StepStop;
}

// The device's bytes against the blank bytes `b.other` holds.
template <class Read>
StepResult BlankPiece(TMemGroup& g, Read& read, PieceBuffers& b, uint64_t device, uint64_t buffer, uint64_t n)
{
    if (!read(*b.link, device, b.data.data(), n))
        return StepFailed;
    if (std::memcmp(b.data.data(), b.other.data(), n) == 0)
        return StepDone;
    g.ReportMismatchAddress("Blank checking", b.data.data(), b.other.data(), n, buffer, device);
    PublishOperationFlags();
    return StepStop;
}

// The blank byte of a device definition's blank flag: erased cells read ones.
inline uint8_t BlankByte(uint8_t blankValue) { return blankValue != 0 ? 0xFF : 0x00; }

// The whole read, blank check and verify workers of a bus whose device and buffer
// addresses are one byte address, given its read and the context the worker checked
// (its link among them): the walk runs on that context.
template <class Read>
int ReadWordRange(TMemGroup& g, const WalkContext& context, Read read)
{
    RangeWalk walk = ByteWalk("Reading", g.RangeNumber(0), g.RangeNumber(1), g.bytesPerWord);
    walk.context = context;
    PieceBuffers b(walk, walk.piece);
    const int ok = WalkRange(
        walk, g.socketPins, [&](uint64_t a, uint64_t n) { return ReadPiece(read, b, a, a, n); },
        static_cast<uint64_t>(g.bytesPerWord));
    if (b.buffer != nullptr)
        b.buffer->Flush();
    return ok;
}

template <class Read>
int BlankCheckWordRange(TMemGroup& g, const WalkContext& context, Read read, uint64_t first, uint64_t last)
{
    RangeWalk walk = ByteWalk("Blank Checking", first, last, g.bytesPerWord);
    walk.context = context;
    walk.breakText = "User Break On Address ";
    PieceBuffers b(walk, walk.piece, BlankByte(g.blankValue));
    return WalkRange(
        walk, g.socketPins, [&](uint64_t a, uint64_t n) { return BlankPiece(g, read, b, a, a, n); },
        static_cast<uint64_t>(g.bytesPerWord));
}

template <class Read>
int VerifyWordRange(TMemGroup& g, const char* name, const WalkContext& context, Read read, uint64_t first,
                    uint64_t last)
{
    RangeWalk walk = ByteWalk(name, first, last, g.bytesPerWord);
    walk.context = context;
    PieceBuffers b(walk, walk.piece);
    return WalkRange(
        walk, g.socketPins, [&](uint64_t a, uint64_t n) { return VerifyPiece(g, name, read, b, a, a, n); },
        static_cast<uint64_t>(g.bytesPerWord));
}

} // namespace qv::rangewalk
