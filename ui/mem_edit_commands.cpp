// CMemEditDialog's commands: Radix, Fill, Copy, Search, Next, Swap, Undo and ChkSum.
#include "ui/mem_edit_dialog.h"

#include "buffer/mem_edit_search.h"
#include "ui/exchange.h"
#include "ui/mem_edit_busy.h"
#include "ui/mem_edit_panes.h"
#include "ui/mem_edit_search_dialog.h"
#include "ui/mem_edit_subdialogs.h"

#include <algorithm>
#include <cstdio>

namespace {

// What a Fill, Copy or Swap that stopped on a buffer file error did: the bytes from
// `first` to `last` hold the result, the rest of the range may not.
void ReportStopped(const char* what, uint64_t first, uint64_t count)
{
    char text[160];
    // A count of 0 has no last byte, and first + count - 1 would name the byte before first. With
    // first 100h and count 10h the text says 100h to 10Fh.
    if (count == 0)
        std::snprintf(text, sizeof text, "%s stopped ! Nothing done.", what);
    else
        std::snprintf(text, sizeof text, "%s stopped ! Done: %llXh to %llXh.", what,
                      static_cast<unsigned long long>(first), static_cast<unsigned long long>(first + count - 1));
    ShowExchangeBox(ExchangeBox::Warning, text);
}

} // namespace

// The operation returns nonzero when it finished. busy_ makes closing, scrolling and checksum
// requests return early while events run inside it.
bool CMemEditDialog::RunLong(const std::function<int(const BufferProgress&)>& operation, bool escapeStops,
                             uint64_t* done)
{
    busy_ = true;
    int ok = 0;
    uint64_t reached = 0;
    {
        // The block ends before busy_ is cleared: the destructor may give the focus back to a
        // range field, and the checksum request this raises must still find busy_ set.
        CEditorBusy busy(this, escapeStops);
        ok = operation(busy.Progress());
        reached = busy.Done();
    }
    busy_ = false;
    if (done)
        *done = reached;
    return ok != 0;
}

// Also runs after a stopped operation, as part of the range may have changed by then. The page is
// reloaded first because the cache still holds the bytes from before.
void CMemEditDialog::AfterBufferChange()
{
    data.ReloadPage();
    CommitAndRecalc();
    OnRefresh();
}

void CMemEditDialog::OnRadix()
{
    data.ClearHighlight();
    // The fields still hold text in the old radix, so they are read before the switch: 100 typed
    // in hex is 256, but would be taken as 100 afterwards.
    DoDataExchange(true);
    data.radix = data.radix == 16 ? 10 : 16;
    addressPane->update();
    curAddrPane->update();
    SetLabels();
    DoDataExchange(false);
    CommitAndRecalc();
    RepaintData();
}

void CMemEditDialog::OnFill()
{
    data.ClearHighlight();
    CMemEditFill dialog(fillSettings, data.radix, data.size, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    fillSettings = dialog.Settings();
    // Edits pending in the page go to the buffer before the fill runs over it.
    data.Commit();
    uint64_t done = 0;
    if (!RunLong([&](const BufferProgress& p) { return data.buffer->Fill(fillSettings, p); }, false, &done))
        ReportStopped("Buffer Fill", fillSettings.from, done);
    AfterBufferChange();
}

void CMemEditDialog::OnCopy()
{
    data.ClearHighlight();
    CMemEditCopy dialog(copySettings, data.radix, data.size, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    copySettings = dialog.Settings();
    data.Commit();
    uint64_t done = 0;
    if (!RunLong([&](const BufferProgress& p) { return data.buffer->Copy(copySettings, p); }, false, &done)) {
        // The copy goes from the front when moving down, else from the back.
        const BufferCopy& c = copySettings;
        const uint64_t size = data.buffer->size;
        // The inclusive length, cut where the source or the destination meets the buffer's end;
        // the check before it keeps the subtractions from wrapping. With size 1000h, from F00h, to
        // FFFh and destination F80h, count is 80h. If 20h bytes were done from the back, first is
        // F80h + 80h - 20h = FE0h.
        const uint64_t count = c.from < size && c.destination < size
                                   ? std::min({c.to - c.from + 1, size - c.from, size - c.destination})
                                   : 0;
        const uint64_t first = c.destination < c.from ? c.destination : c.destination + count - done;
        ReportStopped("Buffer Copy", first, done);
    }
    AfterBufferChange();
}

void CMemEditDialog::OnSwap()
{
    data.ClearHighlight();
    CMemEditSwap dialog(swapSettings, data.radix, data.size, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    swapSettings = dialog.Settings();
    data.Commit();
    uint64_t done = 0;
    if (!RunLong([&](const BufferProgress& p) { return data.buffer->SwapBytes(swapSettings, p); }, false, &done))
        ReportStopped("Word Swap", swapSettings.from, done);
    AfterBufferChange();
}

void CMemEditDialog::OnSearch()
{
    data.ClearHighlight();
    CMemEditSrh dialog(searchSettings, this);
    if (dialog.exec() == QDialog::Accepted)
        OnNext();
    else
        OnRefresh();
}

void CMemEditDialog::OnNext()
{
    SearchResult result = SearchResult::NotFound;
    RunLong(
        [&](const BufferProgress& p) {
            // The outcome leaves through result; the constant 1 only satisfies RunLong.
            result = SearchNext(data, searchSettings, p);
            return 1;
        },
        true);
    if (result == SearchResult::NotFound)
        ShowExchangeBox(ExchangeBox::Plain, "Search pattern not found !");
    OnRefresh();
}

void CMemEditDialog::OnUndo()
{
    data.ClearHighlight();
    data.Undo();
    // The commit follows the undo, so the checksum counts the restored bytes.
    CommitAndRecalc();
    OnRefresh();
}

void CMemEditDialog::OnChkSum()
{
    data.ClearHighlight();
    CommitAndRecalc();
    RepaintData();
}
