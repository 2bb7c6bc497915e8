// Speed of the buffer editor on a 4 GiB buffer; one figure per line:
// "<name> <value> <unit>".
//   bench_editor            every figure
//   bench_editor <MiB>      the same on a buffer of that many MiB
// The searches, Fill, Copy and Swap run as the editor runs them (through its page cache
// and a progress callback at every chunk); page-step-max is the slowest navigation step
// through the widgets (offscreen), each step with its repaint.
#include "bench/bench_support.h"
#include "buffer/buffer.h"
#include "buffer/mem_edit_search.h"
#include "core/system_state.h"
#include "platform/clock.h"
#include "ui/mem_edit_dialog.h"
#include "ui/mem_edit_panes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using qv::bench::DataDir;
using qv::bench::Figure;
using qv::bench::Now;

constexpr uint64_t MiB = 1 << 20;

// Random contents: one random 64 MiB block over and over.
void FillRandom(TBuffer& buffer)
{
    std::mt19937_64 rng(720);
    std::vector<uint64_t> block(64 * MiB / 8);
    for (auto& w : block)
        w = rng();
    for (uint64_t at = 0; at < buffer.size; at += 64 * MiB)
        buffer.Write(block.data(), at, static_cast<uint32_t>(std::min<uint64_t>(64 * MiB, buffer.size - at)));
}

// The editor's progress callback, less the event pump: the time check of every chunk.
BufferProgress Pacer()
{
    return [last = GetMicroTicks()](uint64_t) mutable {
        const uint64_t now = GetMicroTicks();
        if (now - last >= 30000)
            last = now;
        return true;
    };
}

// MB/s of a search for a pattern the buffer does not hold, from the first or last byte.
double SearchRate(TBuffer& buffer, const char* pattern, int length, bool forward)
{
    uint64_t page = forward ? 0 : buffer.size - 1;
    CMemEditData data(&page, &buffer, 1, buffer.size);
    BufferSearch search;
    search.forward = forward ? 1 : 0;
    search.length = length;
    std::memcpy(search.pattern, pattern, static_cast<size_t>(length));
    const double t0 = Now();
    const SearchResult r = SearchNext(data, search, Pacer());
    const double seconds = Now() - t0;
    if (r != SearchResult::NotFound)
        std::fprintf(stderr, "search: unexpected result\n");
    return static_cast<double>(buffer.size) / MiB / seconds;
}

double Rate(uint64_t bytes, const std::function<int()>& run)
{
    const double t0 = Now();
    if (!run())
        std::fprintf(stderr, "operation failed\n");
    return static_cast<double>(bytes) / MiB / (Now() - t0);
}

void Press(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
{
    QKeyEvent event(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &event);
}

// The slowest of a run of navigation steps and scroll-bar moves spread over the buffer,
// each with the repaint of the dialog; and the time the dialog takes to open.
void PageSteps(TBuffer& buffer)
{
    ChecksumRange range{0, buffer.size - 1, 2};
    buffer.range = &range;
    uint64_t page = 0;
    double t0 = Now();
    {
        CMemEditDialog dialog(&page, &buffer, 1, &range, nullptr, buffer.size);
        dialog.show();
        QApplication::processEvents();
        Figure("open", (Now() - t0) * 1e3, "ms");
        QWidget* hex = dialog.hexPane;
        hex->setFocus();
        QScrollBar* bar = dialog.scrollBar;
        std::mt19937_64 rng(16);
        using Step = std::function<void()>;
        const std::vector<Step> steps = {
            [&] { Press(hex, Qt::Key_PageDown); },
            [&] { Press(hex, Qt::Key_PageUp); },
            [&] { Press(hex, 0, Qt::NoModifier, QStringLiteral("A")); }, // the page becomes dirty
            [&] { Press(hex, Qt::Key_Down); },                           // and is committed on a move
            [&] { bar->setSliderPosition(static_cast<int>(rng() % static_cast<uint64_t>(bar->maximum() + 1))); },
            [&] { bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); },
            [&] { bar->triggerAction(QAbstractSlider::SliderPageStepAdd); },
            [&] { Press(hex, Qt::Key_PageDown, Qt::ControlModifier); },
            [&] { Press(hex, Qt::Key_PageUp, Qt::ControlModifier); },
        };
        // Each step as the program runs it: the input, then the event loop paints what
        // changed.
        double slowest = 0;
        std::vector<double> times;
        for (int round = 0; round < 200; ++round)
            for (const Step& step : steps) {
                t0 = Now();
                step();
                QApplication::processEvents();
                times.push_back(Now() - t0);
                slowest = std::max(slowest, times.back());
            }
        std::sort(times.begin(), times.end());
        Figure("page-step-median", times[times.size() / 2] * 1e3, "ms");
        Figure("page-step-max", slowest * 1e3, "ms");
        dialog.reject();
    }
    buffer.range = nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 || (argc == 2 && std::atoi(argv[1]) <= 0)) {
        std::fprintf(stderr, "usage: bench_editor [MiB]\n");
        return 2;
    }
    const uint64_t size = (argc == 2 ? static_cast<uint64_t>(std::atoi(argv[1])) : 4096) * MiB;
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    DataDir dir;
    TBuffer buffer(size, "benchedit");
    if (!buffer.IsOpen()) {
        std::fprintf(stderr, "cannot make the buffer\n");
        return 1;
    }
    FillRandom(buffer);
    // Absent from the random contents (the odds of an 8-byte hit are negligible).
    const char kAbsent[] = "\x51\x56\xB3\x4E\x4E\x43\x48\x21";
    Figure("search-forward", SearchRate(buffer, kAbsent, 8, true), "MB/s");
    Figure("search-backward", SearchRate(buffer, kAbsent, 8, false), "MB/s");
    PageSteps(buffer);

    BufferRange swap{0, size - 1, 4};
    Figure("swap", Rate(size, [&] { return buffer.SwapBytes(swap, Pacer()); }), "MB/s");
    BufferCopy copy{0, size / 2 - 1, size / 4 + 16}; // overlapping: from the back
    Figure("copy", Rate(size / 2, [&] { return buffer.Copy(copy, Pacer()); }), "MB/s");
    BufferRange fill{0, size - 1, 0x5A};
    Figure("fill", Rate(size, [&] { return buffer.Fill(fill, Pacer()); }), "MB/s");
    // Every byte the first two of the pattern: candidates everywhere.
    Figure("search-forward-uniform", SearchRate(buffer, "\x5A\x5A\x01", 3, true), "MB/s");
    Figure("search-backward-uniform", SearchRate(buffer, "\x01\x5A\x5A", 3, false), "MB/s");
    return 0;
}
