// Where the pieces of the address-table groups' sector and configuration passes lie: the
// segments of the address table, every sector or configuration item clipped to what is
// left of its segment, "_BUF_Address" and "_BUF_BufAddress" kept in step.
#include "engine/groups/addtab_group.h"

#include "core/messages.h"

#include <algorithm>

using namespace qv::rangewalk;

namespace {

// Walks the segments of words first..last in whole items (sectors, configuration bits);
// the bound addresses stay on the current item. `layoutEnd`: see PieceSource.
class SegmentSource : public PieceSource {
public:
    SegmentSource(TAddTabMemGroup& g, uint64_t firstWord, uint64_t lastWord, uint64_t layoutEnd)
        : g_(g), w_(static_cast<uint64_t>(g.bytesPerWord)), layoutEnd_(layoutEnd)
    {
        left_ = g_.table->First(firstWord, lastWord, place_) / w_;
        g_.Place(place_);
    }
    bool More() const override { return left_ != 0; }
    SectorPiece Take(uint64_t words) const override
    {
        return {place_.deviceAddress, place_.bufferAddress, std::min(std::max<uint64_t>(words, 1), left_)};
    }
    // Past the piece; the next segment when it used this one up.
    void Past(const SectorPiece& piece) override
    {
        place_.deviceAddress += piece.words;
        place_.bufferAddress += piece.words * w_;
        left_ -= piece.words;
        g_.Place(place_);
        if (left_ == 0 && (left_ = g_.table->Next(place_) / w_) != 0)
            g_.Place(place_);
    }
    uint64_t LayoutEnd() const override { return layoutEnd_; }
    int PastTheEnd(const char* name) const override
    {
        LogMessage(LOG_Error, "%s: the configuration runs past the address table !", name);
        MarkOperationFailed();
        return 0;
    }

private:
    TAddTabMemGroup& g_;
    uint64_t w_;
    uint64_t layoutEnd_;
    SegmentPlace place_;
    uint64_t left_ = 0;
};

} // namespace

uint64_t TAddTabMemGroup::FirstSector(const char* name, uint64_t address, uint64_t last)
{
    const uint64_t w = static_cast<uint64_t>(bytesPerWord);
    if (last < address || address * w >= table->TotalBytes())
        return RefuseEmptyRange(name, address, last);
    if (!normalTable.empty()) {
        const uint64_t k = normalTable.SectorAt(address * w, normalTable.Sectors());
        return k != 0 ? k : 1;
    }
    // Uniform sectors count from their segment's start.
    const int16_t seg = table->SegmentOf(address * w);
    if ((address * w - table->BufferStart(seg)) % (sectorNormal * w) != 0)
        return RefuseOffBoundary(name, address);
    return 1;
}

std::unique_ptr<PieceSource> TAddTabMemGroup::SectorSource(uint64_t first, uint64_t last)
{
    return std::make_unique<SegmentSource>(*this, first, last, 0);
}

// The configuration spans the device; its layout's last item ends at the device's end.
std::unique_ptr<PieceSource> TAddTabMemGroup::ConfigSource()
{
    return std::make_unique<SegmentSource>(*this, 0, wordCount - 1, wordCount * static_cast<uint64_t>(bytesPerWord));
}
