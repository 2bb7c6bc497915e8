#include "ui/option_sheets.h"

#include "ui/option_slices.h"
#include "ui/options_page.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

QString PageTab(int k) { return QStringLiteral("Page %1").arg(k + 1); }

} // namespace

int EditOptionsPage(QWidget* parent, const ConfigDescriptor* descriptor, ConfigState* state, const char* caption)
{
    if (descriptor == nullptr || state == nullptr)
        return 0;
    // Page constructors take their index from this counter and advance it, so it must be reset
    // before the first page of a sheet is created.
    NextOptionsPageIndex = 0;
    COptionsDialog sheet(QString::fromLatin1(caption ? caption : ""), parent);
    auto* page = new COptionsPage(*descriptor, *state);
    sheet.AddPage(page, PageTab(0));
    if (sheet.exec() != QDialog::Accepted)
        return 0;
    *state = page->State();
    return 1;
}

int EditConfiguration(QWidget* parent, const PageLayout* layout, const ConfigDescriptor* descriptor, ConfigState* state)
{
    if (layout == nullptr || descriptor == nullptr || state == nullptr)
        return 0;
    const int pageCount = std::clamp<int>(layout->pageCount, 1, 10);
    const ConfigItemTotals totals = CountConfigItems(*state);
    // The slices outlive the sheet: its pages point into their copies.
    std::vector<std::unique_ptr<ConfigPageSlice>> slices;
    NextOptionsPageIndex = 0;
    COptionsDialog sheet(QStringLiteral("Configuration"), parent);
    std::vector<COptionsPage*> pages;
    for (int k = 0; k < pageCount; ++k) {
        slices.push_back(std::make_unique<ConfigPageSlice>());
        ConfigPageSlice& slice = *slices.back();
        SliceOptionPage(slice, *descriptor, *state, totals.numbers, totals.options, totals.choices, layout->bounds[k],
                        layout->bounds[k + 1]);
        pages.push_back(new COptionsPage(slice.descriptor, slice.state));
        sheet.AddPage(pages.back(), PageTab(k));
    }
    if (sheet.exec() != QDialog::Accepted)
        return 0;
    for (int k = 0; k < pageCount; ++k)
        WriteBackSlice(*slices[static_cast<size_t>(k)], pages[static_cast<size_t>(k)]->State(), *state);
    return 1;
}
